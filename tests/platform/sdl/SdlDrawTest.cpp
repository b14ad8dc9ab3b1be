// Drawing: screenshots of small scenes built in code, read back pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "SdlTestSupport.h"
#include "TestWorld.h"
#include "platform/assets/AssetStore.h"
#include "platform/core/Log.h"
#include "platform/core/Particles.h"
#include "platform/core/Ui.h"
#include "platform/sdl/DesktopBackend.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/TextCache.h"

using namespace Platform;
using SdlTesting::Near;
using SdlTesting::Rgb;
using SdlTesting::Show;

namespace {

constexpr Rgb kBackground{255, 244, 224};
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kYellow{255, 255, 0};

// A picture whose left half is red and right half blue, so flips and turns show.
std::shared_ptr<Picture> HalvesPicture() {
    auto p = std::make_shared<Picture>();
    p->width = p->height = 100;
    p->file = SdlTesting::WriteFile(
        "halves.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
        "<rect x='0' y='0' width='50' height='100' fill='#ff0000'/>"
        "<rect x='50' y='0' width='50' height='100' fill='#0000ff'/></svg>");
    return p;
}

// The screen is 320 x 180 pixels: 1400 canvas units high, so 7.78 units a pixel.
class SdlDraw : public ::testing::Test {
protected:
    void SetUp() override {
        SdlTesting::UseDummyDrivers();
        DesktopOptions options;
        options.headless = true;
        options.width = 320;
        options.height = 180;
        ASSERT_TRUE(backend.Init(options));
    }
    SceneObject& Box(const std::string& name, Vec3 position, float size, Color colour,
                     SceneObject* parent = nullptr) {
        SceneObject& o = t.Make(name, parent);
        o.SetLocalPosition(position);
        Image& image = o.AddComponent<Image>();
        image.size = {size, size};
        image.color = colour;
        return o;
    }
    std::string Shot() {
        std::string file = (SdlTesting::ScratchFolder() / "shot.png").string();
        EXPECT_TRUE(backend.Screenshot(file));
        return file;
    }

    Testing::TestWorld t;
    DesktopBackend backend{t.world};
};

TEST_F(SdlDraw, ScreenshotShowsTheSceneInHierarchyOrderWithYUp) {
    Box("Red", {-700, 0, 10}, 500, {1, 0, 0, 1});
    Box("Cover", {-700, 0, -10}, 150, {0, 1, 0, 1});  // later sibling on top; z changes nothing
    Box("Blue", {700, 0, 0}, 500, {0, 0, 1, 1});
    Box("Top", {0, 450, 0}, 200, {1, 1, 0, 1});
    SceneObject& group = t.Make("Group");
    group.AddComponent<PanelGroup>().alpha = 0.5f;
    Box("Faded", {-350, -450, 0}, 300, {0, 0, 1, 1}, &group);
    SceneObject& disabled = Box("Disabled", {350, -450, 0}, 300, {0, 0, 1, 1});
    disabled.AddComponent<Button>().interactable = false;
    Box("Hidden", {0, 0, 0}, 300, {1, 0, 1, 1}).SetActive(false);
    t.Frames(1);

    SdlTesting::Picture shot(Shot());
    ASSERT_TRUE(shot.Ok());
    ASSERT_EQ(shot.Width(), 320);
    ASSERT_EQ(shot.Height(), 180);
    struct Sample {
        const char* what;
        int x, y;
        Rgb expected;
    } samples[] = {
        {"red on the left", 45, 90, kRed},
        {"the later sibling over it", 70, 90, kGreen},
        {"blue on the right", 250, 90, kBlue},
        {"yellow at the top", 160, 148, kYellow},
        {"half alpha through the panel group", 115, 32, {128, 122, 240}},
        {"a button not interactable at 40 %", 205, 32, {153, 146, 236}},
        {"the inactive object not drawn", 160, 90, kBackground},
        {"background in a corner", 5, 5, kBackground},
    };
    for (const Sample& s : samples)
        EXPECT_TRUE(Near(shot.At(s.x, s.y), s.expected))
            << s.what << ": " << Show(shot.At(s.x, s.y));
}

TEST_F(SdlDraw, PicturesTurnWithTheWorldRotationAndFlipWithNegativeScale) {
    auto halves = HalvesPicture();
    struct Case {
        const char* what;
        Vec3 scale;
        float parentRotation, rotation;
        Rgb left, right, top, bottom;
    } cases[] = {
        {"as drawn", {1, 1, 1}, 0, 0, kRed, kBlue, {}, {}},
        {"flipped by a negative x scale", {-1, 1, 1}, 0, 0, kBlue, kRed, {}, {}},
        {"turned a quarter counter-clockwise", {1, 1, 1}, 0, 90, {}, {}, kBlue, kRed},
        {"turned by its parent", {1, 1, 1}, -90, 0, {}, {}, kRed, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::TestWorld w;
        DesktopBackend b(w.world);
        DesktopOptions options;
        options.headless = true;
        options.width = 320;
        options.height = 180;
        ASSERT_TRUE(b.Init(options));
        SceneObject& parent = w.Make("Parent");
        parent.SetLocalRotation(c.parentRotation);
        SceneObject& o = w.Make("Halves", &parent);
        o.SetLocalScale(c.scale);
        o.SetLocalRotation(c.rotation);
        Image& image = o.AddComponent<Image>();
        image.picture = halves;
        image.size = {600, 600};
        w.Frames(1);
        std::string file = (SdlTesting::ScratchFolder() / "halves.png").string();
        ASSERT_TRUE(b.Screenshot(file));
        SdlTesting::Picture shot(file);
        ASSERT_TRUE(shot.Ok());
        if (c.left.r + c.left.b > 0) {
            EXPECT_TRUE(Near(shot.At(140, 90), c.left, 20)) << "left " << Show(shot.At(140, 90));
            EXPECT_TRUE(Near(shot.At(180, 90), c.right, 20)) << "right " << Show(shot.At(180, 90));
        } else {
            EXPECT_TRUE(Near(shot.At(160, 110), c.top, 20)) << "top " << Show(shot.At(160, 110));
            EXPECT_TRUE(Near(shot.At(160, 70), c.bottom, 20))
                << "bottom " << Show(shot.At(160, 70));
        }
    }
}

TEST_F(SdlDraw, UiElementsDrawInTheirRectangleAndParticlesAsSoftStars) {
    SceneObject& panel = t.Make("Panel");
    UiRect& rect = panel.AddRect();
    rect.anchoredPosition = {700, 450};
    rect.sizeDelta = {280, 280};
    panel.AddComponent<Image>().color = {0, 1, 0, 1};

    SceneObject& sparks = t.Make("Sparks");
    sparks.SetLocalPosition({-700, -350, 0});
    ParticleEffect& effect = sparks.AddComponent<ParticleEffect>();
    effect.playOnAwake = true;
    effect.burstCount = 5;
    effect.speed = 0;
    effect.gravity = 0;
    effect.lifetime = 10;
    effect.startSize = effect.endSize = 300;
    effect.startColor = effect.endColor = {1, 0, 0, 1};
    t.Frames(2);
    ASSERT_FALSE(effect.Particles().empty());

    SdlTesting::Picture shot(Shot());
    ASSERT_TRUE(shot.Ok());
    EXPECT_TRUE(Near(shot.At(250, 148), kGreen)) << Show(shot.At(250, 148));
    EXPECT_TRUE(Near(shot.At(250 - 22, 148), kBackground)) << "outside the rectangle";
    EXPECT_TRUE(Near(shot.At(70, 45), kRed, 12)) << "star centre " << Show(shot.At(70, 45));
    // A star, not a square: its corners stay (nearly) background.
    Rgb corner = shot.At(70 - 17, 45 - 17);
    EXPECT_GT(corner.g, 180) << "star corner " << Show(corner);
}

TEST_F(SdlDraw, TextLabelsAlignInTheirRectangle) {
    struct Case {
        TextAlign align;
        int fromX, toX;  // where the text's ink must be (pixels)
    } cases[] = {
        {TextAlign::Left, 32, 110}, {TextAlign::Center, 120, 200}, {TextAlign::Right, 210, 288}};
    for (const Case& c : cases) {
        Testing::TestWorld w;
        DesktopBackend b(w.world);
        DesktopOptions options;
        options.headless = true;
        options.width = 320;
        options.height = 180;
        ASSERT_TRUE(b.Init(options));
        SceneObject& o = w.Make("Label");
        UiRect& rect = o.AddRect();
        rect.sizeDelta = {2000, 300};  // 257 x 39 pixels around the centre
        TextLabel& label = o.AddComponent<TextLabel>();
        label.text = "Hi";
        label.fontSize = 200;
        label.color = {0, 0, 0, 1};
        label.align = c.align;
        w.Frames(1);
        std::string file = (SdlTesting::ScratchFolder() / "label.png").string();
        ASSERT_TRUE(b.Screenshot(file));
        SdlTesting::Picture shot(file);
        ASSERT_TRUE(shot.Ok());
        int ink = 0, inside = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x)
                if (shot.At(x, y).r < 100) {
                    ++ink;
                    if (x >= c.fromX && x <= c.toX && y > 70 && y < 110)
                        ++inside;
                }
        EXPECT_GT(ink, 30) << "the text shows";
        EXPECT_EQ(inside, ink) << "all of it within its aligned place";
    }
}

// A 320 x 180 software screen that draws a world's frames through a scene renderer of its own,
// as a window does. Declared after the world it draws.
struct SoftwareScreen {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<SceneRenderer> drawing;
    SceneRenderer& scene;
    World* drawn = nullptr;

    explicit SoftwareScreen(std::string font = "")
        : drawing(std::make_unique<SceneRenderer>(renderer, std::move(font))), scene(*drawing) {}
    ~SoftwareScreen() {
        if (drawn)
            drawn->SetDrawHook(nullptr);
        drawing.reset();  // its textures belong to the renderer
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SoftwareScreen(const SoftwareScreen&) = delete;
    SoftwareScreen& operator=(const SoftwareScreen&) = delete;
    // Draws each frame of `world` from now on, on a 320 x 180 screen.
    void Draw(World& world) {
        world.GetScreen() = {320, 180, 96};
        drawn = &world;
        world.SetDrawHook([this](World& w) {
            scene.Draw(w);
            scene.EndFrame();
        });
    }
    // The pixel at (x, y) from the top-left, once what was drawn has reached the surface.
    Uint32 Pixel(int x, int y) {
        SDL_RenderPresent(renderer);
        return static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x] &
               0xffffffu;
    }
    PictureCache& Pictures() { return scene.Pictures(); }
};

// A window's screen: drawing `world` from now on, with placeholders for pictures being made.
struct WindowScreen : SoftwareScreen {
    explicit WindowScreen(World& world) {
        Pictures().SetPlaceholders(true);
        // Every frame waits for what it needs, as on an idle machine (the time limit's own test
        // sets one).
        Pictures().SetFrameSeconds(60);
        Draw(world);
    }
};

// A picture slow to rasterise at 2048 pixels: many overlapping circles.
std::shared_ptr<Picture> SlowPicture() {
    auto p = std::make_shared<Picture>();
    p->width = p->height = 100;
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "<circle cx='" + std::to_string(i % 20 * 5) + "' cy='" + std::to_string(i * 4) +
                "' r='30' fill='#00ff00' fill-opacity='0.5'/>";
    p->file = SdlTesting::WriteFile(
        "slow.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>" +
            many + "</svg>");
    return p;
}

// The halves picture, `size` units across, on an object of its own in the test world.
Image& MakeHalves(Testing::TestWorld& t, const std::string& name, Vec2 size) {
    Image& image = t.Make(name).AddComponent<Image>();
    image.picture = HalvesPicture();
    image.size = size;
    return image;
}

// The window draws every frame; the picture cache keeps the raster while the size stays.
TEST(SdlPictureCache, RasterisesOncePerSizeAcrossFrames) {
    Testing::TestWorld t;
    SoftwareScreen screen;
    ASSERT_NE(screen.renderer, nullptr);
    screen.Draw(t.world);
    SceneObject& o = MakeHalves(t, "Halves", {600, 600}).Object();  // 77 pixels: an 80 pixel raster
    t.Frames(60);
    EXPECT_EQ(screen.Pictures().RasterCount(), 1u);

    // A slow growth from 77 to 103 pixels passes through four 8 pixel steps.
    for (int i = 1; i <= 60; ++i) {
        o.SetLocalScale(
            {1 + 0.34f * static_cast<float>(i) / 60, 1 + 0.34f * static_cast<float>(i) / 60, 1});
        t.Frames(1);
    }
    EXPECT_EQ(screen.Pictures().RasterCount(), 4u);

    // Out of sight long enough, it is evicted; back in sight, it is rasterised again.
    o.SetActive(false);
    t.Frames(static_cast<int>(PictureCache::kKeepFrames) + 60);
    EXPECT_EQ(screen.Pictures().Size(), 0u);
    o.SetActive(true);
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 5u);
}

// A scene about to be shown is built aside and its pictures made ahead: drawing nothing, and so
// that its first frame finds them instead of rasterising them again.
TEST(SdlPictureCache, PicturesPreparedFromASceneBuiltAsideAreNotMadeAgainWhenItShows) {
    Testing::TestWorld t;
    SoftwareScreen screen;
    ASSERT_NE(screen.renderer, nullptr);
    auto build = [](World& world) {
        world.GetScreen() = {320, 180, 96};
        Image& image =
            world.NewEmptyScene("Scenes/Next").CreateObject("Halves").AddComponent<Image>();
        image.picture = HalvesPicture();
        image.size = {600, 600};
    };
    SDL_SetRenderDrawColor(screen.renderer, 0, 255, 0, 255);
    SDL_RenderClear(screen.renderer);
    {
        World aside;
        build(aside);
        screen.scene.PreparePictures(aside);
    }  // the aside world is gone before its pictures are taken
    // Left of the centre: where the picture's red half will be.
    EXPECT_EQ(screen.Pixel(150, 90), 0x00ff00u) << "preparing draws nothing";

    build(t.world);
    screen.Draw(t.world);
    t.world.FlushBirths();
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 1u) << "made once, ahead";
    EXPECT_EQ(screen.Pictures().PreparingCount(), 0u);
    EXPECT_EQ(screen.Pixel(150, 90), 0xff0000u) << "and drawn";

    // A scene prepared long before it comes keeps its pictures pinned until a scene has come.
    {
        World aside;
        build(aside);
        aside.ActiveScene().Roots()[0]->SetLocalScale({2, 2, 1});
        screen.scene.PreparePictures(aside);
    }
    t.Frames(static_cast<int>(PictureCache::kKeepFrames) + 120);
    EXPECT_EQ(screen.Pictures().Size(), 2u) << "pinned, undrawn";
    screen.Pictures().UnpinAll();
    t.Frames(60);
    EXPECT_EQ(screen.Pictures().Size(), 1u) << "evicted once unpinned";

    // One made earlier (drawn by a scene that is left) is pinned as well when a coming scene asks
    // for it.
    t.world.ActiveScene().Roots()[0]->SetActive(false);
    {
        World aside;
        build(aside);
        screen.scene.PreparePictures(aside);
    }
    t.Frames(static_cast<int>(PictureCache::kKeepFrames) + 120);
    EXPECT_EQ(screen.Pictures().Size(), 1u) << "asked for by the coming scene";
}

// With its inactive objects, a coming scene's pictures are made ahead after the shown ones: a
// template the scene shows at its start (the stage's patient) draws from what was made.
TEST(SdlPictureCache, AComingScenesInactivePicturesAreMadeAheadWhenAsked) {
    Testing::TestWorld t;
    SoftwareScreen screen;
    ASSERT_NE(screen.renderer, nullptr);
    auto build = [](World& world) {
        world.GetScreen() = {320, 180, 96};
        Scene& scene = world.NewEmptyScene("Scenes/Next");
        SceneObject& templates = scene.CreateObject("Templates");
        templates.SetActive(false);
        Image& patient = scene.CreateObject("Patient", &templates).AddComponent<Image>();
        patient.picture = HalvesPicture();
        patient.size = {600, 600};
        return &templates;
    };
    for (bool inactiveToo : {false, true}) {
        World aside;
        build(aside);
        screen.scene.PreparePictures(aside, inactiveToo);
        EXPECT_EQ(screen.Pictures().PreparingCount(), inactiveToo ? 1u : 0u);
    }
    screen.Pictures().WaitForPrepared();
    EXPECT_EQ(screen.Pictures().RasterCount(), 1u);

    build(t.world)->SetActive(true);
    screen.Draw(t.world);
    t.world.FlushBirths();
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 1u) << "nothing made again";
    EXPECT_EQ(screen.Pixel(150, 90), 0xff0000u);
}

// In a window, a picture that changes size is drawn at once from the raster it has, and the
// exact size comes from the background a frame or so later.
TEST(SdlPictureCache, WithPlaceholdersAResizedPictureDrawsItsNearestRasterUntilTheExactOneIsMade) {
    Testing::TestWorld t;
    WindowScreen screen(t.world);
    ASSERT_NE(screen.renderer, nullptr);
    SceneObject& o = MakeHalves(t, "Halves", {600, 600}).Object();
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 1u) << "a first size cannot wait";
    o.SetLocalScale({1.5f, 1.5f, 1});
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 1u) << "drawn stretched meanwhile";
    EXPECT_EQ(screen.Pictures().PreparingCount(), 1u);
    screen.Pictures().WaitForPrepared();
    EXPECT_EQ(screen.Pictures().RasterCount(), 2u);
    EXPECT_EQ(screen.Pictures().PreparingCount(), 0u);
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 2u) << "the exact size is drawn from then on";
}

// A coming scene's first frame waits for the rasters it draws, not for those made ahead for
// pictures off its screen (a big curtain parked above it): those come in later frames.
TEST(SdlPictureCache, AComingScenesFirstFrameDoesNotWaitForItsPicturesOffTheScreen) {
    Testing::TestWorld t;
    WindowScreen screen(t.world);
    ASSERT_NE(screen.renderer, nullptr);
    auto curtain = SlowPicture();
    auto build = [&](World& world) {
        world.GetScreen() = {320, 180, 96};
        Scene& scene = world.NewEmptyScene("Scenes/Next");
        Image& halves = scene.CreateObject("Halves").AddComponent<Image>();
        halves.picture = HalvesPicture();
        halves.size = {600, 600};
        SceneObject& parked = scene.CreateObject("Curtain");
        parked.SetLocalPosition({0, 9000, 0});
        Image& image = parked.AddComponent<Image>();
        image.picture = curtain;
        image.size = {16000, 16000};  // 2048 pixels
    };
    {
        World aside;
        build(aside);
        screen.scene.PreparePictures(aside);
    }
    build(t.world);
    t.world.FlushBirths();
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 1u) << "the frame took what it draws";
    EXPECT_EQ(screen.Pictures().PreparingCount(), 1u) << "the curtain still to come";
    EXPECT_EQ(screen.Pixel(150, 90), 0xff0000u);
    screen.Pictures().WaitForPrepared();
    EXPECT_EQ(screen.Pictures().RasterCount(), 2u);
}

// A frame of a window that needs a picture it has no raster of (a popup's, opened in a scene
// that is showing) does not stall for it beyond its time for pictures: it is drawn without it,
// and the raster, made in the background, shows in a later frame. A new scene's first frame and
// a screenshot still wait for everything.
TEST(SdlPictureCache, AFrameGivesThePicturesItNeedsNoMoreThanItsTime) {
    Testing::TestWorld t;
    WindowScreen screen(t.world);
    ASSERT_NE(screen.renderer, nullptr);
    screen.Pictures().SetFrameSeconds(0);
    t.Frames(2);  // the scene's first frame is behind
    Image& slow = t.Make("Slow").AddComponent<Image>();
    slow.picture = SlowPicture();
    slow.size = {16000, 16000};
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 0u) << "the frame went on without it";
    EXPECT_EQ(screen.Pictures().PreparingCount(), 1u);
    EXPECT_EQ(screen.Pixel(160, 90), 0xfff4e0u);
    screen.Pictures().WaitForPrepared();
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 1u);
    EXPECT_NE(screen.Pixel(160, 90), 0xfff4e0u) << "drawn once made";

    SoftwareScreen exact;  // a screenshot's drawing: no placeholders, no time limit
    exact.Pictures().SetFrameSeconds(0);
    exact.Draw(t.world);
    t.Frames(1);
    slow.size = {12000, 12000};
    t.Frames(1);
    EXPECT_EQ(exact.Pictures().RasterCount(), 2u);
    EXPECT_EQ(exact.Pictures().PreparingCount(), 0u);
    EXPECT_NE(exact.Pixel(160, 90), 0xfff4e0u);
}

// What a scene shows later is made ahead when asked, at the size it has now: a faded-out popup's
// picture and an inactive held picture, kept (pinned) however long they wait, and drawn from
// what was made once the popup fades in and the held picture shows.
TEST(SdlPictureCache, AScenesHiddenPicturesAreMadeAheadAndKeptUntilShown) {
    Testing::TestWorld t;
    WindowScreen screen(t.world);
    ASSERT_NE(screen.renderer, nullptr);
    t.Frames(2);
    SceneObject& popup = t.Make("Popup");
    PanelGroup& group = popup.AddComponent<PanelGroup>();
    group.alpha = 0;
    Image& frame = popup.AddComponent<Image>();
    frame.picture = HalvesPicture();
    frame.size = {600, 600};
    Image& held = t.Make("Held").AddComponent<Image>();
    held.picture = SlowPicture();
    held.size = {800, 800};
    held.Object().SetActive(false);
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().PreparingCount(), 0u) << "not asked for by drawing";

    screen.scene.PreparePictures(t.world, true);
    EXPECT_EQ(screen.Pictures().PreparingCount(), 2u);
    screen.Pictures().WaitForPrepared();
    t.Frames(static_cast<int>(PictureCache::kKeepFrames) + 120);
    EXPECT_EQ(screen.Pictures().Size(), 2u) << "kept while hidden";
    group.alpha = 1;
    t.Frames(1);
    EXPECT_EQ(screen.Pixel(150, 90), 0xff0000u);
    held.Object().SetActive(true);
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 2u) << "nothing made again";
}

// In a window, a picture parked off the screen (a curtain above it, wide enough that a circle
// around it would reach the screen) is not drawn and not waited for: it is made in the
// background and kept, ready for when it moves in.
TEST(SdlPictureCache, APictureOffTheScreenIsMadeInTheBackgroundAndKeptUndrawn) {
    Testing::TestWorld t;
    WindowScreen screen(t.world);
    ASSERT_NE(screen.renderer, nullptr);
    SceneObject& curtain = MakeHalves(t, "Curtain", {3040, 1400}).Object();
    curtain.SetLocalPosition({0, 1500, 0});
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 0u) << "the frame does not wait for it";
    EXPECT_EQ(screen.Pictures().PreparingCount(), 1u);
    screen.Pictures().WaitForPrepared();
    EXPECT_EQ(screen.Pictures().RasterCount(), 1u);
    t.Frames(static_cast<int>(PictureCache::kKeepFrames) + 60);
    EXPECT_EQ(screen.Pictures().Size(), 1u) << "kept while parked";
    curtain.SetLocalPosition({0, 0, 0});
    t.Frames(1);
    EXPECT_EQ(screen.Pictures().RasterCount(), 1u) << "drawn from the raster made ahead";
    EXPECT_EQ(screen.Pixel(60, 90), 0xff0000u);
}

TEST(SdlTextCache, ALabelRendersOnceAndAChangingCounterDoesNotPileUp) {
    Testing::TestWorld t;
    AssetStore store(AssetStore::DefaultRoots());
    SoftwareScreen screen(store.Resolve(DesktopBackend::kDefaultFont));
    ASSERT_NE(screen.renderer, nullptr);
    screen.Draw(t.world);
    TextLabel& label = t.Make("Score").AddComponent<TextLabel>();
    label.text = "0";
    t.Frames(60);
    EXPECT_EQ(screen.scene.Texts().RenderCount(), 1u);
    for (int i = 1; i <= 600; ++i) {
        label.text = std::to_string(i);
        t.Frames(1);
    }
    EXPECT_EQ(screen.scene.Texts().RenderCount(), 601u);
    EXPECT_LE(screen.scene.Texts().Size(), TextCache::kKeepFrames + 31);
}

TEST(SdlPictureCache, QuantisesSizesAndReportsAMissingFileOnce) {
    EXPECT_EQ(PictureCache::Quantise(1), 8);
    EXPECT_EQ(PictureCache::Quantise(8), 8);
    EXPECT_EQ(PictureCache::Quantise(8.5f), 16);
    EXPECT_EQ(PictureCache::Quantise(256), 256);
    EXPECT_EQ(PictureCache::Quantise(257), 272) << "steps of 16 above 256";
    EXPECT_EQ(PictureCache::Quantise(1000), 1024) << "of 32 above 512";
    EXPECT_EQ(PictureCache::Quantise(1688), 1728) << "of 64 above 1024";
    EXPECT_EQ(PictureCache::Quantise(100000), 4096);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        LogCapture log;
        PictureCache cache(renderer);
        Picture missing;
        missing.file = "/nonexistent/picture.svg";
        EXPECT_EQ(cache.Get(missing, 50, 50), nullptr);
        EXPECT_EQ(cache.Get(missing, 90, 90), nullptr);
        EXPECT_EQ(log.Count("/nonexistent/picture.svg"), 1u);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
