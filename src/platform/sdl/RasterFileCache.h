#pragma once
// Rasters of pictures kept between runs in a folder of the per-user cache, so that a second
// start reads its pictures instead of rasterising them again. A raster is found by the picture
// file's content (a 64-bit hash of its bytes) and its pixel size, so that an edited picture is
// rasterised afresh; each is one file of run-length coded 32-bit pixels, written whole before it
// is named. Loading and storing are safe from several threads at once. Standard library only:
// the pixels are the caller's (SDL's ARGB8888 surfaces, as the backend uses it).

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace Platform {

class RasterFileCache {
public:
    // Files beyond this many bytes in all are let go when the cache opens, the least recently
    // used first.
    static constexpr uint64_t kMaxBytes = 256ull << 20;

    // The folder for this user: $XDG_CACHE_HOME/clinic/rasters, else ~/.cache/clinic/rasters;
    // empty when there is no home folder.
    static std::string UserFolder();

    // An empty folder keeps nothing (every Load misses, every Store does nothing).
    explicit RasterFileCache(std::string folder);
    ~RasterFileCache();
    RasterFileCache(const RasterFileCache&) = delete;
    RasterFileCache& operator=(const RasterFileCache&) = delete;

    struct Key {
        uint64_t hash = 0;
        int width = 0, height = 0;
        bool operator<(const Key& o) const {
            return std::tie(hash, width, height) < std::tie(o.hash, o.width, o.height);
        }
        bool operator==(const Key& o) const {
            return hash == o.hash && width == o.width && height == o.height;
        }
    };
    // The rasters the first frames of a start needed last time (a start: its scene and screen
    // size, as the caller names it), and writing them for the next start.
    std::vector<Key> StartList(const std::string& start) const;
    void WriteStartList(const std::string& start, const std::vector<Key>& keys) const;
    // Starts reading these rasters on worker threads (where the build has them), so that they
    // are in memory by the time they are asked for: a start reads its first frame's pictures
    // while the window opens.
    void Preload(const std::vector<Key>& keys);
    // A preloaded raster (waiting for it if it is still being read); false when it was not
    // preloaded or not found. Each is handed out once.
    bool TakePreloaded(const Key& key, std::vector<uint32_t>& pixels, uint32_t& format);

    static uint64_t Hash(std::string_view bytes);
    // The pixels (width * height, rows top to bottom) of the picture with this content hash at
    // this size, and the pixel format they were stored with (the caller's number); false when
    // not kept (or the file is damaged).
    bool Load(uint64_t hash, int width, int height, std::vector<uint32_t>& pixels,
              uint32_t& format) const;
    // `pitch` is the distance between rows in pixels. False when it could not be written (a
    // full disk, say): the cache only loses the raster.
    bool Store(uint64_t hash, int width, int height, uint32_t format, const uint32_t* pixels,
               int pitch) const;

    // Run-length coding of pixels: (count, pixel) pairs, 32 bits each, runs of up to 2^32 - 1.
    static std::vector<uint32_t> Encode(const uint32_t* pixels, int width, int height, int pitch);
    static bool Decode(const std::vector<uint32_t>& runs, size_t count, std::vector<uint32_t>& out);

    const std::string& Folder() const { return _folder; }

private:
    std::string FileOf(uint64_t hash, int width, int height) const;
    void Trim() const;

    struct Preloaded {
        bool done = false, found = false;
        std::vector<uint32_t> pixels;
        uint32_t format = 0;
    };
    std::string _folder;
    std::mutex _mutex;
    std::condition_variable _ready;
    std::map<Key, Preloaded> _preloaded;
    std::vector<std::thread> _workers;
};

}  // namespace Platform
