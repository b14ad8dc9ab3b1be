#pragma once
// The desktop backend on SDL2: a resizable landscape window (F11 or Alt+Enter for full screen),
// drawing of the world, real input, sound on SDL2_mixer, screenshots and the parental gate in
// front of links. Headless it opens no window and no sound device and draws, with SDL's software
// renderer into an offscreen surface, only when a screenshot is asked for.
//
// This header and DesktopLoop.h are all a program needs; neither includes SDL. A program with a
// script player:
//
//     Platform::World world;
//     Platform::DesktopBackend desktop(world);
//     Platform::DesktopOptions options;
//     options.headless = headless;
//     options.width = 1920;  // --size, also the screenshots' size
//     options.height = 1080;
//     if (!desktop.Init(options)) return 1;
//     script.SetScreenshotHandler([&](const std::string& file) { return desktop.Screenshot(file);
//     }); world.LoadSceneNow("Scenes/Demo"); Platform::DesktopRunOptions run; run.seconds =
//     seconds;  // std::nullopt: until the window is closed run.beforeFrame = [&](Platform::World&
//     w, double dt) {
//         script.Update(w, dt);
//         return script.Failure().empty() && !script.QuitRequested();
//     };
//     Platform::RunDesktop(world, desktop, run);
//     desktop.Close();  // or let the destructor do it
//
// Init installs the world's draw hook, its link opener and its sound output; Close removes them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/sdl/DesktopLoop.h"
#include "platform/sdl/ParentalGate.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace Platform {

class World;
struct SceneEntry;
class SceneRenderer;
class EventTranslator;
class MixerOutput;
class AdvertScreen;
class RasterFileCache;

struct DesktopOptions {
    bool headless = false;
    // The window's size, or the headless screen's; also the default screenshot size.
    int width = 1280;
    int height = 720;
    std::string title = "Clinic";
    bool fullscreen = false;
    bool vsync = true;
    bool sound = true;  // open the sound device (never when headless)
    // Where the bundled font is looked for ("fonts/..."); empty: AssetStore::DefaultRoots().
    std::vector<std::string> assetRoots;
    // A folder that keeps the window's picture rasters between runs (RasterFileCache); empty:
    // none, every start rasterises its pictures.
    std::string rasterCache;
    // Loads the scene the run starts with into the world (may be empty). With a window and
    // threads it runs on a thread of its own while the video starts and the window and its
    // renderer are created (the world is that thread's alone until Init returns), and the
    // scene's pictures are made from it meanwhile; else Init runs it (headless: last). Not run
    // when there is no display.
    std::function<void()> startLoad;
};

class DesktopBackend {
public:
    // Frames a scene shows before the scenes its index entry names as "next" are prepared (a
    // sixth of a second: a child may tap on at once; the scene's own pictures come first).
    static constexpr int kNextFrames = 10;
    // The font of labels that name none, found in the asset roots.
    static constexpr const char* kDefaultFont = "fonts/Comfortaa-Regular.ttf";

    // The world must outlive the backend (Close takes the backend's hooks off it).
    explicit DesktopBackend(World& world);
    ~DesktopBackend();
    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;

    // Opens the window (or the headless screen), sets the world's screen and loads the start
    // scene (DesktopOptions::startLoad); the sound device opens once the first frame shows.
    // False when there is no window to be had: with the reason logged, or, when the machine has
    // no display at all, with NoDisplay() saying why and nothing logged.
    bool Init(const DesktopOptions& options);
    // After an Init that found no display: why (such as "DISPLAY and WAYLAND_DISPLAY are not
    // set"); else empty. SDL's stand-in drivers that show nothing ("dummy", "offscreen") count
    // as no display unless SDL_VIDEODRIVER asks for one of them.
    const std::string& NoDisplay() const { return _noDisplay; }
    void Close();
    bool IsOpen() const { return _open; }
    bool Headless() const { return _options.headless; }
    World& GetWorld() const { return *_world; }

    // Handles the window's pending events: input goes to the world's input queue (or to the
    // parental gate while it is shown). False once the window was closed or Quit asked.
    bool PollInput();
    // The backend's own per-frame work (the parental gate's hold), after the world's step.
    void Update(double dt);
    // Draws the world and the overlays into the window (the world's draw hook). Headless: nothing.
    void Draw();
    // Shows what Draw drew.
    void Present();
    // After a frame has been shown, until `until`: the browser's pictures made in its idle time
    // (with workers, nothing).
    void Idle(std::chrono::steady_clock::time_point until);
    // Why a frame of `seconds` (before Present) took its time, for the frame-time file: the
    // update and the drawing, the rasters it made and uploaded, a scene it loaded; empty for a
    // frame under kNotedFrame.
    std::string FrameNote(double seconds) const;
    static constexpr double kNotedFrame = 0.008;
    void RequestQuit() { _quit = true; }
    bool QuitRequested() const { return _quit; }
    // True while the app is away: the window minimised, the app in the background, or the page
    // showing something in the game's place (the browser build). The run holds the world still
    // meanwhile (DesktopRun).
    bool Held() const;
    void ToggleFullscreen();

    // Renders the world as it is now, offscreen with the software renderer, and saves a PNG of
    // width x height pixels (0: the options' size). False (logged) if it could not.
    bool Screenshot(const std::string& file, int width = 0, int height = 0);
    // Saves what the window holds now (between Draw and Present). Not headless.
    bool CaptureWindow(const std::string& file);

    // Asks for a link: refused with a warning unless it is http(s); else the parental gate
    // opens, and the link opens once an adult passes it. Init installs it as the world's opener.
    void RequestLink(const std::string& address);
    ParentalGate& Gate() { return _gate; }
    // What the advert network shows, drawn over the scene (not owned; nullptr: none).
    void SetAdverts(const AdvertScreen* adverts) { _adverts = adverts; }
    // Replaces the system opener (tests); returns whether the link could be opened.
    void SetLinkLauncher(std::function<bool(const std::string&)> launcher) {
        _launcher = std::move(launcher);
    }

    // The window's scene drawing and the window (nullptr headless or closed), and the sound
    // output (nullptr without a device).
    SceneRenderer* WindowRenderer() const { return _scene.get(); }
    SDL_Window* Window() const { return _window; }
    MixerOutput* Sound() const { return _sound.get(); }

private:
    // Builds a scene the shown one may go on to aside and queues its pictures.
    void PrepareScene(const SceneEntry& entry);
    // Before each frame: queues the pictures of the scene the world has built to come
    // (World::ComingScene), and a while after a scene has come, those of the scenes it goes on
    // to.
    void PrepareComingScenes();
    // Starts SDL's video for a window; false, with _noDisplay set, when there is no display.
    bool OpenVideo();
    // False, with _noDisplay set, when no display is named for SDL to find (Linux); cheap.
    bool DisplayNamed();
    static bool DriverNamed();
    void UpdateScreen();
    void DrawOverlays(SceneRenderer& renderer);
    std::string FindDefaultFont() const;
    Vec2 ScreenSize() const;

    World* _world;
    DesktopOptions _options;
    bool _open = false;
    bool _quit = false;
    bool _video = false;
    // A new window size polled after input of the same frame: applied at the next poll.
    bool _resizePending = false;
    std::string _noDisplay;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SceneRenderer> _scene;
    std::shared_ptr<RasterFileCache> _rasterFiles;
    void OpenWindow();        // the window and its renderer (null where they fail)
    int _coming = -1;         // the build index of the coming scene prepared last
    uint64_t _loadsSeen = 0;  // the world's scene loads at the last frame
    int _nextCountdown = 0;   // frames until the next scenes are prepared
    std::vector<const SceneEntry*> _preparedNext;  // prepared since the scene shown came
    std::unique_ptr<EventTranslator> _events;
    std::unique_ptr<MixerOutput> _sound;
    bool _soundToOpen = false;  // at a Present after the first, once the library has loaded
    bool _pageHeld = false;     // the page asks to hold the game (browser build)
    uint64_t _presented = 0;    // frames presented
    double _drawSeconds = 0;    // the frame's Draw, Present and sound update
    double _presentSeconds = 0;
    double _soundSeconds = 0;
    bool _loadedScene = false;  // the frame drawn came with a new scene
    std::string _font;
    ParentalGate _gate;
    const AdvertScreen* _adverts = nullptr;
    std::function<bool(const std::string&)> _launcher;
    // The offscreen target of screenshots, kept while the size stays the same.
    struct Offscreen;
    std::unique_ptr<Offscreen> _offscreen;
};

}  // namespace Platform
