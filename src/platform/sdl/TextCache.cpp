/*
 * Hands out textures of rendered text, made through SDL_ttf on the first request and reused for as
 * long as the same text keeps being asked for. Get looks in the text map and, on a miss, goes to
 * FontFor, which keeps opened fonts by file and size; Measure shares those fonts but makes no
 * texture. Entries of both maps are stamped with the frame counter that EndFrame advances, so
 * eviction and the time limit on rendering need EndFrame called once a frame. The cache owns the
 * textures it returns.
 */
#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>

#include "platform/core/Log.h"
#include "platform/core/Ui.h"

namespace Platform {

TextCache::TextCache(SDL_Renderer* renderer) : _renderer(renderer) {
    _ttf = TTF_Init() == 0;
    if (!_ttf)
        Log::Error(std::string("cannot start the font renderer: ") + TTF_GetError());
}

// The renderer must still exist here: SDL frees a renderer's textures along with it. Fonts are
// closed before TTF_Quit, which ends the library they belong to.
TextCache::~TextCache() {
    for (auto& [key, entry] : _texts)
        SDL_DestroyTexture(entry.text.texture);
    for (auto& [key, entry] : _fonts)
        if (entry.font)
            TTF_CloseFont(entry.font);
    if (_ttf)
        TTF_Quit();
}

// A font that fails to open is kept as a null entry, so the file is not tried again at that size
// while requests keep the entry fresh.
TTF_Font* TextCache::FontFor(const std::string& file, int pixelSize) {
    auto key = std::make_pair(file, pixelSize);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) {
        it->second.lastUse = _frame;
        return it->second.font;
    }
    TTF_Font* font = _ttf ? TTF_OpenFont(file.c_str(), pixelSize) : nullptr;
    // One line per font file, not one per size.
    if (!font && !_fontReported[file]) {
        _fontReported[file] = true;
        Log::Error("cannot open the font " + file + ": " + TTF_GetError());
    }
    _fonts.emplace(key, FontEntry{font, _frame});
    return font;
}

std::pair<int, int> TextCache::Measure(const std::string& fontFile, int pixelSize,
                                       const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || pixelSize <= 0)
        return {0, 0};
    if (TTF_Font* font = FontFor(fontFile, pixelSize);
        !font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
        return {0, 0};
    return {w, h};
}

TextCache::Text TextCache::Get(const std::string& fontFile, int pixelSize, const std::string& text,
                               uint32_t rgb, int wrapWidth, TextAlign align, bool mayWait) {
    if (text.empty() || pixelSize <= 0)
        return {};
    Key key{fontFile, pixelSize, text, rgb, wrapWidth, static_cast<int>(align)};
    auto it = _texts.find(key);
    if (it != _texts.end()) {
        it->second.lastUse = _frame;
        return it->second.text;
    }
    // Cached texts were returned above, whatever the time spent. With a limit of 4 ms and texts of
    // 3 ms each, the second still starts (3 < 4) and the third waits (6 >= 4). Nothing is stored
    // for it, so the next request tries afresh.
    if (mayWait && _frameSeconds > 0 && _spent >= _frameSeconds)
        return {};  // the next frame's
    const auto start = std::chrono::steady_clock::now();
    Entry entry;
    entry.lastUse = _frame;
    if (TTF_Font* font = FontFor(fontFile, pixelSize)) {
#ifdef SDL_TTF_VERSION_ATLEAST
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
        // Set before each render because texts of different alignment share one font.
        TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_CENTER);
#endif
#endif
        SDL_Color colour{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                         static_cast<Uint8>(rgb), 255};
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), colour,
                                                              static_cast<Uint32>(wrapWidth));
        ++_renderCount;
        if (surface) {
            entry.text.texture = SDL_CreateTextureFromSurface(_renderer, surface);
            entry.text.width = surface->w;
            entry.text.height = surface->h;
            SDL_FreeSurface(surface);
            if (entry.text.texture)
                SDL_SetTextureBlendMode(entry.text.texture, SDL_BLENDMODE_BLEND);
        } else {
            Log::Warning("cannot render the text \"" + text + "\": " + TTF_GetError());
        }
    }
    _spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A failed text is stored too, with a null texture, so it is not rendered and logged again on
    // each request.
    return _texts.emplace(std::move(key), entry).first->second.text;
}

void TextCache::EndFrame() {
    ++_frame;
    _spent = 0;
    if (_frame % 30 != 0)
        return;
    // The sweep runs every 30th frame, so an entry goes 121 to 150 frames after its last use.
    for (auto it = _texts.begin(); it != _texts.end();) {
        if (_frame - it->second.lastUse > kKeepFrames) {
            SDL_DestroyTexture(it->second.text.texture);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
    // A label growing in an animation leaves a font per size behind.
    for (auto it = _fonts.begin(); it != _fonts.end();) {
        // Texts served from the map do not refresh their font, so a font can go before its
        // textures; FontFor opens it again when needed.
        if (_frame - it->second.lastUse > kKeepFrames) {
            if (it->second.font)
                TTF_CloseFont(it->second.font);
            it = _fonts.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Platform
