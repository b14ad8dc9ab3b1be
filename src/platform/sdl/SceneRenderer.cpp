/*
 * Walks trees of scene objects and draws their images, labels and particles through SDL. Draw and
 * PreparePictures set the screen size and scale for a walk, then DrawObject hands each enabled
 * component to the method for its kind, which works out a box in world units, turns it into a Quad
 * of pixels with ToScreen, drops it when off screen and draws it with DrawTexture or FillQuad. The
 * same walk also runs with _noting set: pictures are then asked of the PictureCache, which
 * collects the missing ones, and nothing is drawn.
 */
#include "platform/sdl/SceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Particles.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/TextCache.h"

namespace Platform {
namespace {

constexpr float kPi = 3.14159265358979f;

// Rounds to the nearest step: 0.5 gives 127.5, which becomes 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Packed as 0xRRGGBB. Alpha is left out: text is asked for by its colour alone and faded when its
// texture is drawn, so a fading label keeps asking for the same text.
uint32_t Rgb(Color c) {
    return (uint32_t{Channel(c.r)} << 16) | (uint32_t{Channel(c.g)} << 8) | uint32_t{Channel(c.b)};
}

// Zero counts as positive, so a zero scale is not a flip.
float Sign(float v) {
    return v < 0 ? -1.0f : 1.0f;
}

// Where an object's box is in world units: its UI rectangle, or `size` around its position,
// scaled by the object.
struct Box {
    Vec2 centre, size, scaleSign;
    float rotation;
};

// The size takes the scale without its sign, and the sign is kept apart as a flip: a rectangle 100
// wide at scale -2 is 200 wide with scaleSign.x -1. A rectangle's middle need not be the object's
// position, so it is taken through LocalToWorld. `size` is ignored when there is a rectangle.
Box BoxOf(const SceneObject& o, Vec2 size) {
    Vec3 s = o.LossyScale();
    Box b;
    b.scaleSign = {Sign(s.x), Sign(s.y)};
    b.rotation = o.Rotation();
    if (o.HasRect()) {
        Rect l = o.LocalRect();
        b.centre = o.LocalToWorld({l.Center().x, l.Center().y, 0}).XY();
        b.size = {l.width * std::abs(s.x), l.height * std::abs(s.y)};
    } else {
        b.centre = o.Position().XY();
        b.size = {size.x * std::abs(s.x), size.y * std::abs(s.y)};
    }
    return b;
}

}  // namespace

// The angle turns the box about its own middle, both in DrawTexture and in FillQuad.
struct SceneRenderer::Quad {
    SDL_FRect rect;  // unrotated box
    double angle;    // degrees clockwise on screen
    int flip;        // SDL_RendererFlip
};

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::string defaultFont)
    : _renderer(renderer),
      _defaultFont(std::move(defaultFont)),
      _pictures(std::make_unique<PictureCache>(renderer)),
      _texts(std::make_unique<TextCache>(renderer)) {}

// SDL destroys a renderer's textures along with it, so this object must go before its renderer
// does.
SceneRenderer::~SceneRenderer() {
    if (_star)
        SDL_DestroyTexture(_star);
}

// Each cache keeps a renderer of its own to make textures with, so all three must be given the
// same one.
void SceneRenderer::SetRenderer(SDL_Renderer* renderer) {
    _renderer = renderer;
    _pictures->SetRenderer(renderer);
    _texts->SetRenderer(renderer);
}

void SceneRenderer::PreparePictures(World& world, bool inactiveToo, const Scene* scene) {
    _world = &world;
    const Screen& screen = world.GetScreen();
    // The same view as Draw sets, so that pictures are asked for at the pixel size they will be
    // drawn at.
    _screenWidth = static_cast<float>(screen.width);
    _screenHeight = static_cast<float>(screen.height);
    _unitsPerPixel = world.GetCamera().UnitsPerPixel();
    _noting = true;
    _pictures->SetDeferring(true);
    // What the scene shows at its start, then what its inactive objects show, after the rest.
    for (bool inactive : {false, true}) {
        if (inactive && !inactiveToo)
            break;
        // The second walk passes the active objects again along with the inactive ones.
        _inactiveToo = inactive;
        _pictures->SetPreparing(
            true, inactive ? PictureCache::Priority::OffScreen : PictureCache::Priority::Coming);
        for (const auto& root : (scene ? *scene : world.ActiveScene()).Roots())
            DrawObject(*root);
        // Queued after each walk, while that walk's priority is still set.
        _pictures->PrepareDeferred();
    }
    // Draw shares DrawObject and these flags: left set, they would make it walk inactive objects
    // or draw nothing.
    _inactiveToo = false;
    _pictures->SetPreparing(false);
    _pictures->SetDeferring(false);
    _noting = false;
    _world = nullptr;
}

void SceneRenderer::Draw(World& world) {
    _pictures->TakePrepared();
    _world = &world;
    const Screen& screen = world.GetScreen();
    _screenWidth = static_cast<float>(screen.width);
    _screenHeight = static_cast<float>(screen.height);
    _unitsPerPixel = world.GetCamera().UnitsPerPixel();
    // Used by FillQuad's fills, including its geometry without a texture; textures carry blend
    // modes of their own.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, Channel(kBackground.r), Channel(kBackground.g),
                           Channel(kBackground.b), 255);
    // Pictures not rasterised yet are made together after the walk (on worker threads), and the
    // frame is drawn again with them. A new scene's first frame is likely to miss some (those
    // still being prepared): its first walk only notes them, so the frame is drawn once, whole.
    // Any other frame makes what it can within its time for pictures and draws the rest once
    // they are made.
    const bool newScene = world.SceneLoads() != _drawnLoads;
    // Noted before the walks, so that the next frame of the same scene counts as an ordinary one.
    _drawnLoads = world.SceneLoads();
    _pictures->SetDeferring(true);
    for (int pass = 0; pass < 2; ++pass) {
        // A new scene's pass 0 only notes and pass 1 draws, whether or not anything was missing.
        // An ordinary frame draws in pass 0 and stops there, unless pictures were missing and
        // MakeDeferred made some; pass 1 then clears and draws it all again.
        _noting = newScene && pass == 0;
        if (!_noting)
            SDL_RenderClear(_renderer);
        for (const auto& root : world.ActiveScene().Roots())
            DrawObject(*root);
        for (const auto& root : world.Survivors().Roots())
            DrawObject(*root);
        // The noting pass must not leave the loop here, as nothing has been drawn yet.
        if (pass == 1 || !_pictures->HasDeferred()) {
            if (!_noting)
                break;
        } else if (!_pictures->MakeDeferred(newScene) && !_noting) {
            break;  // nothing new to draw it with
        }
    }
    _pictures->PostponeDeferred();
    _noting = false;
    _pictures->SetDeferring(false);
    // What was prepared for the new scene has been drawn: the rest need not be pinned any longer.
    if (newScene)
        _pictures->UnpinAll();
    _world = nullptr;
}

void SceneRenderer::EndFrame() {
    _pictures->EndFrame();
    _texts->EndFrame();
}

void SceneRenderer::DrawObject(const SceneObject& o) {
    // Returning here skips the children too, so an inactive object hides its whole branch.
    if (!o.ActiveInHierarchy() && !_inactiveToo)
        return;
    // -1 stands for not worked out yet, so objects that draw nothing do not pay for AlphaOf.
    float alpha = -1;  // computed once, for the first component that draws
    for (const auto& c : o.Components()) {
        if (!c->Enabled())
            continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            if (alpha < 0)
                alpha = PanelGroup::AlphaOf(o);
            DrawImage(*image, alpha);
        } else if (const auto* label = dynamic_cast<const TextLabel*>(c.get())) {
            if (alpha < 0)
                alpha = PanelGroup::AlphaOf(o);
            DrawLabel(*label, alpha);
        } else if (const auto* effect = dynamic_cast<const ParticleEffect*>(c.get())) {
            if (alpha < 0)
                alpha = PanelGroup::AlphaOf(o);
            DrawParticles(*effect, alpha);
        }
    }
    for (const auto& child : o.Children())
        DrawObject(*child);
}

// World (0, 0) is the middle of the screen. At 1280 x 720 and 0.01 units a pixel, the centre (1,
// 2) gives cx = 100 + 640 = 740 and cy = 720 - (200 + 360) = 160.
SceneRenderer::Quad SceneRenderer::ToScreen(Vec2 centre, Vec2 size, float rotation,
                                            Vec2 scaleSign) const {
    float k = _unitsPerPixel;
    float cx = centre.x / k + _screenWidth * 0.5f;
    float cy = _screenHeight - (centre.y / k + _screenHeight * 0.5f);
    float w = size.x / k, h = size.y / k;
    int flip =
        (scaleSign.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (scaleSign.y < 0 ? SDL_FLIP_VERTICAL : 0);
    // World rotation is counter-clockwise with y up; on screen y points down.
    return {{cx - w / 2, cy - h / 2, w, h}, -static_cast<double>(rotation), flip};
}

bool SceneRenderer::OffScreen(const Quad& q) const {
    // The upright box around the turned one (a wide curtain parked above the screen is off it,
    // which a circle around it would not be).
    float a = static_cast<float>(q.angle) * kPi / 180.0f;
    float cs = std::abs(std::cos(a)), sn = std::abs(std::sin(a));
    // Half the width and height of that upright box: 400 x 100 turned by 90 degrees gives ex 50
    // and ey 200.
    float ex = 0.5f * (q.rect.w * cs + q.rect.h * sn), ey = 0.5f * (q.rect.w * sn + q.rect.h * cs);
    float cx = q.rect.x + q.rect.w / 2, cy = q.rect.y + q.rect.h / 2;
    // A box that just touches an edge still counts as on screen.
    return cx + ex < 0 || cy + ey < 0 || cx - ex > _screenWidth || cy - ey > _screenHeight;
}

void SceneRenderer::DrawTexture(SDL_Texture* texture, const Quad& q, Color colour) {
    // The colour and alpha are state of the texture, which other draws share, so both are set anew
    // before each copy.
    SDL_SetTextureColorMod(texture, Channel(colour.r), Channel(colour.g), Channel(colour.b));
    SDL_SetTextureAlphaMod(texture, Channel(colour.a));
    if (q.angle == 0 && q.flip == 0)
        SDL_RenderCopyF(_renderer, texture, nullptr, &q.rect);
    else
        SDL_RenderCopyExF(_renderer, texture, nullptr, &q.rect, q.angle, nullptr,
                          static_cast<SDL_RendererFlip>(q.flip));
}

// The flip is not looked at: a box of one colour looks the same mirrored.
void SceneRenderer::FillQuad(const Quad& q, Color colour) {
    SDL_Color c{Channel(colour.r), Channel(colour.g), Channel(colour.b), Channel(colour.a)};
    if (q.angle == 0) {
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(_renderer, &q.rect);
        return;
    }
    float cx = q.rect.x + q.rect.w / 2, cy = q.rect.y + q.rect.h / 2;
    float a = static_cast<float>(q.angle) * kPi / 180.0f;
    float cs = std::cos(a), sn = std::sin(a);
    SDL_Vertex v[4];
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        float x = corners[i][0] * q.rect.w / 2, y = corners[i][1] * q.rect.h / 2;
        // With y pointing down this turns clockwise for a positive angle, as SDL_RenderCopyExF
        // does. At 90 degrees the top-left corner (-20, -10) of a 40 x 20 box goes to (10, -20),
        // the top right.
        v[i].position = {cx + x * cs - y * sn, cy + x * sn + y * cs};
        v[i].color = c;
        v[i].tex_coord = {0, 0};
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, nullptr, v, 4, indices, 6);
}

void SceneRenderer::DrawImage(const Image& image, float alpha) {
    const SceneObject& o = image.Object();
    Color colour = image.color;
    // The tint multiplies the image's colour, alpha included, so a button's tint can fade it as
    // well.
    if (const auto* button = o.GetComponent<Button>())
        colour = Times(colour, button->Tint());
    colour.a *= alpha;
    // A picture faded out (a closed popup) is noted too when what a scene shows later is asked.
    if (colour.a <= 0 && !(_noting && _inactiveToo))
        return;
    Box box = BoxOf(o, image.size);
    // Fits the picture inside the box by shrinking one side. For a 200 x 100 picture, a 300 x 100
    // box becomes 200 x 100 and a 100 x 100 box becomes 100 x 50. The tests on both heights keep
    // the divisions from dividing by zero.
    if (image.picture && image.preserveAspect && image.picture->height > 0 && box.size.y > 0) {
        float aspect = image.picture->width / image.picture->height;
        if (box.size.x / box.size.y > aspect)
            box.size.x = box.size.y * aspect;
        else
            box.size.y = box.size.x / aspect;
    }
    Quad q = ToScreen(box.centre, box.size, box.rotation, box.scaleSign);
    // Under half a pixel there is nothing to see, and the cache is not asked for a raster of no
    // size.
    if (q.rect.w < 0.5f || q.rect.h < 0.5f)
        return;
    if (OffScreen(q)) {
        // Not drawn, but made in the background (and kept), for when it comes on screen.
        if (image.picture && !image.picture->file.empty())
            _pictures->Prefetch(*image.picture, q.rect.w, q.rect.h);
        return;
    }
    // An image without a picture file is a plain box in its colour.
    if (!image.picture || image.picture->file.empty()) {
        if (!_noting)
            FillQuad(q, colour);
        return;
    }
    // Asked for while noting too, since asking is what notes a missing picture. Without a texture
    // the image is left out of this pass.
    SDL_Texture* texture = _pictures->Get(*image.picture, q.rect.w, q.rect.h);
    if (texture && !_noting)
        DrawTexture(texture, q, colour);
}

void SceneRenderer::DrawLabel(const TextLabel& label, float alpha) {
    // Labels need no picture, so the noting walk has nothing to do here.
    if (label.text.empty() || _noting)
        return;
    const SceneObject& o = label.Object();
    Color colour = label.color;
    colour.a *= alpha;
    if (colour.a <= 0)
        return;
    Box box = BoxOf(o, {0, 0});
    Vec3 s = o.LossyScale();
    // The font size is in world units: 0.4 at scale 1 and 0.01 units a pixel asks for 40 pixels.
    int pixels = static_cast<int>(std::lround(label.fontSize * std::abs(s.y) / _unitsPerPixel));
    if (pixels <= 0)
        return;
    // The scale's sign is not passed on, so text under a negative scale stays readable instead of
    // mirrored.
    Quad area = ToScreen(box.centre, box.size, box.rotation, {1, 1});
    // 0 is passed for a label without a rectangle, so a rectangle less than a pixel wide must
    // still give 1.
    int wrap = o.HasRect() ? std::max(1, static_cast<int>(area.rect.w)) : 0;
    const std::string& font =
        label.font && !label.font->file.empty() ? label.font->file : _defaultFont;
    TextCache::Text text =
        _texts->Get(font, pixels, label.text, Rgb(label.color), wrap, label.align);
    if (!text.texture)
        return;
    float w = static_cast<float>(text.width), h = static_cast<float>(text.height);
    // Without a rectangle the area has no width, so the text is centred on the object's position
    // whatever its alignment.
    float x = area.rect.x + (area.rect.w - w) / 2;
    if (o.HasRect() && label.align == TextAlign::Left)
        x = area.rect.x;
    if (o.HasRect() && label.align == TextAlign::Right)
        x = area.rect.x + area.rect.w - w;
    Quad q{{x, area.rect.y + (area.rect.h - h) / 2, w, h}, area.angle, 0};
    if (OffScreen(q))
        return;
    // The text's texture already has its colour, so it is drawn with white and takes just the
    // alpha from here.
    DrawTexture(text.texture, q, {1, 1, 1, colour.a});
}

void SceneRenderer::DrawParticles(const ParticleEffect& effect, float alpha) {
    const auto& particles = effect.Particles();
    if (particles.empty() || _noting)
        return;
    // Particles are offset from this point in world axes: the object's own rotation and scale are
    // not applied to them.
    Vec2 origin = effect.Object().Position().XY();
    // One raster for the whole effect, at its largest particle size.
    SDL_Texture* texture = nullptr;
    if (effect.picture && !effect.picture->file.empty()) {
        float largest = std::max(effect.startSize, effect.endSize) / _unitsPerPixel;
        texture = _pictures->Get(*effect.picture, largest, largest);
    }
    // Also stands in for an effect's own picture while the cache has no texture of it.
    if (!texture)
        texture = Star();
    for (const auto& p : particles) {
        Color colour = effect.ColorOf(p);
        colour.a *= alpha;
        float size = effect.SizeOf(p);
        if (colour.a <= 0 || size <= 0)
            continue;
        Quad q = ToScreen(origin + p.position, {size, size}, p.rotation, {1, 1});
        if (OffScreen(q))
            continue;
        // Star can fail to make its texture; the particles are then plain squares.
        if (texture)
            DrawTexture(texture, q, colour);
        else
            FillQuad(q, colour);
    }
}

// Made on first use and kept until the destructor. After a failure _star stays null, so the next
// call tries again.
SDL_Texture* SceneRenderer::Star() {
    if (_star)
        return _star;
    constexpr int kSize = 64;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    // A five-pointed star, point up, with a soft edge and a faint glow around it.
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    // SDL gives the pitch in bytes; pixels are 4 bytes each, and a row may be longer than kSize.
    const int pitch = surface->pitch / 4;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Pixel centres mapped to -1..1 evenly about the middle: x = 0 gives -0.984 and x = 63
            // gives 0.984.
            float dx = (static_cast<float>(x) + 0.5f) / (kSize / 2.0f) - 1;
            float dy = (static_cast<float>(y) + 0.5f) / (kSize / 2.0f) - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            // y points down, so straight up is -pi/2; the shift makes it 0, where the cosine below
            // peaks and puts a point of the star.
            float theta = std::atan2(dy, dx) + kPi / 2;
            float wave = 0.5f + 0.5f * std::cos(5 * theta);
            // The outline's radius runs from 0.42 between the points to 0.95 at their tips;
            // squaring the wave narrows the points.
            float edge = 0.42f + 0.53f * wave * wave;
            // The edge fades over 0.12: full at 0.06 inside the outline, half on it and nothing
            // from 0.06 outside.
            float body = Clamp01((edge - r) / 0.12f + 0.5f);
            float glow = 0.35f * Clamp01(1 - r);
            float a = std::max(body, glow * glow);
            // White with the shape in alpha alone, so that DrawTexture's colour tints the star to
            // each particle's colour.
            pixels[y * pitch + x] = (static_cast<Uint32>(Channel(a)) << 24) | 0x00FFFFFFu;
        }
    }
    _star = SDL_CreateTextureFromSurface(_renderer, surface);
    SDL_FreeSurface(surface);
    if (_star)
        SDL_SetTextureBlendMode(_star, SDL_BLENDMODE_BLEND);
    return _star;
}

// Takes screen pixels as they are, without ToScreen or the world's scale.
void SceneRenderer::FillRect(float x, float y, float width, float height, Color colour) {
    FillQuad({{x, y, width, height}, 0, 0}, colour);
}

Vec2 SceneRenderer::DrawText(const std::string& text, float x, float y, int pixelSize, Color colour,
                             TextAlign align) {
    // An overlay's text may wait a frame or two when the frame has rendered enough (a window's).
    TextCache::Text t = _texts->Get(_defaultFont, pixelSize, text, Rgb(colour), 0, align, true);
    // A zero size means nothing was drawn this time, so a caller that lays out by the result must
    // allow for it.
    if (!t.texture)
        return {};
    float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
    DrawTexture(t.texture, {{x - w / 2, y - h / 2, w, h}, 0, 0}, {1, 1, 1, colour.a});
    return {w, h};
}

// Draws nothing, so a caller can place things around a text before drawing it.
Vec2 SceneRenderer::MeasureText(const std::string& text, int pixelSize) {
    auto [w, h] = _texts->Measure(_defaultFont, pixelSize, text);
    return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace Platform
