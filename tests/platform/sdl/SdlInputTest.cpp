// Real input: SDL events pushed into SDL's queue reach the input model in pixels with y up.

#include <gtest/gtest.h>

#include "SdlTestSupport.h"
#include "TestWorld.h"
#include "platform/core/Ui.h"
#include "platform/sdl/DesktopBackend.h"
#include "platform/sdl/EventTranslator.h"

using namespace Platform;

namespace {

// A 1280 x 720 window on SDL's dummy video driver.
class SdlInput : public ::testing::Test {
protected:
    // The dummy drivers are chosen before Init because SDL picks its drivers when it starts up.
    // The tests count on a 1280 x 720 window, so a different size stops the set-up here instead of
    // failing later on wrong positions.
    void SetUp() override {
        SdlTesting::UseDummyDrivers();
        DesktopOptions options;
        options.sound = false;
        ASSERT_TRUE(backend.Init(options));
        ASSERT_EQ(t.world.GetScreen().width, 1280);
        ASSERT_EQ(t.world.GetScreen().height, 720);
        // Opening the window can queue events of its own. They are pumped, dropped and the input
        // model emptied, so that the exact event counts in the tests cover only what a test pushes
        // itself.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        t.world.GetInput().Sample();
    }
    // SDL copies the event into its queue and returns 1 once it is there; 0 means an event filter
    // dropped it. A failed ASSERT leaves only this helper, so the test goes on but is marked as
    // failed.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    // Positions are SDL's window coordinates, with y down. Motion and button data share one union
    // in SDL_Event, so the type decides which member is filled. Passing SDL_TOUCH_MOUSEID as
    // `which` marks a mouse event that SDL made from a touch.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // Touch positions are fractions of the window, not pixels: 0.25 across 1280 is pixel 320.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(SDL_Keycode sym, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        e.key.keysym.mod = mod;
        return e;
    }
    // PollInput moves SDL's queue into the world's input model, and Sample takes out what has
    // gathered there since the last Sample.
    std::vector<InputEvent> Events() {
        backend.PollInput();
        return t.world.GetInput().Sample();
    }

    // The world is declared before the backend, which holds on to it: members are built in this
    // order and destroyed in reverse.
    Testing::TestWorld t;
    DesktopBackend backend{t.world};
};

TEST_F(SdlInput, MousePressMoveReleaseArriveInPixelsWithYUp) {
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    Push(Mouse(SDL_MOUSEMOTION, 300, 700));
    Push(Mouse(SDL_MOUSEBUTTONUP, 300, 700));
    auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, InputEventKind::PointerDown);
    // y is flipped against the height: 720 - 50 = 670, and below 720 - 700 = 20.
    EXPECT_EQ(events[0].position, Vec2(100, 670));
    EXPECT_EQ(events[1].kind, InputEventKind::PointerMove);
    EXPECT_EQ(events[1].position, Vec2(300, 20));
    EXPECT_EQ(events[2].kind, InputEventKind::PointerUp);
    EXPECT_EQ(events[2].position, Vec2(300, 20));
}

TEST_F(SdlInput, TouchIsThePointerAndItsMadeUpMouseEventsAndSecondFingersAreIgnored) {
    Push(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 320, 180, SDL_TOUCH_MOUSEID));  // SDL's copy of the touch
    Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));                    // a second finger
    Push(Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f));
    Push(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    Push(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    // Finger 7 is already up by now, so this event has to be dropped for its touch mouse id and
    // not because a finger is down.
    Push(Mouse(SDL_MOUSEBUTTONUP, 640, 360, SDL_TOUCH_MOUSEID));
    auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, InputEventKind::PointerDown);
    // A quarter of 1280 is 320; a quarter of 720 is 180 from the top, so 540 from the bottom.
    EXPECT_EQ(events[0].position, Vec2(320, 540));
    EXPECT_EQ(events[1].kind, InputEventKind::PointerMove);
    EXPECT_EQ(events[1].position, Vec2(640, 360));
    EXPECT_EQ(events[2].kind, InputEventKind::PointerUp);
}

TEST_F(SdlInput, KeysByNameAndFullScreenKeysKeptForTheWindow) {
    Push(Key(SDLK_n));
    Push(Key(SDLK_ESCAPE));
    Push(Key(SDLK_AC_BACK));
    Push(Key(SDLK_F11));
    Push(Key(SDLK_RETURN, KMOD_LALT));
    Push(Key(SDLK_RETURN));
    auto events = Events();
    std::vector<std::string> keys;
    for (const auto& e : events)
        if (e.kind == InputEventKind::Key)
            keys.push_back(e.key);
    // Six presses give four names: the Back key arrives as "escape" too, while F11 and Alt+Return
    // give no key event. Return without Alt still does.
    EXPECT_EQ(keys, (std::vector<std::string>{"n", "escape", "escape", "return"}));
}

TEST_F(SdlInput, MinimisingPausesAndRestoringResumesOnce) {
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    // Each message comes twice, and only the change of state may be reported: four window events
    // give one Pause and one Resume.
    Push(window(SDL_WINDOWEVENT_MINIMIZED));
    Push(window(SDL_WINDOWEVENT_MINIMIZED));
    Push(window(SDL_WINDOWEVENT_RESTORED));
    Push(window(SDL_WINDOWEVENT_RESTORED));
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, InputEventKind::Pause);
    EXPECT_EQ(events[1].kind, InputEventKind::Resume);
}

TEST_F(SdlInput, APushedClickReachesAButtonAndQuitEndsThePoll) {
    SceneObject& o = t.Make("Button");
    o.AddRect().sizeDelta = {200, 200};
    o.AddComponent<Image>();
    int clicks = 0;
    o.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    t.Frames(1);
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 640, 360));
    ASSERT_TRUE(backend.PollInput());
    t.Frames(1);
    // The release is one pixel off the press but still on the button, so it counts as a click.
    // Press and release are polled in separate frames.
    Push(Mouse(SDL_MOUSEBUTTONUP, 641, 361));
    ASSERT_TRUE(backend.PollInput());
    t.Frames(1);
    EXPECT_EQ(clicks, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(backend.PollInput());
}

// The page shrinking right after a click (a phone turned, a browser window resized) with both
// polled in one frame: the click is placed on the screen it was made on, and the new size comes
// with the next frame, before the input that followed it.
TEST_F(SdlInput, AResizePolledAfterAClickWaitsForTheNextFrame) {
    SceneObject& o = t.Make("Button");
    o.SetLocalPosition({500, 300, 0});
    o.AddRect().sizeDelta = {200, 200};
    o.AddComponent<Image>();
    int clicks = 0;
    o.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    t.Frames(1);
    const Vec3 at = t.world.GetCamera().WorldToScreen({500, 300, 0});
    // WorldToScreen counts y up and SDL counts it down, hence the flip before the events are
    // pushed.
    const int x = static_cast<int>(at.x), y = 720 - static_cast<int>(at.y);
    Push(Mouse(SDL_MOUSEMOTION, x, y));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, x, y));
    Push(Mouse(SDL_MOUSEBUTTONUP, x, y));
    // The resize lands in SDL's queue behind the click and ahead of the last motion, and the test
    // depends on that order.
    SDL_SetWindowSize(backend.Window(), 960, 600);
    Push(Mouse(SDL_MOUSEMOTION, 10, 10));
    ASSERT_TRUE(backend.PollInput());
    EXPECT_EQ(t.world.GetScreen().width, 1280);
    t.Frames(1);
    EXPECT_EQ(clicks, 1);
    auto next = Events();
    EXPECT_EQ(t.world.GetScreen().width, 960);
    EXPECT_EQ(t.world.GetScreen().height, 600);
    ASSERT_EQ(next.size(), 1u) << "the motion after the resize";
    // Measured on the new height: 600 - 10 = 590. Had the motion been taken with the old size, it
    // would read 710.
    EXPECT_EQ(next[0].position, Vec2(10, 590));
}

TEST(SdlEventTranslator, DenseScreensScaleWindowCoordinatesToPixels) {
    Input input;
    EventTranslator events(input);
    // The window is 640 x 360 in SDL's coordinates and twice that in pixels. A press at (100, 60)
    // becomes (200, 120) from the top, and 720 - 120 = 600 from the bottom.
    events.SetSizes(640, 360, 1280, 720);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 60;
    events.Translate(e);
    auto sampled = input.Sample();
    ASSERT_EQ(sampled.size(), 1u);
    EXPECT_EQ(sampled[0].position, Vec2(200, 600));
}

}  // namespace
