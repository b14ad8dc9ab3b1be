#include "platform/sdl/PictureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/assets/AssetProbe.h"
#include "platform/assets/AssetStore.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/sdl/RasterFileCache.h"
#include "platform/sdl/SvgRaster.h"
#include "platform/sdl/WorkerPool.h"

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

// While the renderer's thread runs jobs in its idle time: where their steps are told.
thread_local PictureCache::FrameWork* t_idleWork = nullptr;

}  // namespace

PictureCache::PictureCache(SDL_Renderer* renderer)
    : _renderer(renderer), _pool(&WorkerPool::Shared()) {}

PictureCache::~PictureCache() {
    Clear();
}

std::string PictureCache::RasteriserVersion() {
    // Our copy of SDL_image 2.6.3's SVG rasteriser, in bands (SvgRaster).
    return "nanosvg of SDL_image 2.6.3, in bands 1";
}

bool PictureCache::MakeSurface(const FileEntry& entry, int width, int height, Made& made,
                               std::chrono::steady_clock::time_point until) const {
    if (!made.raster) {
        std::vector<uint32_t> pixels;
        uint32_t format = 0;
        if (_fileCache && _fileCache->Load(entry.hash, width, height, pixels, format)) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
            if (surface && SDL_LockSurface(surface) == 0) {
                for (int y = 0; y < height; ++y)
                    std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                                pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                                static_cast<size_t>(width) * 4);
                SDL_UnlockSurface(surface);
                made.surface = surface;
                return true;
            }
            if (surface)
                SDL_FreeSurface(surface);
        }
        made.raster = std::make_unique<SvgRaster>(entry.bytes, width, height);
    }
    made.raster->Step(until);
    if (!made.raster->Done())
        return false;
    SDL_Surface* surface = made.raster->Take();
    made.raster.reset();
    if (_fileCache && surface && surface->w == width && surface->h == height &&
        SDL_LockSurface(surface) == 0) {
        _fileCache->Store(entry.hash, width, height, surface->format->format,
                          static_cast<const uint32_t*>(surface->pixels), surface->pitch / 4);
        SDL_UnlockSurface(surface);
    }
    made.surface = surface;
    return true;
}

SDL_Texture* PictureCache::Get(const Picture& picture, float width, float height) {
    FileEntry* opened = Opened(picture);
    if (!opened)
        return nullptr;
    FileEntry& entry = *opened;
    const std::string& file = picture.file;
    ++_clock;
    const int w = Width(entry, width, height);
    if (Raster* r = Find(entry, w)) {
        r->lastUse = _clock;
        Touch(*r);
        return r->texture;
    }
    const int h = Height(entry, w);
    Job* job = FindJob(file, w);
    if (job && job->made->done.load(std::memory_order_acquire) && _renderer)
        return Finish(file, w);  // made in the background: only its upload is left
    if (_deferring && _placeholders && !entry.rasters.empty()) {
        // The nearest size, stretched, until the exact one is made.
        Queue(file, w, h, _preparing ? _preparingPriority : Priority::Drawn, _preparing);
        Raster& nearest = *std::min_element(
            entry.rasters.begin(), entry.rasters.end(), [&](const Raster& a, const Raster& b) {
                return std::abs(a.width - w) < std::abs(b.width - w);
            });
        nearest.lastUse = _clock;
        nearest.lastFrame = _frame;
        return nearest.texture;
    }
    if (_deferring) {
        if (std::none_of(_deferred.begin(), _deferred.end(),
                         [&](const Deferred& d) { return d.width == w && d.file == file; }))
            _deferred.push_back({file, w, h});
        return nullptr;
    }
    Queue(file, w, h, Priority::Drawn, false);
    return Finish(file, w);
}

void PictureCache::Prefetch(const Picture& picture, float width, float height) {
    FileEntry* entry = _placeholders ? Opened(picture) : nullptr;
    if (!entry)
        return;
    const int w = Width(*entry, width, height);
    if (Raster* r = Find(*entry, w))
        Touch(*r);
    else
        Queue(picture.file, w, Height(*entry, w), Priority::OffScreen, _preparing);
}

PictureCache::Job* PictureCache::FindJob(const std::string& file, int width) {
    for (Job& job : _jobs)
        if (job.width == width && job.file == file)
            return &job;
    return nullptr;
}

void PictureCache::Queue(const std::string& file, int width, int height, Priority priority,
                         bool pinned) {
    if (Job* job = FindJob(file, width)) {
        job->pinned = job->pinned || pinned;
        job->asked = _frame;
        if (priority < job->priority) {
            job->priority = priority;
            _pool->Raise(job->id, static_cast<int>(priority));
        }
        return;
    }
    if (priority == Priority::Drawn) {
        // A picture that changes size (a popup growing in) asks for a new size each frame: the
        // sizes it asked for before and no longer needs are not made (a raster made in slices is
        // dropped between them; one a worker has begun is finished).
        for (size_t i = 0; i < _jobs.size();) {
            const Job& old = _jobs[i];
            if (old.file == file && old.priority == Priority::Drawn && !old.pinned &&
                old.asked < _frame && _pool->Drop(old.id))
                _jobs.erase(_jobs.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }
    const FileEntry* source = &_files[file];  // stays: entries go only in Clear, after the jobs
    auto made = std::make_shared<Made>();
    const uint64_t id = _pool->Add(
        static_cast<int>(priority),
        [this, source, file, width, height, made](WorkerPool::Clock::time_point until) {
            const auto start = WorkerPool::Clock::now();
            const bool ended = MakeSurface(*source, width, height, *made, until);
            if (FrameWork* work = t_idleWork) {  // a step of the renderer's own idle time
                const double took =
                    std::chrono::duration<double>(WorkerPool::Clock::now() - start).count();
                if (took > work->longestStep) {
                    work->longestStep = took;
                    work->longestOf =
                        file + " " + std::to_string(width) + "x" + std::to_string(height);
                }
            }
            if (ended)
                made->done.store(true, std::memory_order_release);
            return ended;
        });
    _jobs.push_back({file, width, height, priority, pinned, _frame, id, std::move(made)});
}

SDL_Texture* PictureCache::Finish(const std::string& file, int width) {
    Job* job = FindJob(file, width);
    if (!job)
        return nullptr;
    _pool->Wait(job->id);
    Job done = std::move(*job);
    _jobs.erase(_jobs.begin() + (job - _jobs.data()));
    return Upload(done.file, done.made->surface, done.width, done.height, done.pinned);
}

SDL_Texture* PictureCache::Upload(const std::string& file, SDL_Surface* surface, int width,
                                  int height, bool pinned) {
    FileEntry& entry = _files[file];
    if (entry.failed || Find(entry, width)) {
        SDL_FreeSurface(surface);  // null-safe
        return nullptr;
    }
    ++_rasterCount;
    const auto start = std::chrono::steady_clock::now();
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(_renderer, surface) : nullptr;
    ++_work.uploads;
    _work.uploading +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    entry.rasters.push_back({width, height, texture, _clock, _frame, pinned});
    return texture;
}

bool PictureCache::MakeDeferred(bool exact) {
    using Clock = WorkerPool::Clock;
    const auto start = Clock::now();
    exact = exact || !_placeholders;
    const auto until = exact ? Clock::time_point::max()
                             : start + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(_frameSeconds));
    std::vector<Deferred> needed;
    needed.swap(_deferred);
    // All queued first, so that the workers start on them while this thread takes its share.
    for (const Deferred& d : needed)
        Queue(d.file, d.width, d.height, Priority::Drawn, false);
    bool any = false;
    for (const Deferred& d : needed) {
        Job* job = FindJob(d.file, d.width);
        if (!job || !_pool->WaitUntil(job->id, until))
            continue;  // left to the background, drawn once it is made
        const long long pixels = static_cast<long long>(d.width) * d.height;
        if (_work.largest.empty() || pixels > _work.largestPixels) {
            _work.largest = d.file + " " + std::to_string(d.width) + "x" + std::to_string(d.height);
            _work.largestPixels = pixels;
        }
        ++_work.made;
        any = Finish(d.file, d.width) != nullptr || any;
    }
    _work.making += std::chrono::duration<double>(Clock::now() - start).count();
    return any;
}

void PictureCache::PostponeDeferred() {
    for (const Deferred& d : _deferred)
        Queue(d.file, d.width, d.height, Priority::Drawn, false);
    _deferred.clear();
}

void PictureCache::PrepareDeferred() {
    for (const Deferred& d : _deferred)
        Queue(d.file, d.width, d.height, _preparingPriority, true);
    _deferred.clear();
}

void PictureCache::TakePrepared() {
    if (!_renderer || _jobs.empty())
        return;
    const auto start = std::chrono::steady_clock::now();
    // Placeholders' exact rasters first, then the rest while there is time.
    std::stable_sort(_jobs.begin(), _jobs.end(),
                     [](const Job& a, const Job& b) { return a.priority < b.priority; });
    for (size_t i = 0; i < _jobs.size();) {
        const Job& job = _jobs[i];
        const bool late =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
            kBackgroundSeconds;
        if (!job.made->done.load(std::memory_order_acquire) ||
            (late && job.priority != Priority::Drawn)) {
            ++i;
            continue;
        }
        Job done = std::move(_jobs[i]);
        _jobs.erase(_jobs.begin() + static_cast<std::ptrdiff_t>(i));
        if (SDL_Texture* texture =
                Upload(done.file, done.made->surface, done.width, done.height, done.pinned)) {
            // Drawn once as a dot, before the frame clears it away: a GPU driver finishes an
            // upload at the texture's first use, which would otherwise fall in the first frame
            // that shows it (a scene's first frame: 79 and 102 ms against 16 and 23 without it).
            const SDL_Rect dot{0, 0, 1, 1};
            SDL_RenderCopy(_renderer, texture, nullptr, &dot);
        }
    }
}

void PictureCache::Idle(std::chrono::steady_clock::time_point until) {
    // The pool's other jobs too (the browser's music decoding), not only this cache's.
    if (_pool->Workers() > 0 || _pool->Queued() == 0)
        return;
    const auto start = std::chrono::steady_clock::now();
    t_idleWork = &_work;
    _pool->RunUntil(until);
    t_idleWork = nullptr;
    _work.idle += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PictureCache::WaitForPrepared() {
    while (!_jobs.empty())
        Finish(_jobs.front().file, _jobs.front().width);
}

void PictureCache::Clear() {
    for (Job& job : _jobs) {
        if (!_pool->Drop(job.id))
            _pool->Wait(job.id);
        SDL_FreeSurface(job.made->surface);  // null-safe
    }
    _jobs.clear();
    for (auto& [file, entry] : _files)
        for (Raster& r : entry.rasters)
            SDL_DestroyTexture(r.texture);
    _files.clear();
    _deferred.clear();
}

void PictureCache::EndFrame() {
    ++_frame;
    if (_frame % 60 != 0)
        return;
    for (auto& [file, entry] : _files) {
        auto& rasters = entry.rasters;
        for (auto it = rasters.begin(); it != rasters.end();) {
            if (!it->pinned && _frame - it->lastFrame > kKeepFrames) {
                SDL_DestroyTexture(it->texture);
                it = rasters.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void PictureCache::UnpinAll() {
    for (auto& [file, entry] : _files)
        for (Raster& r : entry.rasters)
            r.pinned = false;
    for (Job& job : _jobs)
        job.pinned = false;
}

size_t PictureCache::Size() const {
    size_t n = 0;
    for (const auto& [file, entry] : _files)
        n += entry.rasters.size();
    return n;
}

int PictureCache::Quantise(float pixels) {
    const int wanted = static_cast<int>(std::ceil(std::min(std::max(pixels, 1.0f), 4096.0f)));
    // A picture that grows or pulses by a tenth passes through a few sizes, however large.
    int step = kSizeStep;
    while (step * kStepsPerDoubling < wanted)
        step *= 2;
    return std::min((wanted + step - 1) / step * step, 4096);
}

PictureCache::FileEntry* PictureCache::Opened(const Picture& picture) {
    if (!_renderer && !EndsWithSvg(picture.file))
        return nullptr;  // a PNG is a texture at once
    FileEntry& entry = _files[picture.file];
    // A failed file is not tried again until Clear. A PNG whose texture EndFrame has dropped has
    // neither raster nor bytes and is read anew; an SVG keeps its bytes and needs no second
    // reading.
    if (entry.failed || (entry.rasters.empty() && entry.bytes.empty() && !Open(picture, entry)))
        return nullptr;
    return &entry;
}

// A PNG has one raster that serves every size. For an SVG the width is enough, since the height
// follows from the aspect.
PictureCache::Raster* PictureCache::Find(FileEntry& entry, int width) {
    if (!entry.svg)
        return entry.rasters.empty() ? nullptr : &entry.rasters.front();
    for (Raster& r : entry.rasters)
        if (r.width == width)
            return &r;
    return nullptr;
}

// A picture twice as wide as high, drawn at 100 x 80, needs max(100, 80 * 2) = 160 before
// rounding. The 0 for a PNG stands for its own size.
int PictureCache::Width(const FileEntry& entry, float width, float height) {
    // The picture's own aspect, sharp enough for the larger of the two stretches.
    return entry.svg ? Quantise(std::max(width, height * entry.aspect)) : 0;
}

// At least 1, since a very flat picture would round to nothing: width 64 with aspect 200 gives
// 0.32.
int PictureCache::Height(const FileEntry& entry, int width) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(width) / entry.aspect)));
}

void PictureCache::Touch(Raster& r) {
    r.lastFrame = _frame;
    r.pinned = r.pinned || _preparing;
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
        if (!entry.bytes.empty() && PictureSize(entry.bytes, file, fileW, fileH, error) &&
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

}  // namespace Platform
