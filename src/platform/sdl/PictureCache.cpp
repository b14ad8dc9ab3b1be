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

}  // namespace

PictureCache::PictureCache(SDL_Renderer* renderer)
    : _renderer(renderer), _pool(&WorkerPool::Shared()) {}

PictureCache::~PictureCache() {
    Clear();
}

SDL_Surface* PictureCache::Rasterise(const std::string& bytes, int width, int height) {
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

std::string PictureCache::RasteriserVersion() {
    const SDL_version* v = IMG_Linked_Version();
    return "SDL_image " + std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
           std::to_string(v->patch);
}

SDL_Surface* PictureCache::MakeSurface(const FileEntry& entry, int width, int height) const {
    if (!_fileCache)
        return Rasterise(entry.bytes, width, height);
    std::vector<uint32_t> pixels;
    uint32_t format = 0;
    if (_fileCache->Load(entry.hash, width, height, pixels, format)) {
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
    SDL_Surface* surface = Rasterise(entry.bytes, width, height);
    if (surface && surface->format->BytesPerPixel == 4 && surface->w == width &&
        surface->h == height && SDL_LockSurface(surface) == 0) {
        _fileCache->Store(entry.hash, width, height, surface->format->format,
                          static_cast<const uint32_t*>(surface->pixels), surface->pitch / 4);
        SDL_UnlockSurface(surface);
    }
    return surface;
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
        if (priority < job->priority) {
            job->priority = priority;
            _pool->Raise(job->id, static_cast<int>(priority));
        }
        return;
    }
    const FileEntry* source = &_files[file];  // stays: entries go only in Clear, after the jobs
    auto made = std::make_shared<Made>();
    const uint64_t id = _pool->Add(static_cast<int>(priority), [this, source, width, height, made] {
        made->surface = MakeSurface(*source, width, height);
        made->done.store(true, std::memory_order_release);
    });
    _jobs.push_back({file, width, height, priority, pinned, id, std::move(made)});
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
    entry.rasters.push_back({width, height, texture, _clock, _frame, pinned});
    return texture;
}

void PictureCache::MakeDeferred() {
    std::vector<Deferred> needed;
    needed.swap(_deferred);
    // All queued first, so that the workers start on them while this thread takes its share.
    for (const Deferred& d : needed)
        Queue(d.file, d.width, d.height, Priority::Drawn, false);
    for (const Deferred& d : needed)
        Finish(d.file, d.width);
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
    if (_pool->Workers() == 0)
        _pool->RunFor(kBackgroundSeconds);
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

}  // namespace Platform
