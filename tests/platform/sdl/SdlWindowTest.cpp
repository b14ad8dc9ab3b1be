// A real window on an X display: it opens, draws, and a real pointer reaches a button. Without
// a display it runs under xvfb-run; without either it is skipped.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <thread>

#include "SdlTestSupport.h"
#include "TestWorld.h"
#include "platform/core/Ui.h"
#include "platform/sdl/DesktopBackend.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/SceneRenderer.h"

using namespace Platform;

namespace {

// Tries each folder of PATH in turn and accepts the first that holds the program with execute
// permission. An unset PATH counts as empty and finds nothing.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    // With <= the part after a trailing colon is still visited; it is empty, finds no further
    // colon and ends the loop.
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        // substr takes a length, not an end. In "/usr/bin:/bin" the first colon is at 8, giving 8
        // characters; the next round starts at 9 and, with no colon left, takes the rest.
        std::string dir =
            dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // A shell reads an empty entry as the current folder; here it is skipped, or the test
        // would look for "/program" in the root.
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return false;
}

TEST(SdlWindow, ARealWindowDrawsAndARealPointerReachesAButton) {
    // The window runs in a child process: the X and GL libraries it loads keep allocations
    // that the leak checker would blame on this binary (some from libraries already unloaded).
    if (!std::getenv("CLINIC_SDL_WINDOW_CHILD")) {
        const char* display = std::getenv("DISPLAY");
        bool haveDisplay = display && *display;
        if (!haveDisplay && !OnPath("xvfb-run"))
            GTEST_SKIP() << "no display and no xvfb-run";
        char self[PATH_MAX] = {};
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        std::string command =
            std::string("CLINIC_SDL_WINDOW_CHILD=1 ASAN_OPTIONS=detect_leaks=0 ") +
            (haveDisplay ? "" : "xvfb-run -a -s '-screen 0 1024x768x24' ") + "'" +
            std::string(self) + "' --gtest_filter='SdlWindow.*'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        return;
    }
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "xvfb-run gave no display";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    Testing::TestWorld t;
    DesktopBackend backend(t.world);
    DesktopOptions options;
    options.width = 640;
    options.height = 360;
    options.vsync = false;
    options.sound = false;
    // The start scene is loaded while the window opens, and its picture made meanwhile.
    auto dot = std::make_shared<Picture>();
    dot->width = dot->height = 100;
    dot->file =
        SdlTesting::WriteFile("window-dot.svg",
                              "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                              "<circle cx='50' cy='50' r='50' fill='#00ff00'/></svg>");
    std::thread::id loader;
    options.startLoad = [&] {
        t.Make("Dot").AddComponent<Image>().picture = dot;
        t.world.FlushBirths();
        loader = std::this_thread::get_id();
    };
    ASSERT_TRUE(backend.Init(options));
    EXPECT_NE(loader, std::this_thread::get_id()) << "loaded beside the window's opening";
    EXPECT_NE(t.world.Find("Dot"), nullptr);
    SDL_Window* window = backend.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(t.world.GetScreen().width, 640);
    EXPECT_EQ(backend.WindowRenderer()->Pictures().PreparingCount(), 1u);
    EXPECT_EQ(backend.WindowRenderer()->Pictures().RasterCount(), 0u);

    SceneObject& left = t.Make("Left");
    left.SetLocalPosition({-800, 0, 0});
    left.AddComponent<Image>().color = {1, 0, 0, 1};
    left.GetComponent<Image>()->size = {300, 300};
    SceneObject& button = t.Make("Button");
    button.AddRect().sizeDelta = {300, 300};
    button.AddComponent<Image>().color = {0, 0, 1, 1};
    int clicks = 0;
    button.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });

    // Let the window map before the pointer is moved into it.
    for (int i = 0; i < 20; ++i) {
        backend.PollInput();
        t.world.Step(1.0 / 60);
        backend.Present();
        SDL_Delay(10);
    }
    t.world.Step(1.0 / 60);
    EXPECT_EQ(backend.WindowRenderer()->Pictures().PreparingCount(), 0u);
    EXPECT_EQ(backend.WindowRenderer()->Pictures().RasterCount(), 1u) << "the start's picture";
    std::string file = (SdlTesting::ScratchFolder() / "window.png").string();
    ASSERT_TRUE(backend.CaptureWindow(file));
    backend.Present();
    {
        SdlTesting::Picture shot(file);
        ASSERT_TRUE(shot.Ok());
        EXPECT_TRUE(SdlTesting::Near(shot.At(320, 180), {0, 0, 255}))
            << SdlTesting::Show(shot.At(320, 180));
        EXPECT_TRUE(SdlTesting::Near(shot.At(114, 180), {255, 0, 0}))
            << SdlTesting::Show(shot.At(114, 180));
    }

    // The X server moves the pointer; its motion comes back through SDL's event queue.
    SDL_WarpMouseInWindow(window, 320, 170);
    bool moved = false;
    for (int i = 0; i < 50 && !moved; ++i) {
        SDL_Delay(10);
        backend.PollInput();
        t.world.Step(1.0 / 60);
        moved = t.world.GetInput().PointerPosition() == Vec2(320, 190);
    }
    EXPECT_TRUE(moved) << "the warped pointer reached the input model";
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        backend.PollInput();
        t.world.Step(1.0 / 60);
        backend.Present();
    }
    EXPECT_EQ(clicks, 1);

    // The scene the world names as coming is built aside and its picture made ahead; half a
    // second after a scene has come, so are the scenes its entry names as next.
    auto sceneOf = [](const char* file, const char* colour) {
        auto picture = std::make_shared<Picture>();
        picture->width = picture->height = 100;
        picture->file = SdlTesting::WriteFile(
            file, std::string("<svg xmlns='http://www.w3.org/2000/svg' width='100' "
                              "height='100'><rect width='100' height='100' fill='") +
                      colour + "'/></svg>");
        return [picture](Scene& scene) {
            scene.CreateObject("Picture").AddComponent<Image>().picture = picture;
            return true;
        };
    };
    t.world.Scenes().Add("Scenes/Coming", sceneOf("coming.svg", "#ff00ff"), {"Scenes/Next"});
    int nextBuilds = 0;
    t.world.Scenes().Add("Scenes/Next",
                         [&nextBuilds, build = sceneOf("next.svg", "#00ffff")](Scene& scene) {
                             ++nextBuilds;
                             return build(scene);
                         });
    PictureCache& pictures = backend.WindowRenderer()->Pictures();
    const size_t made = pictures.RasterCount();
    EXPECT_TRUE(t.world.PrepareScene("Scenes/Coming"));
    t.world.Step(1.0 / 60);
    t.world.Step(1.0 / 60);
    pictures.WaitForPrepared();
    EXPECT_EQ(pictures.RasterCount(), made + 1) << "the coming scene's picture, once";
    ASSERT_TRUE(t.world.LoadScene("Scenes/Coming"));
    for (int i = 0; i < 1 + DesktopBackend::kNextFrames - 1; ++i)
        t.world.Step(1.0 / 60);
    pictures.WaitForPrepared();
    EXPECT_EQ(pictures.RasterCount(), made + 1) << "drawn from the one made ahead; next not yet";
    t.world.Step(1.0 / 60);
    pictures.WaitForPrepared();
    EXPECT_EQ(pictures.RasterCount(), made + 2) << "the next scene's picture";
    EXPECT_EQ(nextBuilds, 1);
    // Named as coming afterwards, a scene prepared as next is built by the world for its load,
    // and its pictures are those made as next.
    EXPECT_TRUE(t.world.PrepareScene("Scenes/Next"));
    t.world.Step(1.0 / 60);
    t.world.Step(1.0 / 60);
    pictures.WaitForPrepared();
    EXPECT_EQ(nextBuilds, 2);
    EXPECT_EQ(pictures.RasterCount(), made + 2);

    // A slow frame says what it went on; a quick one says nothing.
    EXPECT_EQ(backend.FrameNote(0.001), "");
    const std::string note = backend.FrameNote(0.020);
    EXPECT_EQ(note.rfind("update ", 0), 0u) << note;
    EXPECT_NE(note.find("; draw "), std::string::npos) << note;
}

}  // namespace
