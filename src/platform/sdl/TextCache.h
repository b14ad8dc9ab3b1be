#pragma once
// Fonts per file and pixel size, and textures of rendered texts per text, size, colour and wrap
// width, so that a label is rendered again only when what it shows changes. Texts not drawn for a
// while are evicted, so a changing counter does not pile up textures.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace Platform {

enum class TextAlign;

class TextCache {
public:
    // Frames a text (or a font size) may go undrawn before it is evicted.
    static constexpr uint64_t kKeepFrames = 120;

    explicit TextCache(SDL_Renderer* renderer);
    // The renderer, given once before the first text is asked for (made without one).
    void SetRenderer(SDL_Renderer* renderer) { _renderer = renderer; }
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Text {
        SDL_Texture* texture = nullptr;  // nullptr for an empty text or one that failed
        int width = 0, height = 0;
    };
    // The text in the font at a pixel size and colour (0xRRGGBB), wrapped at wrapWidth pixels
    // (0: only at line breaks) with its lines aligned.
    // With `mayWait` and a frame time set (SetFrameSeconds), a text not rendered yet in a frame
    // that has spent its time on texts is not rendered now: empty, asked again next frame.
    Text Get(const std::string& fontFile, int pixelSize, const std::string& text, uint32_t rgb,
             int wrapWidth, TextAlign align, bool mayWait = false);
    // The size the text would have unwrapped, without rendering it ({0, 0} without the font).
    std::pair<int, int> Measure(const std::string& fontFile, int pixelSize,
                                const std::string& text);
    // Seconds a frame may spend rendering texts that may wait (0, the default: no limit). A
    // window's overlays (an advert's first frame: five texts) spread them over a few frames.
    void SetFrameSeconds(double seconds) { _frameSeconds = seconds; }
    // Ends a frame: lets go of texts not drawn for kKeepFrames frames.
    void EndFrame();
    size_t RenderCount() const { return _renderCount; }
    size_t Size() const { return _texts.size(); }

private:
    TTF_Font* FontFor(const std::string& file, int pixelSize);

    struct Entry {
        Text text;
        uint64_t lastUse = 0;
    };
    using Key = std::tuple<std::string, int, std::string, uint32_t, int, int>;
    SDL_Renderer* _renderer;
    struct FontEntry {
        TTF_Font* font = nullptr;  // nullptr: could not open
        uint64_t lastUse = 0;
    };
    std::map<std::pair<std::string, int>, FontEntry> _fonts;
    std::map<std::string, bool> _fontReported;  // files whose failure was logged
    std::map<Key, Entry> _texts;
    uint64_t _frame = 0;
    size_t _renderCount = 0;
    double _frameSeconds = 0;
    double _spent = 0;  // this frame, rendering texts
    bool _ttf = false;
};

}  // namespace Platform
