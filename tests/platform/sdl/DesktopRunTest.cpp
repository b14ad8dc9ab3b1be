// The main loop frame by frame: what a run steps and when it is over, headless and in a window
// (SDL's dummy video driver), and the desktop's PlayFrames playing a run to its end.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SdlTestSupport.h"
#include "TestWorld.h"
#include "platform/sdl/DesktopBackend.h"
#include "platform/sdl/DesktopLoop.h"

using namespace Platform;

namespace {

// Gives each run a world and a backend of its own. The world is declared first because the backend
// is built on it, and so it is also destroyed last. Tests check ok before they run frames, as a
// constructor can't return Init's result.
struct Backend {
    Testing::TestWorld t;
    DesktopBackend backend{t.world};
    explicit Backend(bool headless) {
        SdlTesting::UseDummyDrivers();
        DesktopOptions options;
        options.headless = headless;
        options.sound = false;
        options.width = 320;
        options.height = 180;
        ok = backend.Init(options);
    }
    // This initialiser runs before the constructor's body, so it doesn't overwrite the result of
    // Init.
    bool ok = false;
};

TEST(DesktopRun, StepsWholeFramesUntilTheTimeIsUpOrTheHookSaysStop) {
    struct Case {
        const char* name;
        bool headless;
        int stopBefore;  // the frame whose beforeFrame says stop; -1: none
        uint64_t frames;
    };
    const Case cases[] = {
        {"headless, half a second", true, -1, 30},
        {"window, fixed frames, half a second", false, -1, 30},
        {"headless, stopped by the hook", true, 12, 12},
        {"window, stopped by the hook", false, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Backend b(c.headless);
        ASSERT_TRUE(b.ok);
        std::vector<double> steps, took;
        int asked = 0;
        DesktopRunOptions options;
        options.seconds = 0.5;
        options.fixedFrames = true;
        options.beforeFrame = [&](World&, double dt) {
            // asked counts from 0, so a stopBefore of 12 lets calls 0 to 11 through and refuses
            // the thirteenth, which makes 12 frames; -1 never matches. The refused call returns
            // before steps is filled, so steps holds one entry per frame stepped.
            if (asked++ == c.stopBefore)
                return false;
            steps.push_back(dt);
            return true;
        };
        options.afterFrame = [&](double seconds) { took.push_back(seconds); };
        DesktopRun run(b.t.world, b.backend, options);
        while (run.Frame()) {
        }
        EXPECT_EQ(run.Frames(), c.frames);
        EXPECT_NEAR(b.t.world.Time(), c.frames / 60.0, 1e-9);
        ASSERT_EQ(steps.size(), c.frames);
        for (double dt : steps)
            EXPECT_DOUBLE_EQ(dt, DesktopRunOptions::kHeadlessFrame);
        ASSERT_EQ(took.size(), c.frames);
        EXPECT_GE(took.back(), 0);
        // Over is over: no more polling, hooks or steps.
        const int before = asked;
        EXPECT_FALSE(run.Frame());
        EXPECT_EQ(asked, before);
        EXPECT_EQ(run.Frames(), c.frames);
    }
}

TEST(DesktopRun, AWindowFollowsTheClockWithinLimitsAndEndsWhenClosed) {
    Backend b(false);
    ASSERT_TRUE(b.ok);
    std::vector<double> steps;
    DesktopRunOptions options;
    // Neither seconds nor fixedFrames is set and the hook always agrees, so it is RequestQuit that
    // ends this run.
    options.beforeFrame = [&](World&, double dt) {
        steps.push_back(dt);
        return true;
    };
    DesktopRun run(b.t.world, b.backend, options);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(run.Frame());
    SDL_Delay(150);  // a stall: the next step is cut to the longest frame
    ASSERT_TRUE(run.Frame());
    b.backend.RequestQuit();
    EXPECT_FALSE(run.Frame());
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_DOUBLE_EQ(steps[0], DesktopRunOptions::kHeadlessFrame);
    // Steps 1 to 4 depend on how fast the machine runs, so just their range is checked. Steps 0
    // and 5 have exact values: the fixed frame length at the start and the cap after the stall.
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_GE(steps[i], 0.001);
        EXPECT_LE(steps[i], DesktopRunOptions::kLongestFrame);
    }
    EXPECT_DOUBLE_EQ(steps[5], DesktopRunOptions::kLongestFrame);
    EXPECT_EQ(run.Frames(), 6u);
}

// Counts the app's pauses and resumes, and the frames its routine was resumed in.
class AwayWatcher : public Component {
    CLINIC_COMPONENT(AwayWatcher)
public:
    int paused = 0;
    int resumed = 0;
    int steps = 0;
    void ApplicationPaused(bool p) override { ++(p ? paused : resumed); }
    Routine Count() {
        for (;;) {
            ++steps;
            co_await NextFrame{};
        }
    }
};

// A watcher in the backend's world, its routine counting from now.
AwayWatcher& WatchAway(Backend& b) {
    auto& w = b.t.Make("Watcher").AddComponent<AwayWatcher>();
    w.StartRoutine(w.Count());
    return w;
}

TEST(DesktopRun, WhileTheAppIsAwayTheWorldStandsStill) {
    Backend b(false);
    ASSERT_TRUE(b.ok);
    AwayWatcher& w = WatchAway(b);
    int &paused = w.paused, &resumed = w.resumed, &routineSteps = w.steps;
    DesktopRunOptions options;
    options.fixedFrames = true;
    DesktopRun run(b.t.world, b.backend, options);
    auto push = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    ASSERT_TRUE(run.Frame());
    push(SDL_WINDOWEVENT_MINIMIZED);
    // The frame that delivers the pause steps; none after it, though the run goes on.
    ASSERT_TRUE(run.Frame());
    const double time = b.t.world.Time();
    const uint64_t frame = b.t.world.Frame();
    const int steps = routineSteps;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(run.Frame());
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(b.t.world.Time(), time);
    EXPECT_EQ(b.t.world.Frame(), frame);
    EXPECT_EQ(routineSteps, steps);
    push(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(run.Frame());
    EXPECT_EQ(resumed, 1);
    EXPECT_NEAR(b.t.world.Time(), time + DesktopRunOptions::kHeadlessFrame, 1e-9);
    EXPECT_EQ(routineSteps, steps + 1);
}

// Headless, a script pauses and resumes through the world's input: the world stands from the
// frame after the pause to the frame that delivers the resume, while the script (beforeFrame)
// is still called every frame, and the run's game time counts only the frames stepped.
TEST(DesktopRun, HeadlessTheWorldStandsFromAScriptedPauseToItsResume) {
    Backend b(true);
    ASSERT_TRUE(b.ok);
    AwayWatcher& w = WatchAway(b);
    int &paused = w.paused, &resumed = w.resumed, &routineSteps = w.steps;
    int calls = 0;
    DesktopRunOptions options;
    options.seconds = 0.5;
    options.beforeFrame = [&](World& world, double) {
        ++calls;
        if (calls == 3)
            world.GetInput().QueuePause();
        if (calls == 20)
            world.GetInput().QueueResume();
        return true;
    };
    DesktopRun run(b.t.world, b.backend, options);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run.Frame());
    EXPECT_EQ(paused, 1);
    const double time = b.t.world.Time();
    const int steps = routineSteps;
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(run.Frame());
    EXPECT_EQ(calls, 19);
    EXPECT_EQ(b.t.world.Time(), time);
    EXPECT_EQ(routineSteps, steps);
    ASSERT_TRUE(run.Frame());
    EXPECT_EQ(resumed, 1);
    EXPECT_NEAR(b.t.world.Time(), time + DesktopRunOptions::kHeadlessFrame, 1e-9);
    EXPECT_EQ(routineSteps, steps + 1);
    while (run.Frame()) {
    }
    EXPECT_EQ(run.Frames(), 30u) << "half a second of game time";
}

TEST(DesktopRun, PlayFramesPlaysToTheEndAndFreesTheRunBeforeItsEnd) {
    Backend b(true);
    ASSERT_TRUE(b.ok);
    auto hookState = std::make_shared<int>(0);
    std::weak_ptr<int> watch = hookState;
    DesktopRunOptions options;
    options.seconds = 0.25;
    // The hook holds the only strong reference to the counter, so watch expires when the hook is
    // destroyed. Copying options into the run below, instead of moving it, would leave a second
    // owner here and runFreed would stay false.
    options.afterFrame = [state = std::move(hookState)](double) { ++*state; };
    int endings = 0;
    int framesAtEnd = -1;
    bool runFreed = false;
    PlayFrames(std::make_unique<DesktopRun>(b.t.world, b.backend, std::move(options)), [&] {
        ++endings;
        framesAtEnd = static_cast<int>(b.t.world.Frame());
        runFreed = watch.expired();
    });
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(framesAtEnd, 15);
    EXPECT_TRUE(runFreed);
}

}  // namespace
