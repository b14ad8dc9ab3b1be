#pragma once
// Textures of picture files per renderer. An SVG is rasterised at the pixel size it is drawn,
// with sizes quantised so that a scaling animation reuses a few rasters instead of making one
// every frame; a PNG is decoded once and scaled when drawn.
//
// Rasters are made by jobs on the shared WorkerPool, the most urgent first (Priority), an SVG a
// band of rows at a time (SvgRaster); the renderer's thread only uploads them into textures.
// While deferring (a frame being drawn), a raster not made yet is only noted and Get returns
// nullptr; MakeDeferred then makes the noted ones and the caller draws the frame again. A new
// scene's first frame and a screenshot wait for every one; any other frame of a window waits
// (helping the workers, or without workers making bands itself) no longer than kFrameSeconds, and
// what is not made by then is left to the workers or to the idle time after frames (Idle) and
// drawn as soon as it is. With placeholders on (a window), a picture that has a raster at another
// size is drawn from the nearest one, stretched, while the exact one is made.

#include <atomic>
#include <chrono>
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
class SvgRaster;
class WorkerPool;

class PictureCache {
public:
    // Raster widths are multiples of this many pixels up to kSizeStep * kStepsPerDoubling, and
    // above of twice as many each time the size doubles (some 3 to 6 per cent).
    static constexpr int kSizeStep = 8;
    static constexpr int kStepsPerDoubling = 32;
    // Rasters kept per SVG file; the least recently drawn is evicted first.
    static constexpr size_t kSizesPerFile = 4;
    // Frames a raster may go undrawn before it is evicted (the pictures of a scene left behind).
    static constexpr uint64_t kKeepFrames = 600;
    // Seconds a frame spends on uploading rasters made in the background; those a frame draws
    // placeholders for are uploaded whatever it takes.
    static constexpr double kBackgroundSeconds = 0.004;
    // Seconds a frame of a window waits for (or spends making) the rasters it needs and has no
    // placeholder for, unless it is a new scene's first.
    static constexpr double kFrameSeconds = 0.004;
    // The order background jobs are taken in: a raster a frame is drawing now (a placeholder
    // stands in for it, or the frame waits), one a coming scene will draw, one off the screen.
    enum class Priority { Drawn, Coming, OffScreen };

    // Without a renderer (given later, SetRenderer) rasters can be made, not uploaded.
    explicit PictureCache(SDL_Renderer* renderer);
    void SetRenderer(SDL_Renderer* renderer) { _renderer = renderer; }
    // Rasters are also kept in (and read from) this file cache between runs; none by default.
    void UseFileCache(std::shared_ptr<RasterFileCache> cache) { _fileCache = std::move(cache); }
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The texture to draw the picture at about width x height pixels, or nullptr when its file
    // cannot be read (logged once per file) or, while deferring, its raster is not made yet.
    SDL_Texture* Get(const Picture& picture, float width, float height);
    // A picture not drawn this frame (off the screen) that may come: with placeholders on, its
    // raster at that size is made in the background, and a raster it has is kept as if drawn.
    void Prefetch(const Picture& picture, float width, float height);
    // Deferring on or off (off: Get makes a raster at once, as outside a frame).
    void SetDeferring(bool on) { _deferring = on; }
    // While on, Get and Prefetch are asked for a scene still to come: what they find or queue
    // (at `priority`) is pinned until UnpinAll, so that a long scene in between does not
    // evict it.
    void SetPreparing(bool on, Priority priority = Priority::Coming) {
        _preparing = on;
        _preparingPriority = priority;
    }
    // Draw the nearest raster of a picture while the exact one is made (a window's frames;
    // screenshots, exact, leave it off). Off by default.
    void SetPlaceholders(bool on) { _placeholders = on; }
    // The time a frame gives the rasters it needs (kFrameSeconds unless set).
    void SetFrameSeconds(double seconds) { _frameSeconds = seconds; }

    // Rasters noted while deferring and not made yet.
    bool HasDeferred() const { return !_deferred.empty(); }
    // Makes the noted rasters, queued as drawn: all of them when `exact` (or without
    // placeholders), else those made within kFrameSeconds. The next Get finds them; true when
    // any was made.
    bool MakeDeferred(bool exact);
    // Leaves the noted rasters to the background (queued as drawn) without waiting.
    void PostponeDeferred();
    // Queues every noted raster for a coming scene (pinned; at the preparing priority).
    void PrepareDeferred();
    // Once a frame, before it is drawn: uploads the rasters made in the background that are
    // ready (within kBackgroundSeconds, placeholders' first).
    void TakePrepared();
    // After a frame, without workers (the browser): runs the pool's background jobs (rasters,
    // the music's decoding), the most urgent first, until `until`. Nothing with workers, which
    // run them meanwhile.
    void Idle(std::chrono::steady_clock::time_point until);

    // What the renderer's thread spent on pictures since ClearWork (called as a frame begins).
    struct FrameWork {
        int made = 0;         // rasters the frame waited for or made itself
        double making = 0;    // seconds of that
        std::string largest;  // the largest of them: "file WxH"
        long long largestPixels = 0;
        int uploads = 0;  // textures uploaded
        double uploading = 0;
        double idle = 0;  // seconds of Idle
        // The longest job step Idle ran, and what it made: "file WxH".
        double longestStep = 0;
        std::string longestOf;
    };
    const FrameWork& Work() const { return _work; }
    void ClearWork() { _work = {}; }
    // Makes and uploads every background raster now.
    void WaitForPrepared();
    // Unpins what was made for a coming scene (a scene has come: SceneRenderer::Draw calls it
    // after each new scene's first frame); it is then evicted as any other once undrawn.
    void UnpinAll();
    // Background rasters not uploaded yet.
    size_t PreparingCount() const { return _jobs.size(); }
    // Ends a frame: evicts rasters not drawn for kKeepFrames frames, unless pinned.
    void EndFrame();
    // How many times a file was decoded or rasterised (or read from the file cache) since the
    // cache was made.
    size_t RasterCount() const { return _rasterCount; }
    // Rasters kept now.
    size_t Size() const;
    void Clear();

    // Pixel size rounded up to its size step (at least one step, at most 4096).
    static int Quantise(float pixels);
    // Names the rasteriser and its version, for the file cache's keys: a raster made by another
    // is made afresh.
    static std::string RasteriserVersion();

private:
    struct Raster {
        int width = 0, height = 0;  // 0 x 0 for a PNG
        SDL_Texture* texture = nullptr;
        uint64_t lastUse = 0;    // for the choice among one file's sizes
        uint64_t lastFrame = 0;  // for eviction
        bool pinned = false;     // pinned for a coming scene until UnpinAll
    };
    struct FileEntry {
        bool svg = false;
        bool failed = false;
        std::string bytes;  // the SVG source, read once; unchanged while jobs read it
        uint64_t hash = 0;  // of the bytes, for the file cache
        float aspect = 1;   // width / height of the SVG's own size
        std::vector<Raster> rasters;
    };
    // A raster a job makes; `surface` and `raster` (its bands so far) are the job's until `done`.
    struct Made {
        std::unique_ptr<SvgRaster> raster;
        SDL_Surface* surface = nullptr;
        std::atomic<bool> done{false};
    };
    struct Job {
        std::string file;
        int width = 0, height = 0;
        Priority priority = Priority::Drawn;
        bool pinned = false;
        uint64_t asked = 0;  // the frame that last asked for it
        uint64_t id = 0;     // in the pool
        std::shared_ptr<Made> made;
    };
    struct Deferred {
        std::string file;
        int width = 0, height = 0;
    };

    // The picture's entry, opened on first use; nullptr when it cannot be read (or, before the
    // renderer, is no SVG).
    FileEntry* Opened(const Picture& picture);
    bool Open(const Picture& picture, FileEntry& entry);
    // The file's raster `width` pixels wide (a PNG's one texture), or nullptr.
    static Raster* Find(FileEntry& entry, int width);
    // The raster width and height for a picture drawn at about width x height pixels.
    static int Width(const FileEntry& entry, float width, float height);
    static int Height(const FileEntry& entry, int width);
    // Keeps a raster asked for this frame (and, while preparing, pins it).
    void Touch(Raster& r);
    // The background job for a file's raster of that width, or nullptr.
    Job* FindJob(const std::string& file, int width);
    // Queues a raster unless it is queued already (then it takes the more urgent priority).
    void Queue(const std::string& file, int width, int height, Priority priority, bool pinned);
    // Waits for the job (running it here if no worker has taken it), uploads its raster and
    // forgets the job; the texture or nullptr.
    SDL_Texture* Finish(const std::string& file, int width);
    // Uploads a made raster as the file's (freeing the surface); the texture, or nullptr.
    SDL_Texture* Upload(const std::string& file, SDL_Surface* surface, int width, int height,
                        bool pinned);
    // A step of a job making an SVG's pixels at a size: read from the file cache, or rasterised
    // (bands until `until`) and, once whole, stored there; true once `made` is done.
    // Thread-safe: no renderer, no state of the cache but the file cache's folder.
    bool MakeSurface(const FileEntry& entry, int width, int height, Made& made,
                     std::chrono::steady_clock::time_point until) const;

    SDL_Renderer* _renderer;
    WorkerPool* _pool;
    std::unordered_map<std::string, FileEntry> _files;
    uint64_t _clock = 0;
    uint64_t _frame = 0;
    size_t _rasterCount = 0;
    std::shared_ptr<RasterFileCache> _fileCache;
    bool _deferring = false;
    bool _preparing = false;
    Priority _preparingPriority = Priority::Coming;
    bool _placeholders = false;
    double _frameSeconds = kFrameSeconds;
    std::vector<Deferred> _deferred;
    std::vector<Job> _jobs;  // queued, running or made, not uploaded yet
    FrameWork _work;
};

}  // namespace Platform
