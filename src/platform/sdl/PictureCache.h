#pragma once
// Textures of picture files per renderer. An SVG is rasterised at the pixel size it is drawn,
// with sizes quantised so that a scaling animation reuses a few rasterisations instead of making
// one every frame; a PNG is decoded once and scaled when drawn.
//
// While deferring (a frame being drawn), an SVG raster not made yet is only noted and Get
// returns nullptr; MakeDeferred then rasterises every noted one at once, on worker threads where
// the build has them (not in the browser), and the caller draws the frame again.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace Platform {

class Picture;
class RasterFileCache;

class PictureCache {
public:
    // Raster widths and heights are multiples of this many pixels.
    static constexpr int kSizeStep = 8;
    // Rasterisations kept per SVG file; the least recently drawn goes first.
    static constexpr size_t kSizesPerFile = 4;
    // Frames a raster may go undrawn before it is let go (the pictures of a scene left behind).
    static constexpr uint64_t kKeepFrames = 600;

    // Without a renderer (given later, SetRenderer) SVG rasters can be prepared, nothing made
    // into textures.
    explicit PictureCache(SDL_Renderer* renderer);
    void SetRenderer(SDL_Renderer* renderer) { _renderer = renderer; }
    // Rasters are also kept in (and read from) this file cache between runs; none by default.
    // `start` names this start (scene and screen size): the rasters its first frames make are
    // listed in the cache for the next start of the same name to preload.
    void UseFileCache(std::shared_ptr<RasterFileCache> cache, std::string start);
    // Frames whose rasters make a start's list (written after each of them).
    static constexpr uint64_t kStartFrames = 3;
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The texture to draw the picture at about width x height pixels, or nullptr when its file
    // cannot be read (logged once per file).
    SDL_Texture* Get(const Picture& picture, float width, float height);
    // A picture not drawn this frame (off the screen) that may come: in a window (stand-ins on)
    // its raster at that size is made in the background, and a raster it has is kept as if drawn.
    void Prefetch(const Picture& picture, float width, float height);
    // Deferring on or off (off: Get rasterises at once, as outside a frame).
    void SetDeferring(bool on) { _deferring = on; }
    // While on, Get is asked for a scene still to come: the rasters it finds are held as those
    // made for it are (a scene left earlier may have made them, and a long scene in between
    // would otherwise see them let go).
    void SetPreparing(bool on) { _preparing = on; }
    // Rasters noted while deferring and not made yet.
    bool HasDeferred() const { return !_deferred.empty(); }
    // Makes every noted raster (in parallel where there are threads); the next Get finds them.
    void MakeDeferred();
    // Starts making every noted raster in the background, so that a scene about to be shown
    // finds its pictures ready: on worker threads where the build has them, else a few each
    // frame in TakePrepared.
    void PrepareDeferred();
    // While a picture changes size (a scaling animation), a frame draws the nearest raster it
    // has, stretched, and the exact one is made in the background, instead of every step being
    // rasterised before the frame can show (a window's frames; screenshots, exact, leave it
    // off). Off by default.
    void SetStandIns(bool on) { _standIns = on; }
    // Once a frame, before the frame clears the screen: makes textures of background rasters
    // that are ready (within a few milliseconds; the rest wait for the next frame, or for a draw
    // that needs them), and starts the next background batch.
    void TakePrepared();
    // Starts the queued background rasters, unless a batch is running.
    void StartBackground();
    // Makes every background raster now.
    void WaitForPrepared();
    // Rasters made ahead for a coming scene are kept, drawn or not, until this is called (a
    // scene has come: SceneRenderer::Draw calls it after each new scene's first frame); then
    // they are let go as any other once undrawn for kKeepFrames.
    void ReleaseHeld();
    // Background rasters not yet made into textures.
    size_t PreparingCount() const;
    // Worker threads MakeDeferred uses (0: it rasterises on the calling thread).
    static unsigned WorkerCount();
    // Pixel size rounded up to the size step (at least one step).
    static int Quantise(float pixels);
    // An SVG document's pixels at a size (nullptr when it cannot be read). A big raster is made in
    // horizontal bands side by side, where there are threads and the document's root tag gives
    // a viewBox the width and height match: at most kMostBands, one per kBandPixels.
    static SDL_Surface* RasteriseSurface(const std::string& bytes, int width, int height);
    // The same in one piece.
    static SDL_Surface* RasteriseWhole(const std::string& bytes, int width, int height);
    // RasteriseSurface's bands; nullptr when the raster is small, the document not banded or the
    // build has no threads.
    static SDL_Surface* RasteriseBands(const std::string& bytes, int width, int height);
    static constexpr long kBandPixels = 600 * 1000;
    static constexpr int kMostBands = 4;
    // Ends a frame: lets go of rasters not drawn for kKeepFrames frames.
    void EndFrame();
    // How many times a file was decoded or rasterised since the cache was made.
    size_t RasterCount() const { return _rasterCount; }
    // Rasters held now.
    size_t Size() const;
    void Clear();

private:
    struct Raster {
        int width = 0, height = 0;  // 0 x 0 for a PNG
        SDL_Texture* texture = nullptr;
        uint64_t lastUse = 0;    // for the choice among one file's sizes
        uint64_t lastFrame = 0;  // for letting go
        bool held = false;       // made ahead for a coming scene: kept until ReleaseHeld
    };
    struct FileEntry {
        bool svg = false;
        bool failed = false;
        std::string bytes;  // the SVG source, read once
        uint64_t hash = 0;  // of the bytes, for the file cache
        float aspect = 1;   // width / height of the SVG's own size
        std::vector<Raster> rasters;
    };
    struct Deferred {
        std::string file;
        int width = 0, height = 0;
        bool ahead = false;      // for a scene still to come (held)
        bool offScreen = false;  // not drawn yet: made after those that are
        bool Same(const Deferred& o) const { return width == o.width && file == o.file; }
    };
    // The picture's entry, opened on first use; nullptr when it cannot be read (or, before the
    // renderer, is no SVG).
    FileEntry* Opened(const Picture& picture);
    // The file's raster `width` pixels wide (a PNG's one texture), or nullptr.
    static Raster* Find(FileEntry& entry, int width);
    // The raster width and height for a picture drawn at about width x height pixels.
    static int Width(const FileEntry& entry, float width, float height);
    static int Height(const FileEntry& entry, int width);
    // Keeps a raster asked for this frame (and, while preparing, held).
    void Touch(Raster& r);
    // Keeps a job's made surface as the file's raster, unless the file has that size already or
    // failed; the texture, or nullptr.
    SDL_Texture* KeepNew(const Deferred& job, SDL_Surface* surface);
    bool Open(const Picture& picture, FileEntry& entry);
    SDL_Texture* Rasterise(const std::string& file, FileEntry& entry, int width, int height);
    // The pixels of an SVG at a size, from the file cache or rasterised (and then stored there).
    // Thread-safe: no renderer, no state of the cache but the file cache's folder.
    SDL_Surface* MakeSurface(const FileEntry& entry, int width, int height) const;
    // Makes a texture of a raster and keeps it; frees the surface.
    SDL_Texture* Keep(const std::string& file, FileEntry& entry, SDL_Surface* surface, int width,
                      int height);

    // Adds a raster to the background queue unless it is there or being made.
    void Queue(const Deferred& job);
    // Finishes the running batch (waits for its workers) and keeps all it made (or, with
    // `keep` false, lets it go).
    void FinishBatch(bool keep = true);
    // Keeps the batch's job i (its surface made) and marks it taken.
    void KeepPrepared(size_t i);
    // Keeps the running batch's jobs that are among `needed` now (waiting for their workers),
    // leaving the rest to later frames.
    void TakeFromBatch(const std::vector<Deferred>& needed);
    // Whether the batch's job i has its surface: with threads, made by a worker (waited for when
    // `wait`); without, made now.
    bool Made(size_t i, bool wait);

    SDL_Renderer* _renderer;
    std::unordered_map<std::string, FileEntry> _files;
    uint64_t _clock = 0;
    uint64_t _frame = 0;
    size_t _rasterCount = 0;
    std::shared_ptr<RasterFileCache> _fileCache;
    std::string _start;
    std::vector<std::pair<uint64_t, std::pair<int, int>>> _startList;  // hash, size
    bool _deferring = false;
    bool _preparing = false;
    std::vector<Deferred> _deferred;
    bool _standIns = false;
    std::vector<Deferred> _queued;  // background rasters waiting for the next batch
    struct Batch;                   // background rasters being made
    std::unique_ptr<Batch> _batch;
};

}  // namespace Platform
