/*
 * Each raster is one file, named by FileOf from the picture's hash, its size and the rasteriser's
 * hash. Store encodes the pixels and writes header and runs to a partial file, then renames it;
 * Load builds the same name, checks the header against what was asked and decodes the runs. The
 * constructor settles the folder and trims it to its limit, and an empty _folder afterwards makes
 * Load and Store return false at once. Load also renews a file's time, which is the order Trim
 * evicts by.
 */
#include "platform/sdl/RasterFileCache.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Platform {
namespace {

namespace fs = std::filesystem;

// "CLR1", width, height, pixel format, run count; then the runs.
constexpr uint32_t kMagic = 0x31524c43;
// The header goes to disk as raw 32-bit words in the machine's own byte order. A change to its
// layout needs a new kMagic too, so that files already in the folder miss instead of being
// misread.
constexpr size_t kHeaderWords = 5;

}  // namespace

std::string RasterFileCache::UserFolder() {
    fs::path base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative path is passed over, so that the folder does not depend on the working directory.
    if (cache && *cache && fs::path(cache).is_absolute()) {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return {};
        base = fs::path(home) / ".cache";
    }
    return (base / "clinic" / "rasters").string();
}

RasterFileCache::RasterFileCache(std::string folder, std::string_view rasteriser)
    : _folder(std::move(folder)), _rasteriser(Hash(rasteriser)) {
    if (_folder.empty())
        return;
    // The error_code form does not throw on a file system error: a folder that cannot be made
    // leaves the cache off, and the program runs on.
    std::error_code error;
    fs::create_directories(_folder, error);
    if (error) {
        _folder.clear();
        return;
    }
    // Trimming happens here and not in Store, so the folder may grow past kMaxBytes during a run
    // until the cache is next opened.
    Trim();
}

uint64_t RasterFileCache::Hash(std::string_view bytes) {
    // FNV-1a, 64 bits.
    uint64_t h = 0xcbf29ce484222325ull;
    // Read as unsigned: a signed char of 0x80 or more would be sign-extended and flip the upper
    // bits of the hash as well.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string RasterFileCache::FileOf(uint64_t hash, int width, int height) const {
    // The longest name fits: 16 + 16 hex digits, 10 + 10 digits of size, 3 separators and 7 for
    // the ending make 62 characters and the terminator.
    char name[80];
    std::snprintf(name, sizeof name, "%016llx-%dx%d-%016llx.raster",
                  static_cast<unsigned long long>(hash), width, height,
                  static_cast<unsigned long long>(_rasteriser));
    return (fs::path(_folder) / name).string();
}

// Runs carry on across row ends, and the padding between width and pitch is left out. Rows {7, 7,
// 9} and {9, 9, 7} give 2,7, 3,9, 1,7.
std::vector<uint32_t> RasterFileCache::Encode(const uint32_t* pixels, int width, int height,
                                              int pitch) {
    std::vector<uint32_t> runs;
    uint32_t count = 0, value = 0;
    for (int y = 0; y < height; ++y) {
        // Widened before the multiplication, so that a large y * pitch does not overflow an int.
        const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            if (count > 0 && row[x] == value && count < UINT32_MAX) {
                ++count;
                continue;
            }
            if (count > 0) {
                runs.push_back(count);
                runs.push_back(value);
            }
            count = 1;
            value = row[x];
        }
    }
    if (count > 0) {
        runs.push_back(count);
        runs.push_back(value);
    }
    return runs;
}

bool RasterFileCache::Decode(const std::vector<uint32_t>& runs, size_t count,
                             std::vector<uint32_t>& out) {
    out.clear();
    out.reserve(count);
    if (runs.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < runs.size(); i += 2) {
        // out never holds more than count, so the subtraction cannot wrap. With count 6 and 2
        // pixels written, a run of 5 is refused before it is inserted, which keeps a damaged file
        // from growing out past the raster's size.
        if (runs[i] == 0 || runs[i] > count - out.size())
            return false;
        out.insert(out.end(), runs[i], runs[i + 1]);
    }
    return out.size() == count;
}

bool RasterFileCache::Load(uint64_t hash, int width, int height, std::vector<uint32_t>& pixels,
                           uint32_t& format) const {
    if (_folder.empty() || width <= 0 || height <= 0)
        return false;
    std::string file = FileOf(hash, width, height);
    std::ifstream in(file, std::ios::binary);
    uint32_t header[kHeaderWords] = {};
    // A run covers at least one pixel, so more runs than pixels means a damaged file. This is
    // checked before the count sizes the vector below.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != kMagic ||
        header[1] != static_cast<uint32_t>(width) || header[2] != static_cast<uint32_t>(height) ||
        header[4] > static_cast<uint64_t>(width) * static_cast<uint64_t>(height))
        return false;
    // Set before the runs are read: after a false return, format and pixels may already have
    // changed.
    format = header[3];
    std::vector<uint32_t> runs(2 * static_cast<size_t>(header[4]));
    if (!in.read(reinterpret_cast<char*>(runs.data()),
                 static_cast<std::streamsize>(runs.size() * sizeof(uint32_t))))
        return false;
    in.close();
    if (!Decode(runs, static_cast<size_t>(width) * static_cast<size_t>(height), pixels))
        return false;
    // Used now: the last to be let go.
    std::error_code error;
    fs::last_write_time(file, fs::file_time_type::clock::now(), error);
    return true;
}

bool RasterFileCache::Store(uint64_t hash, int width, int height, uint32_t format,
                            const uint32_t* pixels, int pitch) const {
    // Relaxed is enough, as the flag guards no other data; a Store already past this test still
    // finishes.
    if (_folder.empty() || width <= 0 || height <= 0 || !_storing.load(std::memory_order_relaxed))
        return false;
    std::vector<uint32_t> runs = Encode(pixels, width, height, pitch);
    uint32_t header[kHeaderWords] = {kMagic, static_cast<uint32_t>(width),
                                     static_cast<uint32_t>(height), format,
                                     static_cast<uint32_t>(runs.size() / 2)};
    std::string file = FileOf(hash, width, height);
    // A name of its own for each writer, so that two programs storing the same raster do not
    // write into one file.
    static const long long started =
        static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Tells apart the writers within one program, as `started` does between programs.
    static std::atomic<unsigned> serial{0};
    std::string partial =
        file + "." + std::to_string(started) + "-" + std::to_string(serial++) + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(reinterpret_cast<const char*>(runs.data()),
                  static_cast<std::streamsize>(runs.size() * sizeof(uint32_t)));
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(partial, ignored);
            return false;
        }
    }
    std::error_code error;
    // The final name appears in one step, so a Load meanwhile does not open a file that is still
    // being written.
    fs::rename(partial, file, error);
    if (error)
        fs::remove(partial, error);
    return !error;
}

void RasterFileCache::Trim() const {
    struct Kept {
        fs::path file;
        fs::file_time_type used;
        uint64_t bytes;
    };
    std::vector<Kept> kept;
    uint64_t total = 0;
    std::error_code error;
    // Any regular file in the folder counts, partial files left by an interrupted run included, so
    // those age out too.
    for (auto it = fs::directory_iterator(_folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code e;
        if (!it->is_regular_file(e))
            continue;
        Kept k{it->path(), it->last_write_time(e), static_cast<uint64_t>(it->file_size(e))};
        if (e)
            continue;
        total += k.bytes;
        kept.push_back(std::move(k));
    }
    if (total <= kMaxBytes)
        return;
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& k : kept) {
        if (total <= kMaxBytes)
            break;
        std::error_code e;
        // The total falls only by what was really removed. From 150 MiB with the oldest files 10
        // and 15 MiB, it goes to 140, then 125, and the loop stops.
        if (fs::remove(k.file, e))
            total -= k.bytes;
    }
}

}  // namespace Platform
