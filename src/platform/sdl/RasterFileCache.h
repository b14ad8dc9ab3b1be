#pragma once
// Rasters of pictures kept between runs in a folder of the per-user cache, so that a second
// start reads its pictures instead of rasterising them again. A raster is found by the picture
// file's content (a 64-bit hash of its bytes), its pixel size and the rasteriser's version, so
// that an edited picture (or a new rasteriser) rasterises afresh; each is one file of run-length
// coded 32-bit pixels, written whole before it is named. Loading and storing are safe from several
// threads at once. Standard library only: the pixels are the caller's (SDL's ARGB8888 surfaces, as
// the backend uses it).

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class RasterFileCache {
public:
    // Files beyond this many bytes in all are evicted when the cache opens, the least recently
    // used first. The whole-app playthrough stores about 40 MB at 1280 x 720 (its rasters grow
    // with the screen's area: about 125 MB at 2532 x 1170).
    static constexpr uint64_t kMaxBytes = 128ull << 20;

    // The folder for this user: $XDG_CACHE_HOME/clinic/rasters, else ~/.cache/clinic/rasters;
    // empty when there is no home folder.
    static std::string UserFolder();

    // An empty folder keeps nothing (every Load misses, every Store does nothing). `rasteriser`
    // names what makes the rasters (PictureCache::RasteriserVersion()): it is part of every key,
    // so that a raster another version made is not read.
    explicit RasterFileCache(std::string folder, std::string_view rasteriser = "");
    RasterFileCache(const RasterFileCache&) = delete;
    RasterFileCache& operator=(const RasterFileCache&) = delete;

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
    // From now on Store keeps nothing (Load still reads). The browser keeps only what its first
    // frame drew: its folder lives in the page's memory, and the page stores that set between
    // visits (scripts/web/page.js).
    void StopStoring() { _storing.store(false, std::memory_order_relaxed); }

    // Run-length coding of pixels: (count, pixel) pairs, 32 bits each, runs of up to 2^32 - 1.
    static std::vector<uint32_t> Encode(const uint32_t* pixels, int width, int height, int pitch);
    static bool Decode(const std::vector<uint32_t>& runs, size_t count, std::vector<uint32_t>& out);

    const std::string& Folder() const { return _folder; }

private:
    std::string FileOf(uint64_t hash, int width, int height) const;
    void Trim() const;

    std::string _folder;
    uint64_t _rasteriser;  // hash of the rasteriser's name
    std::atomic<bool> _storing{true};
};

}  // namespace Platform
