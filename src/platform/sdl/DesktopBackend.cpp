#include "platform/sdl/DesktopBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#if CLINIC_THREADS
#include <thread>
#endif

#include "platform/assets/AssetProbe.h"
#include "platform/assets/AssetStore.h"
#include "platform/core/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "platform/sdl/AdvertOverlay.h"
#include "platform/sdl/EventTranslator.h"
#include "platform/sdl/LinkOpener.h"
#include "platform/sdl/MixerOutput.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/RasterFileCache.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/TextCache.h"

#if defined(__EMSCRIPTEN__)
// The screen as the game sees it, for the page (page.js: window.clinicPage.screen()).
EM_JS(void, ReportScreenToPage, (int width, int height, double dpi, double dragThreshold), {
    Module['clinicScreen'] =
        {width : width, height : height, dpi : dpi, dragThreshold : dragThreshold};
});
// Non-zero while the page holds the game (page.js sets Module.clinicHeld).
EM_JS(int, PageHoldsGame, (), { return Module['clinicHeld'] ? 1 : 0; });
#endif

namespace Platform {

// The target of Screenshot, kept between calls. The destructor's order matters: the drawing goes
// while its renderer still exists, and the renderer before the surface it paints into.
struct DesktopBackend::Offscreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
    ~Offscreen() {
        scene.reset();
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }
};

DesktopBackend::DesktopBackend(World& world) : _world(&world), _gate(std::random_device{}()) {}

DesktopBackend::~DesktopBackend() {
    Close();
}

std::string DesktopBackend::FindDefaultFont() const {
    AssetStore store(_options.assetRoots.empty() ? AssetStore::DefaultRoots()
                                                 : _options.assetRoots);
    // Init takes an empty path to mean that the font is missing.
    return store.Resolve(kDefaultFont);
}

bool DesktopBackend::DriverNamed() {
    // A video driver named by the user is taken as it comes, stand-ins included.
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // SDL_GetHint also looks at the environment variable SDL_VIDEODRIVER; an empty value counts as
    // no choice.
    return chosen && *chosen;
}

bool DesktopBackend::DisplayNamed() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    // With no X11 or Wayland display named, SDL would try its drivers in turn and could end on
    // one that shows nothing.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    // Asked before SDL is started, so a run without a display ends early, with the reason left in
    // `_noDisplay`. On other platforms the answer is always true.
    if (!DriverNamed() && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        _noDisplay = "DISPLAY and WAYLAND_DISPLAY are not set";
        return false;
    }
#endif
    return true;
}

// Starts video and events, and sets `_video` only on success, which tells Close that there is
// something to shut down. On failure `_noDisplay` says why.
bool DesktopBackend::OpenVideo() {
    const bool named = DriverNamed();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        _noDisplay = SDL_GetError();
        if (_noDisplay.empty())
            _noDisplay = "SDL's video did not start";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    // SDL can succeed with a driver that has no visible output. That start is undone here, because
    // `_video` is not set yet and Close would leave it running.
    if (!named && (name == "dummy" || name == "offscreen" || name == "evdev")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // SDL as a whole is shut down only when no other subsystem is in use.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
        _noDisplay = "SDL found only its \"" + name + "\" video driver, which shows nothing";
        return false;
    }
    _video = true;
    return true;
}

bool DesktopBackend::Init(const DesktopOptions& options) {
    Close();
    _options = options;
    _options.startLoad = nullptr;  // run here, not kept
    _quit = false;
    _noDisplay.clear();
    _font = FindDefaultFont();
    // A damaged font would draw nothing without a word: it is said once, below, and not used.
    std::string fontProblem, fontBytes;
    if (!_font.empty() && (!ReadWholeFile(_font, fontBytes) || !ProbeFont(fontBytes, fontProblem)))
        fontProblem = "the font " + _font + " cannot be used (" +
                      (fontProblem.empty() ? std::string("unreadable") : fontProblem) +
                      "): texts will not show";
    if (!fontProblem.empty())
        _font.clear();
    _events = std::make_unique<EventTranslator>(_world->GetInput());
    Screen& screen = _world->GetScreen();
    screen.width = std::max(1, options.width);
    screen.height = std::max(1, options.height);
    // Said once the video is known to be there (without it nothing else is said).
    auto noFont = [this, fontProblem] {
        if (!fontProblem.empty())
            Log::Warning(fontProblem);
        else if (_font.empty())
            Log::Warning(std::string("the font ") + kDefaultFont +
                         " is missing: texts will not show");
    };
    if (options.headless)
        noFont();
    if (!options.headless) {
        // A run that cannot show loads no scene.
        if (!DisplayNamed())
            return false;
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
        if (!options.rasterCache.empty())
            _rasterFiles = std::make_shared<RasterFileCache>(options.rasterCache,
                                                             PictureCache::RasteriserVersion());
        // The drawing comes before its renderer: the start scene is loaded and its pictures made
        // while the video starts and the window opens.
        _scene = std::make_unique<SceneRenderer>(nullptr, _font);
        _scene->Pictures().UseFileCache(_rasterFiles);
        _scene->Pictures().SetPlaceholders(true);
        _scene->Texts().SetFrameSeconds(PictureCache::kFrameSeconds);
        bool video = false;
#if CLINIC_THREADS
        // On a thread of its own: until it is joined this thread touches neither the world, its
        // scenes and objects, nor the drawing (the video, the window and the renderer only).
        std::thread starter([this, &options] {
            if (!options.startLoad)
                return;
            options.startLoad();
            _scene->PreparePictures(*_world);
        });
        video = OpenVideo();
        if (video)
            OpenWindow();
        starter.join();
#else
        // Nothing runs beside the first frame here, which makes its pictures itself, at the
        // canvas's own size (not yet known: a dense screen has more pixels than the options say).
        if (options.startLoad)
            options.startLoad();
        video = OpenVideo();
        if (video)
            OpenWindow();
#endif
        if (!video) {
            _scene.reset();
            return false;
        }
        noFont();
        if (!_window || !_renderer) {
            Log::Error(std::string("cannot open a window: ") + SDL_GetError());
            Close();
            return false;
        }
        _scene->SetRenderer(_renderer);
        _events->SetPointerFilter([this](InputEventKind kind, Vec2 p) {
            Vec2 size = ScreenSize();
            return _gate.Pointer(kind, {p.x, size.y - p.y}, size);
        });
        UpdateScreen();
        _world->SetDrawHook([this](World&) { Draw(); });
        // The sound library is loaded once the first frame shows, and the device opened when it
        // has (Present); music the start scene has begun starts then.
        _soundToOpen = options.sound;
    }
    _world->SetUrlOpener([this](const std::string& address) { RequestLink(address); });
    _open = true;
    if (options.headless && options.startLoad)
        options.startLoad();
    return true;
}

// Leaves `_window` or `_renderer` null on failure, which Init checks once the loading thread is
// done.
void DesktopBackend::OpenWindow() {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (_options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const Screen& screen = _world->GetScreen();
    _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, screen.width, screen.height, flags);
    if (_window) {
        Uint32 renderFlags = _options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        _renderer = SDL_CreateRenderer(_window, -1, renderFlags);
        // Falls back to drawing in software, without the vsync flag, when the first renderer
        // cannot be made.
        if (!_renderer)
            _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    }
}

void DesktopBackend::Close() {
    if (_open) {
        _world->SetDrawHook(nullptr);
        _world->SetUrlOpener(nullptr);
        if (_sound && _world->Audio().Output() == _sound.get())
            _world->Audio().SetOutput(nullptr);
    }
    _open = false;
    _soundToOpen = false;
    _presented = 0;
    _coming = -1;
    _preparedNext.clear();
    _loadsSeen = 0;
    _nextCountdown = 0;
    _gate.Close();
    _sound.reset();
    _offscreen.reset();
    _scene.reset();
    _rasterFiles.reset();
    if (_renderer)
        SDL_DestroyRenderer(_renderer);
    if (_window)
        SDL_DestroyWindow(_window);
    _renderer = nullptr;
    _window = nullptr;
    if (_video)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    _video = false;
    _events.reset();
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

// Reads the world's Screen and not the window, so overlays in a screenshot are laid out at the
// screenshot's size.
Vec2 DesktopBackend::ScreenSize() const {
    const Screen& s = _world->GetScreen();
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

void DesktopBackend::UpdateScreen() {
    if (!_window || !_renderer)
        return;
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    if (SDL_GetRendererOutputSize(_renderer, &pw, &ph) != 0 || pw <= 0 || ph <= 0) {
        pw = ww;
        ph = wh;
    }
    Screen& screen = _world->GetScreen();
    screen.width = std::max(1, pw);
    screen.height = std::max(1, ph);
#if defined(__EMSCRIPTEN__)
    // In the browser the window's unit is the page's CSS pixel, which a phone's browser makes
    // one density-independent unit (1/160 inch): the canvas's pixels per CSS pixel (the device
    // pixel ratio) give the density. SDL's own figure (96 dpi per CSS pixel, the ratio already
    // in it) is not taken, so that the ratio counts once.
    float dpi = 160;
    if (ww > 0)
        dpi *= static_cast<float>(pw) / static_cast<float>(ww);
#else
    float dpi = 0;
    int display = SDL_GetWindowDisplayIndex(_window);
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0)
        dpi = 96;
    // Pixels per window unit: a dense screen has more pixels per inch than SDL reports.
    if (ww > 0)
        dpi *= static_cast<float>(pw) / static_cast<float>(ww);
#endif
    screen.dpi = dpi;
    _events->SetSizes(ww, wh, pw, ph);
#if defined(__EMSCRIPTEN__)
    // For the page (window.clinicPage.screen): the screen as the game sees it.
    ReportScreenToPage(screen.width, screen.height, static_cast<double>(screen.dpi),
                       static_cast<double>(_world->Ui().DragThresholdPixels()));
#endif
}

bool DesktopBackend::Held() const {
    return _events && _events->Paused();
}

bool DesktopBackend::PollInput() {
    if (!_video)
        return !_quit;
    // A new frame: what FrameNote tells is this one's.
    _drawSeconds = _presentSeconds = _soundSeconds = 0;
    _loadedScene = false;
    if (_scene)
        _scene->Pictures().ClearWork();
#if defined(__EMSCRIPTEN__)
    // The page holds the game while it shows something else in its place (page.js: the picture
    // asking to turn the phone).
    const bool held = PageHoldsGame() != 0;
    if (held != _pageHeld) {
        _pageHeld = held;
        _events->Pause(held);
    }
#endif
    // The input of a frame is placed on the screen the world steps with: positions are pixels of
    // the window's size when they were polled. So a new size polled after this frame's input
    // waits for the next frame, and so does whatever came after it; a resize with no input
    // before it applies at once.
    if (std::exchange(_resizePending, false))
        UpdateScreen();
    bool input = false;
    SDL_Event e;
    while (!_resizePending && SDL_PollEvent(&e)) {
        input = input || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                e.type == SDL_MOUSEMOTION || e.type == SDL_FINGERDOWN ||
                e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP || e.type == SDL_KEYDOWN;
        switch (_events->Translate(e)) {
            case EventTranslator::Action::Quit:
                _quit = true;
                break;
            case EventTranslator::Action::ToggleFullscreen:
                ToggleFullscreen();
                break;
            case EventTranslator::Action::Resized:
                if (input)
                    _resizePending = true;
                else
                    UpdateScreen();
                break;
            case EventTranslator::Action::None:
                break;
        }
    }
    return !_quit;
}

void DesktopBackend::ToggleFullscreen() {
    if (!_window)
        return;
    // The desktop flag contains the plain full-screen bit, so either kind of full screen counts as
    // full.
    bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warning(std::string("cannot change to full screen: ") + SDL_GetError());
    // Measured again even after a failed change, which leaves the size as the window really has
    // it.
    UpdateScreen();
}

void DesktopBackend::Update(double dt) {
    _gate.Update(dt);
    const auto start = std::chrono::steady_clock::now();
    if (_sound)
        _sound->Update();
    _soundSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void DesktopBackend::PrepareScene(const SceneEntry& entry) {
    if (!_scene || !entry.build)
        return;
    // Built aside in a world of its own that never runs: its objects get no callbacks and change
    // nothing, and whatever the build reports is reported when the scene loads for real.
    World aside;
    aside.GetScreen() = _world->GetScreen();
    {
        LogHold hold;
        entry.build(aside.NewEmptyScene(entry.path));
    }
    // Inactive objects too: a scene may show one of them, or a copy, once it starts.
    _scene->PreparePictures(aside, true);
}

void DesktopBackend::PrepareComingScenes() {
    // The scenes a scene goes on to, once its own first frames have shown.
    const bool arrived = _world->SceneLoads() != _loadsSeen;
    _loadedScene = arrived;  // for the frame's note
    if (arrived) {
        _loadsSeen = _world->SceneLoads();
        _nextCountdown = kNextFrames;
        _preparedNext.clear();
        _coming = -1;
    }
    // The scene the loading overlay has named, once the world has built it: its pictures,
    // unless it was prepared as one of these (its pictures are still pinned).
    const Scene* coming = _world->ComingScene();
    if (const int index = coming ? coming->BuildIndex() : -1; index != _coming) {
        _coming = index;
        const SceneEntry* entry = _world->Scenes().Entry(index);
        if (coming &&
            std::find(_preparedNext.begin(), _preparedNext.end(), entry) == _preparedNext.end())
            _scene->PreparePictures(*_world, true, coming);
    }
    if (!arrived && _nextCountdown > 0 && --_nextCountdown == 0) {
        // What this scene shows later first (its closed popups, the tools' held pictures, the
        // badges), at the sizes they have now, kept until the next scene: a popup opening in a
        // minute finds its pictures made.
        _scene->PreparePictures(*_world, true);
        const SceneRegistry& scenes = _world->Scenes();
        if (const SceneEntry* shown = scenes.Entry(_world->ActiveScene().BuildIndex()))
            for (const std::string& next : shown->next)
                if (const SceneEntry* entry = scenes.Entry(scenes.Resolve(next));
                    entry && entry != scenes.Entry(_coming)) {  // not twice, when it came first
                    PrepareScene(*entry);
                    _preparedNext.push_back(entry);
                }
    }
}

void DesktopBackend::Draw() {
    if (!_scene)
        return;
    const auto start = std::chrono::steady_clock::now();
    PrepareComingScenes();
    _scene->Draw(*_world);
    DrawOverlays(*_scene);
    _drawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void DesktopBackend::Idle(std::chrono::steady_clock::time_point until) {
    if (_scene)
        _scene->Pictures().Idle(until);
}

std::string DesktopBackend::FrameNote(double seconds) const {
    if (!_scene || seconds < kNotedFrame)
        return "";
    const PictureCache::FrameWork& work = _scene->Pictures().Work();
    auto ms = [](double s) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f ms", s * 1000);
        return std::string(text);
    };
    std::string note =
        "update " +
        ms(std::max(0.0, seconds - _drawSeconds - _presentSeconds - _soundSeconds - work.idle));
    if (_loadedScene)
        note += " (" + _world->ActiveScene().Path() + " loaded)";
    if (_soundSeconds >= 0.001)
        note += "; sound " + ms(_soundSeconds);
    note += "; draw " + ms(_drawSeconds);
    if (work.made > 0)
        note += ", " + std::to_string(work.made) + " rasters made in " + ms(work.making) +
                " (largest " + work.largest + ")";
    if (work.uploads > 0)
        note += ", " + std::to_string(work.uploads) + " uploaded in " + ms(work.uploading);
    if (_presentSeconds >= 0.001)
        note += "; present " + ms(_presentSeconds);
    if (work.idle > 0)
        note += "; idle rasters " + ms(work.idle) +
                (work.longestStep > 0
                     ? " (longest step " + ms(work.longestStep) + ", " + work.longestOf + ")"
                     : "");
    return note;
}

void DesktopBackend::DrawOverlays(SceneRenderer& renderer) {
    // The adverts over the game, the parental gate over everything.
    if (_adverts)
        AdvertOverlay::Draw(renderer, _adverts->Current(), ScreenSize());
    _gate.Draw(renderer, ScreenSize());
}

void DesktopBackend::Present() {
    if (!_renderer)
        return;
    auto start = std::chrono::steady_clock::now();
    SDL_RenderPresent(_renderer);
    _presentSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    _scene->EndFrame();
    const bool first = _presented++ == 0;
#if defined(__EMSCRIPTEN__)
    // The page keeps the first frame's rasters between visits; what comes later is made again.
    if (first && _rasterFiles)
        _rasterFiles->StopStoring();
#endif
    // Not in the first frame's turn: in the browser the frame shows once the turn is over.
    if (_soundToOpen && !first) {
        MixerOutput::Preload();
        if (MixerOutput::Loaded()) {
            _soundToOpen = false;
            _sound = MixerOutput::Open();
            if (_sound) {
                _world->Audio().SetOutput(_sound.get());
                // A device that opens while the app is away starts as paused as the rest.
                if (_world->GetInput().Paused())
                    _sound->SetPaused(true);
            }
        }
    }
}

bool DesktopBackend::Screenshot(const std::string& file, int width, int height) {
    if (!_open) {
        Log::Error("no screenshot " + file + ": the backend is closed");
        return false;
    }
    if (width <= 0 || height <= 0) {
        width = std::max(1, _options.width);
        height = std::max(1, _options.height);
    }
    if (static_cast<long long>(width) * height > Screen::kMostPixels) {
        Log::Error("no screenshot " + file + ": " + std::to_string(width) + "x" +
                   std::to_string(height) + " is more than " + std::to_string(Screen::kMostPixels) +
                   " pixels");
        return false;
    }
    if (!_offscreen || _offscreen->surface->w != width || _offscreen->surface->h != height) {
        _offscreen.reset();
        auto target = std::make_unique<Offscreen>();
        target->surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (target->surface)
            target->renderer = SDL_CreateSoftwareRenderer(target->surface);
        if (!target->renderer) {
            Log::Error("no screenshot " + file + ": " + SDL_GetError());
            return false;
        }
        target->scene = std::make_unique<SceneRenderer>(target->renderer, _font);
        _offscreen = std::move(target);
    }
    // The world is drawn at the screenshot's size, whatever the window's.
    Screen& screen = _world->GetScreen();
    Screen kept = screen;
    screen.width = width;
    screen.height = height;
    _offscreen->scene->Draw(*_world);
    DrawOverlays(*_offscreen->scene);
    screen = kept;
    SDL_RenderFlush(_offscreen->renderer);
    _offscreen->scene->EndFrame();
    std::string error;
    if (!SavePngFile(_offscreen->surface, file, error)) {
        Log::Error("cannot write the screenshot " + file + ": " + error);
        return false;
    }
    return true;
}

bool DesktopBackend::CaptureWindow(const std::string& file) {
    if (!_renderer)
        return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    std::string error;
    bool ok = surface && SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                              surface->pixels, surface->pitch) == 0;
    if (!ok)
        error = SDL_GetError();
    ok = ok && SavePngFile(surface, file, error);
    if (!ok)
        Log::Error("cannot capture the window into " + file + ": " + error);
    if (surface)
        SDL_FreeSurface(surface);
    return ok;
}

void DesktopBackend::RequestLink(const std::string& address) {
    // Checked before the gate opens, so nobody is asked to pass it for an address that would be
    // refused.
    if (!LinkOpener::IsWebAddress(address)) {
        Log::Warning("refused to open \"" + address + "\": only http and https addresses open");
        return;
    }
    // Opening happens later, when the gate calls back; `_launcher` is looked up at that moment, so
    // one set in the meantime is used.
    _gate.Open(address, [this](const std::string& passed) {
        if (_launcher)
            _launcher(passed);
        else
            LinkOpener::Open(passed);
    });
}

}  // namespace Platform
