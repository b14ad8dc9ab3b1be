#include "platform/sdl/PictureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/assets/AssetStore.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"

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

PictureCache::~PictureCache() {
    Clear();
}

void PictureCache::Clear() {
    for (auto& [file, entry] : _files)
        for (Raster& r : entry.rasters)
            SDL_DestroyTexture(r.texture);
    _files.clear();
}

void PictureCache::EndFrame() {
    ++_frame;
    if (_frame % 60 != 0)
        return;
    for (auto& [file, entry] : _files) {
        auto& rasters = entry.rasters;
        for (auto it = rasters.begin(); it != rasters.end();) {
            if (_frame - it->lastFrame > kKeepFrames) {
                SDL_DestroyTexture(it->texture);
                it = rasters.erase(it);
            } else {
                ++it;
            }
        }
    }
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

SDL_Texture* PictureCache::Get(const Picture& picture, float width, float height) {
    const std::string& file = picture.file;
    FileEntry& entry = _files[file];
    if (entry.failed)
        return nullptr;
    if (entry.rasters.empty() && entry.bytes.empty() && !Open(picture, entry))
        return nullptr;
    ++_clock;
    if (!entry.svg) {
        entry.rasters.front().lastUse = _clock;
        entry.rasters.front().lastFrame = _frame;
        return entry.rasters.front().texture;
    }
    // Rasterise with the picture's own aspect, sharp enough for the larger of the two stretches.
    int w = Quantise(std::max(width, height * entry.aspect));
    for (Raster& r : entry.rasters) {
        if (r.width == w) {
            r.lastUse = _clock;
            r.lastFrame = _frame;
            return r.texture;
        }
    }
    int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) / entry.aspect)));
    return Rasterise(file, entry, w, h);
}

bool PictureCache::Open(const Picture& picture, FileEntry& entry) {
    const std::string& file = picture.file;
    entry.svg = EndsWithSvg(file);
    if (entry.svg) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        if (in)
            text << in.rdbuf();
        entry.bytes = text.str();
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
        if (entry.bytes.empty() || fileW <= 0 || fileH <= 0 || w <= 0 || h <= 0) {
            Log::Error("cannot read the picture " + file + (error.empty() ? "" : ": " + error));
            entry.failed = true;
            return false;
        }
        entry.aspect = w / h;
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

SDL_Texture* PictureCache::Rasterise(const std::string& file, FileEntry& entry, int width,
                                     int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(entry.bytes.data(), static_cast<int>(entry.bytes.size()));
#if SDL_IMAGE_MAJOR_VERSION > 2 || (SDL_IMAGE_MAJOR_VERSION == 2 && SDL_IMAGE_MINOR_VERSION >= 6)
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
#else
    // Older SDL_image (browser ports) rasterises at the picture's own size only.
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 0) : nullptr;
#endif
    if (rw)
        SDL_RWclose(rw);
    ++_rasterCount;
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(_renderer, surface) : nullptr;
    if (surface)
        SDL_FreeSurface(surface);
    if (!texture) {
        Log::Error("cannot rasterise the picture " + file + ": " + SDL_GetError());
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

}  // namespace Platform
