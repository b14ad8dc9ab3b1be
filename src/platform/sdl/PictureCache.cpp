#include "platform/sdl/PictureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#if CLINIC_THREADS
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif
#if CLINIC_THREADS && defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/assets/AssetProbe.h"
#include "platform/assets/AssetStore.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/sdl/RasterFileCache.h"

namespace Platform {
namespace {

bool EndsWithSvg(const std::string& file) {
    if (file.size() < 4)
        return false;
    std::string end = file.substr(file.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return end == ".svg";
}

#if CLINIC_THREADS
// Rasters made ahead give way to the frames: when every core is busy, the drawing (the graphics
// driver's threads, the main thread) comes first. (On Linux a thread has a niceness of its own.)
void GiveWayToFrames() {
#if defined(__linux__)
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}
#endif

}  // namespace

// Rasters made ahead of a scene: the jobs, the biggest first, and the surfaces the workers (or
// TakePrepared, without threads) make of them.
struct PictureCache::Batch {
    std::vector<Deferred> jobs;
    std::vector<const FileEntry*> sources;
    std::vector<SDL_Surface*> surfaces;
    std::vector<char> taken;  // made into textures (a frame that needed one took it early)
    size_t kept = 0;          // every job before this one is taken
    size_t takenCount = 0;
#if CLINIC_THREADS
    std::unique_ptr<std::atomic<bool>[]> made;
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
#endif
};

PictureCache::PictureCache(SDL_Renderer* renderer) : _renderer(renderer) {}

PictureCache::~PictureCache() {
    Clear();
}

void PictureCache::Queue(const Deferred& job) {
    auto same = [&](const Deferred& d) { return d.Same(job); };
    if (auto it = std::find_if(_queued.begin(), _queued.end(), same); it != _queued.end()) {
        it->ahead = it->ahead || job.ahead;
        it->offScreen = it->offScreen && job.offScreen;
        return;
    }
    if (_batch) {
        // (The workers read a job's file and size only.)
        Batch& b = *_batch;
        for (size_t i = b.kept; i < b.jobs.size(); ++i)
            if (!b.taken[i] && same(b.jobs[i])) {
                b.jobs[i].ahead = b.jobs[i].ahead || job.ahead;
                return;
            }
    }
    _queued.push_back(job);
}

void PictureCache::PrepareDeferred() {
    for (Deferred& job : _deferred) {
        job.ahead = true;
        Queue(job);
    }
    _deferred.clear();
    StartBackground();
}

void PictureCache::StartBackground() {
    if (_batch || _queued.empty())
        return;
    auto batch = std::make_unique<Batch>();
    batch->jobs.swap(_queued);
    // What a frame is to draw before what is off the screen; the biggest first, so that the
    // workers finish about together.
    std::stable_sort(batch->jobs.begin(), batch->jobs.end(),
                     [](const Deferred& a, const Deferred& b) {
                         if (a.offScreen != b.offScreen)
                             return b.offScreen;
                         return a.width * a.height > b.width * b.height;
                     });
    const size_t n = batch->jobs.size();
    batch->surfaces.assign(n, nullptr);
    batch->taken.assign(n, 0);
    for (const Deferred& job : batch->jobs)
        batch->sources.push_back(&_files[job.file]);
#if CLINIC_THREADS
    batch->made = std::make_unique<std::atomic<bool>[]>(n);
    unsigned workers = std::min<unsigned>(WorkerCount(), static_cast<unsigned>(n));
    Batch* b = batch.get();
    for (unsigned t = 0; t < workers; ++t)
        batch->workers.emplace_back([this, b, n] {
            GiveWayToFrames();
            for (size_t i; (i = b->next.fetch_add(1)) < n;) {
                b->surfaces[i] = MakeSurface(*b->sources[i], b->jobs[i].width, b->jobs[i].height);
                b->made[i].store(true, std::memory_order_release);
                b->made[i].notify_all();
            }
        });
#endif
    _batch = std::move(batch);
}

size_t PictureCache::PreparingCount() const {
    return _queued.size() + (_batch ? _batch->jobs.size() - _batch->takenCount : 0);
}

void PictureCache::KeepPrepared(size_t i) {
    Batch& b = *_batch;
    b.taken[i] = 1;
    ++b.takenCount;
    while (b.kept < b.jobs.size() && b.taken[b.kept])
        ++b.kept;
    const Deferred& job = b.jobs[i];
    if (SDL_Texture* texture = KeepNew(job, b.surfaces[i])) {
        if (job.ahead)
            _files[job.file].rasters.back().held = true;
        // Drawn once as a dot, before the frame clears it away: a GPU driver finishes a texture's
        // upload at its first use, which would otherwise fall in the first frame that shows it.
        SDL_Rect dot{0, 0, 1, 1};
        SDL_RenderCopy(_renderer, texture, nullptr, &dot);
    }
    b.surfaces[i] = nullptr;
}

void PictureCache::TakePrepared() {
    if (_batch) {
        // Texture uploads (and, without threads, the rasterising) get a few milliseconds a
        // frame.
        using Clock = std::chrono::steady_clock;
        const auto until = Clock::now() + std::chrono::milliseconds(4);
        Batch& b = *_batch;
        for (size_t i = b.kept; i < b.jobs.size() && Clock::now() < until; ++i) {
            if (b.taken[i])
                continue;
            if (!Made(i, false))
                break;
            KeepPrepared(i);
        }
        if (b.kept == b.jobs.size())
            FinishBatch();
    }
    StartBackground();
}

void PictureCache::TakeFromBatch(const std::vector<Deferred>& needed) {
    if (!_batch)
        return;
    Batch& b = *_batch;
    for (size_t i = b.kept; i < b.jobs.size(); ++i) {
        if (b.taken[i] || std::none_of(needed.begin(), needed.end(),
                                       [&](const Deferred& d) { return d.Same(b.jobs[i]); }))
            continue;
        Made(i, true);
        KeepPrepared(i);
    }
    if (b.kept == b.jobs.size())
        FinishBatch();
}

bool PictureCache::Made(size_t i, bool wait) {
    Batch& b = *_batch;
#if CLINIC_THREADS
    if (wait)
        b.made[i].wait(false, std::memory_order_acquire);
    return b.made[i].load(std::memory_order_acquire);
#else
    (void)wait;
    b.surfaces[i] = MakeSurface(*b.sources[i], b.jobs[i].width, b.jobs[i].height);
    return true;
#endif
}

void PictureCache::FinishBatch(bool keep) {
    if (!_batch)
        return;
    Batch& b = *_batch;
#if CLINIC_THREADS
    for (std::thread& t : b.workers)
        t.join();
#endif
    if (keep)
        for (size_t i = b.kept; i < b.jobs.size(); ++i)
            if (!b.taken[i] && Made(i, true))
                KeepPrepared(i);
    for (SDL_Surface* surface : b.surfaces)
        SDL_FreeSurface(surface);  // those not kept (null-safe)
    _batch.reset();
}

void PictureCache::WaitForPrepared() {
    FinishBatch();
    StartBackground();
    FinishBatch();
}

void PictureCache::UseFileCache(std::shared_ptr<RasterFileCache> cache, std::string start) {
    _fileCache = cache && !cache->Folder().empty() ? std::move(cache) : nullptr;
    _start = std::move(start);
    _startList.clear();
}

void PictureCache::Clear() {
    FinishBatch(false);
    _queued.clear();
    for (auto& [file, entry] : _files)
        for (Raster& r : entry.rasters)
            SDL_DestroyTexture(r.texture);
    _files.clear();
    _deferred.clear();
}

void PictureCache::EndFrame() {
    ++_frame;
    if (_frame <= kStartFrames && _fileCache && !_start.empty()) {
        std::vector<RasterFileCache::Key> keys;
        for (const auto& [hash, size] : _startList)
            keys.push_back({hash, size.first, size.second});
        _fileCache->WriteStartList(_start, keys);
    }
    if (_frame % 60 != 0)
        return;
    for (auto& [file, entry] : _files) {
        auto& rasters = entry.rasters;
        for (auto it = rasters.begin(); it != rasters.end();) {
            if (!it->held && _frame - it->lastFrame > kKeepFrames) {
                SDL_DestroyTexture(it->texture);
                it = rasters.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void PictureCache::ReleaseHeld() {
    for (auto& [file, entry] : _files)
        for (Raster& r : entry.rasters)
            r.held = false;
}

size_t PictureCache::Size() const {
    size_t n = 0;
    for (const auto& [file, entry] : _files)
        n += entry.rasters.size();
    return n;
}

int PictureCache::Quantise(float pixels) {
    int steps = static_cast<int>(std::ceil(std::max(pixels, 1.0f) / kSizeStep));
    return std::min(steps, 4096 / kSizeStep) * kSizeStep;
}

PictureCache::FileEntry* PictureCache::Opened(const Picture& picture) {
    if (!_renderer && !EndsWithSvg(picture.file))
        return nullptr;  // a PNG is a texture at once
    FileEntry& entry = _files[picture.file];
    if (entry.failed || (entry.rasters.empty() && entry.bytes.empty() && !Open(picture, entry)))
        return nullptr;
    return &entry;
}

PictureCache::Raster* PictureCache::Find(FileEntry& entry, int width) {
    if (!entry.svg)
        return entry.rasters.empty() ? nullptr : &entry.rasters.front();
    for (Raster& r : entry.rasters)
        if (r.width == width)
            return &r;
    return nullptr;
}

int PictureCache::Width(const FileEntry& entry, float width, float height) {
    // The picture's own aspect, sharp enough for the larger of the two stretches.
    return entry.svg ? Quantise(std::max(width, height * entry.aspect)) : 0;
}

int PictureCache::Height(const FileEntry& entry, int width) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(width) / entry.aspect)));
}

void PictureCache::Touch(Raster& r) {
    r.lastFrame = _frame;
    r.held = r.held || _preparing;
}

SDL_Texture* PictureCache::KeepNew(const Deferred& job, SDL_Surface* surface) {
    FileEntry& entry = _files[job.file];
    if (entry.failed || Find(entry, job.width)) {
        SDL_FreeSurface(surface);  // null-safe
        return nullptr;
    }
    return Keep(job.file, entry, surface, job.width, job.height);
}

SDL_Texture* PictureCache::Get(const Picture& picture, float width, float height) {
    FileEntry* opened = Opened(picture);
    if (!opened)
        return nullptr;
    FileEntry& entry = *opened;
    const std::string& file = picture.file;
    ++_clock;
    int w = Width(entry, width, height);
    if (Raster* r = Find(entry, w)) {
        r->lastUse = _clock;
        Touch(*r);
        return r->texture;
    }
    int h = Height(entry, w);
    if (_deferring && _standIns && !entry.rasters.empty()) {
        // The nearest size, stretched, until the exact one comes from the background.
        Queue({file, w, h, _preparing});
        Raster& nearest = *std::min_element(
            entry.rasters.begin(), entry.rasters.end(), [&](const Raster& a, const Raster& b) {
                return std::abs(a.width - w) < std::abs(b.width - w);
            });
        nearest.lastUse = _clock;
        nearest.lastFrame = _frame;
        return nearest.texture;
    }
    if (_deferring) {
        Deferred job{file, w, h};
        if (std::none_of(_deferred.begin(), _deferred.end(),
                         [&](const Deferred& d) { return d.Same(job); }))
            _deferred.push_back(job);
        return nullptr;
    }
    return Rasterise(file, entry, w, h);
}

void PictureCache::Prefetch(const Picture& picture, float width, float height) {
    FileEntry* entry = _standIns ? Opened(picture) : nullptr;
    if (!entry)
        return;
    int w = Width(*entry, width, height);
    if (Raster* r = Find(*entry, w))
        Touch(*r);
    else
        Queue({picture.file, w, Height(*entry, w), _preparing, true});
}

bool PictureCache::Open(const Picture& picture, FileEntry& entry) {
    const std::string& file = picture.file;
    entry.svg = EndsWithSvg(file);
    if (entry.svg) {
        ReadWholeFile(file, entry.bytes);
        // The asset knows its natural size; a picture made in code may not. The file's own start
        // tag is checked either way: SDL_image leaks what it parsed of a file that is no SVG
        // document, and the file may have changed since the scene was loaded.
        float w = picture.width, h = picture.height, fileW = 0, fileH = 0;
        std::string error;
        if (!entry.bytes.empty() && ReadPictureSize(file, fileW, fileH, error) &&
            (w <= 0 || h <= 0)) {
            w = fileW;
            h = fileH;
        }
        // Damaged, oversized or empty documents go no further than here.
        if (error.empty() && !entry.bytes.empty() && !ProbeSvg(entry.bytes, error))
            fileW = 0;
        if (entry.bytes.empty() || fileW <= 0 || fileH <= 0 || w <= 0 || h <= 0) {
            Log::Error("cannot read the picture " + file + (error.empty() ? "" : ": " + error));
            entry.failed = true;
            return false;
        }
        entry.aspect = w / h;
        if (_fileCache)
            entry.hash = RasterFileCache::Hash(entry.bytes);
        return true;
    }
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) {
        Log::Error("cannot read the picture " + file + ": " + IMG_GetError());
        entry.failed = true;
        return false;
    }
    ++_rasterCount;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture) {
        Log::Error("cannot make a texture of " + file + ": " + SDL_GetError());
        entry.failed = true;
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    entry.rasters.push_back({0, 0, texture, _clock, _frame});
    return true;
}

SDL_Surface* PictureCache::RasteriseSurface(const std::string& bytes, int width, int height) {
    if (SDL_Surface* banded = RasteriseBands(bytes, width, height))
        return banded;
    return RasteriseWhole(bytes, width, height);
}

SDL_Surface* PictureCache::RasteriseWhole(const std::string& bytes, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
#if SDL_IMAGE_MAJOR_VERSION > 2 || (SDL_IMAGE_MAJOR_VERSION == 2 && SDL_IMAGE_MINOR_VERSION >= 6)
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
#else
    // Older SDL_image (browser ports) rasterises at the picture's own size only.
    (void)width;
    (void)height;
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 0) : nullptr;
#endif
    if (rw)
        SDL_RWclose(rw);
    return surface;
}

SDL_Surface* PictureCache::RasteriseBands(const std::string& bytes, int width, int height) {
#if !CLINIC_THREADS
    (void)bytes;
    (void)width;
    (void)height;
    return nullptr;
#else
    const long pixels = static_cast<long>(width) * height;
    const int bands = static_cast<int>(std::min<long>(kMostBands, pixels / kBandPixels));
    if (bands < 2)
        return nullptr;
    // The root tag as our pictures have it: viewBox="0 0 W H" width="W" height="H" (any origin,
    // any multiple): a band is the same document with its strip as the viewBox.
    const std::string_view root = SvgRootTag(bytes);
    if (root.empty())
        return nullptr;
    const size_t open = static_cast<size_t>(root.data() - bytes.data());
    const size_t close = open + root.size();
    const std::string tag(root);
    size_t boxAt = 0, boxLength = 0, wAt = 0, wLength = 0, hAt = 0, hLength = 0;
    if (!SvgAttributeValue(tag, "viewBox", boxAt, boxLength) ||
        !SvgAttributeValue(tag, "width", wAt, wLength) ||
        !SvgAttributeValue(tag, "height", hAt, hLength))
        return nullptr;
    auto number = [](const std::string& text, double& value) {
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        return end != text.c_str() && *end == '\0' && std::isfinite(value) && value > 0;
    };
    double x = 0, y = 0, w = 0, h = 0, wide = 0, high = 0;
    std::string box = tag.substr(boxAt, boxLength);
    std::replace(box.begin(), box.end(), ',', ' ');
    std::istringstream boxNumbers(box);
    if (!(boxNumbers >> x >> y >> w >> h) || !(boxNumbers >> std::ws).eof() || w <= 0 || h <= 0 ||
        !number(tag.substr(wAt, wLength), wide) || !number(tag.substr(hAt, hLength), high) ||
        std::abs(wide / high - w / h) > 1e-6 * (w / h))
        return nullptr;
    // Band i: rows [first, last) of the raster.
    auto document = [&](int first, int last) {
        const double part = static_cast<double>(last - first) / height;
        char heightValue[32], boxValue[128];
        std::snprintf(heightValue, sizeof heightValue, "%.17g", high * part);
        std::snprintf(boxValue, sizeof boxValue, "%.17g %.17g %.17g %.17g", x,
                      y + h * first / height, w, h * part);
        // The later attribute first, so that the earlier one's place stands.
        std::string root = tag;
        if (boxAt > hAt) {
            root.replace(boxAt, boxLength, boxValue);
            root.replace(hAt, hLength, heightValue);
        } else {
            root.replace(hAt, hLength, heightValue);
            root.replace(boxAt, boxLength, boxValue);
        }
        return bytes.substr(0, open) + root + bytes.substr(close);
    };
    std::vector<SDL_Surface*> made(static_cast<size_t>(bands), nullptr);
    auto band = [&](int i) {
        const int first = height * i / bands, last = height * (i + 1) / bands;
        made[static_cast<size_t>(i)] = RasteriseWhole(document(first, last), width, last - first);
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < bands; ++i)
        threads.emplace_back(band, i);
    band(0);
    for (std::thread& t : threads)
        t.join();
    SDL_Surface* whole = nullptr;
    bool fits = made[0] && made[0]->format->BytesPerPixel == 4;
    for (int i = 0; fits && i < bands; ++i) {
        const SDL_Surface* b = made[static_cast<size_t>(i)];
        fits = b && b->w == width && b->h == height * (i + 1) / bands - height * i / bands &&
               b->format->format == made[0]->format->format;
    }
    if (fits)
        whole = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, made[0]->format->format);
    if (whole && SDL_LockSurface(whole) == 0) {
        for (int i = 0; i < bands; ++i) {
            SDL_Surface* b = made[static_cast<size_t>(i)];
            const int first = height * i / bands;
            if (SDL_LockSurface(b) != 0)
                continue;
            for (int row = 0; row < b->h; ++row)
                std::memcpy(static_cast<uint8_t*>(whole->pixels) + (first + row) * whole->pitch,
                            static_cast<const uint8_t*>(b->pixels) + row * b->pitch,
                            static_cast<size_t>(width) * 4);
            SDL_UnlockSurface(b);
        }
        SDL_UnlockSurface(whole);
    }
    for (SDL_Surface* b : made)
        SDL_FreeSurface(b);  // null-safe
    return whole;
#endif
}

SDL_Surface* PictureCache::MakeSurface(const FileEntry& entry, int width, int height) const {
    if (!_fileCache)
        return RasteriseSurface(entry.bytes, width, height);
    std::vector<uint32_t> pixels;
    uint32_t format = 0;
    if (_fileCache->TakePreloaded({entry.hash, width, height}, pixels, format) ||
        _fileCache->Load(entry.hash, width, height, pixels, format)) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
        if (surface && SDL_LockSurface(surface) == 0) {
            for (int y = 0; y < height; ++y)
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                            pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                            static_cast<size_t>(width) * 4);
            SDL_UnlockSurface(surface);
            return surface;
        }
        if (surface)
            SDL_FreeSurface(surface);
    }
    SDL_Surface* surface = RasteriseSurface(entry.bytes, width, height);
    if (surface && surface->format->BytesPerPixel == 4 && surface->w == width &&
        surface->h == height && SDL_LockSurface(surface) == 0) {
        _fileCache->Store(entry.hash, width, height, surface->format->format,
                          static_cast<const uint32_t*>(surface->pixels), surface->pitch / 4);
        SDL_UnlockSurface(surface);
    }
    return surface;
}

SDL_Texture* PictureCache::Rasterise(const std::string& file, FileEntry& entry, int width,
                                     int height) {
    return Keep(file, entry, MakeSurface(entry, width, height), width, height);
}

SDL_Texture* PictureCache::Keep(const std::string& file, FileEntry& entry, SDL_Surface* surface,
                                int width, int height) {
    ++_rasterCount;
    if (_fileCache && _frame < kStartFrames && surface)
        _startList.push_back({entry.hash, {width, height}});
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(_renderer, surface) : nullptr;
    // SDL's error text is the calling thread's own: a surface made on a worker has none here.
    std::string why = surface && !texture ? std::string(": ") + SDL_GetError() : "";
    if (surface)
        SDL_FreeSurface(surface);
    if (!texture) {
        Log::Error("cannot rasterise the picture " + file + why);
        entry.failed = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (entry.rasters.size() >= kSizesPerFile) {
        auto oldest = std::min_element(
            entry.rasters.begin(), entry.rasters.end(),
            [](const Raster& a, const Raster& b) { return a.lastUse < b.lastUse; });
        SDL_DestroyTexture(oldest->texture);
        entry.rasters.erase(oldest);
    }
    entry.rasters.push_back({width, height, texture, _clock, _frame});
    return texture;
}

unsigned PictureCache::WorkerCount() {
#if CLINIC_THREADS
    // The machine's cores, leaving one for the rest of the program, at most eight.
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 8u);
#else
    return 0;
#endif
}

void PictureCache::MakeDeferred() {
    // Pictures this frame cannot do without are made now; those already waiting in the
    // background are waited for (the running batch) or taken out of the queue, so that none is
    // made twice.
    auto needed = [&](const Deferred& job) {
        return std::any_of(_deferred.begin(), _deferred.end(),
                           [&](const Deferred& d) { return d.Same(job); });
    };
    _queued.erase(std::remove_if(_queued.begin(), _queued.end(), needed), _queued.end());
    if (_batch && std::any_of(_batch->jobs.begin(), _batch->jobs.end(), needed)) {
        // Only those: the rest (pictures off the screen, say) come in later frames.
        TakeFromBatch(_deferred);
        _deferred.erase(std::remove_if(_deferred.begin(), _deferred.end(),
                                       [&](const Deferred& d) {
                                           return Find(_files[d.file], d.width) != nullptr;
                                       }),
                        _deferred.end());
    }
    std::vector<Deferred> jobs;
    jobs.swap(_deferred);
    if (jobs.empty())
        return;
    // The biggest first, so that the workers finish about together.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Deferred& a, const Deferred& b) {
        return a.width * a.height > b.width * b.height;
    });
    std::vector<SDL_Surface*> surfaces(jobs.size(), nullptr);
    std::vector<const FileEntry*> sources(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        sources[i] = &_files[jobs[i].file];
    // Textures belong to the renderer's thread: made here, each as soon as its raster is ready,
    // while the workers go on with the rest.
    auto keep = [&](size_t i) { KeepNew(jobs[i], surfaces[i]); };
    auto work = [&](size_t i) {
        surfaces[i] = MakeSurface(*sources[i], jobs[i].width, jobs[i].height);
    };
#if CLINIC_THREADS
    unsigned workers = std::min<unsigned>(WorkerCount(), static_cast<unsigned>(jobs.size()));
    if (workers > 1) {
        std::atomic<size_t> next{0};
        std::mutex lock;
        std::condition_variable readied;
        std::vector<size_t> ready;
        std::vector<std::thread> threads;
        threads.reserve(workers);
        for (unsigned t = 0; t < workers; ++t)
            threads.emplace_back([&] {
                for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
                    work(i);
                    std::lock_guard<std::mutex> hold(lock);
                    ready.push_back(i);
                    readied.notify_one();
                }
            });
        for (size_t kept = 0; kept < jobs.size();) {
            std::vector<size_t> now;
            {
                std::unique_lock<std::mutex> hold(lock);
                readied.wait(hold, [&] { return !ready.empty(); });
                now.swap(ready);
            }
            for (size_t i : now)
                keep(i);
            kept += now.size();
        }
        for (std::thread& t : threads)
            t.join();
        return;
    }
#endif
    for (size_t i = 0; i < jobs.size(); ++i) {
        work(i);
        keep(i);
    }
}

}  // namespace Platform
