#pragma once
// Draws a world onto an SDL renderer: the active scene's roots then the survivors', parent
// before children, later siblings on top. Images (tinted, rotated, flipped by a negative scale),
// text labels and particle effects; an object with a UI rectangle draws in its rectangle, others
// at the image's size around their position.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/sdl/Palette.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace Platform {

class World;
class Scene;
class SceneObject;
class Image;
class TextLabel;
class ParticleEffect;
class PictureCache;
class TextCache;
enum class TextAlign;

class SceneRenderer {
public:
    // The warm background behind every scene.
    static constexpr Color kBackground = Palette::kWarm;

    // `defaultFont` is used by labels without a font of their own. The renderer may come later
    // (SetRenderer): until then pictures can be prepared, nothing drawn.
    SceneRenderer(SDL_Renderer* renderer, std::string defaultFont);
    // The renderer drawn with, given once, before anything is drawn.
    void SetRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears to the background and draws the whole world at its screen size.
    void Draw(World& world);
    // Walks the world's active scene (or `scene`, one of the world's not showing yet) as Draw
    // would, drawing nothing, and queues the pictures it would draw that are not made yet
    // (PictureCache::PrepareDeferred): a scene built ahead of showing it. With `inactiveToo`, so
    // are its inactive objects' pictures, after the rest (what the scene shows once it starts,
    // such as the patient a stage copies from its templates).
    void PreparePictures(World& world, bool inactiveToo = false, const Scene* scene = nullptr);
    // Lets the caches know a frame was drawn (old texts are evicted).
    void EndFrame();

    // Overlay drawing in pixels with the origin at the top-left (what SDL uses).
    void FillRect(float x, float y, float width, float height, Color colour);
    // Text centred on (x, y); returns its size in pixels.
    Vec2 DrawText(const std::string& text, float x, float y, int pixelSize, Color colour,
                  TextAlign align);
    // The size in pixels DrawText would give the text (white); {0, 0} without a font.
    Vec2 MeasureText(const std::string& text, int pixelSize);

    PictureCache& Pictures() { return *_pictures; }
    TextCache& Texts() { return *_texts; }
    SDL_Renderer* Renderer() const { return _renderer; }
    const std::string& DefaultFont() const { return _defaultFont; }

private:
    struct Quad;  // a box on screen: centre, size, angle, flips (pixels, y down)
    void DrawObject(const SceneObject& o);
    void DrawImage(const Image& image, float alpha);
    void DrawLabel(const TextLabel& label, float alpha);
    void DrawParticles(const ParticleEffect& effect, float alpha);
    Quad ToScreen(Vec2 centre, Vec2 size, float rotation, Vec2 scaleSign) const;
    bool OffScreen(const Quad& q) const;
    void DrawTexture(SDL_Texture* texture, const Quad& q, Color colour);
    void FillQuad(const Quad& q, Color colour);
    SDL_Texture* Star();

    SDL_Renderer* _renderer;
    std::string _defaultFont;
    std::unique_ptr<PictureCache> _pictures;
    std::unique_ptr<TextCache> _texts;
    SDL_Texture* _star = nullptr;
    // Set for the frame being drawn.
    const World* _world = nullptr;
    bool _noting = false;       // pictures are asked for, nothing is drawn
    bool _inactiveToo = false;  // inactive objects are walked too (while noting)
    uint64_t _drawnLoads = 0;   // the world's scene loads at the last frame drawn
    float _unitsPerPixel = 1;
    float _screenWidth = 0, _screenHeight = 0;
};

}  // namespace Platform
