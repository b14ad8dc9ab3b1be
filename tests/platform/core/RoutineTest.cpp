/*
 * Runs coroutine routines and named delayed calls on components in a small test world, stepping it
 * frame by frame and checking what has run by then. Test components record their progress in
 * string logs or counters, so a missing, early or repeated resume shows up as a wrong entry or
 * count. The expected numbers rely on 60 frames to the second and on a routine's first stretch
 * running inside StartRoutine, before a further frame passes. Each test builds its own world, so
 * frame numbers start afresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/core/Log.h"

using namespace Platform;
using Testing::TestWorld;

namespace {

class Runner : public Component {
    CLINIC_COMPONENT(Runner)
public:
    std::vector<std::string> log;
    uint64_t Frame() const { return GetWorld().Frame(); }

    // Passes through four kinds of wait in turn. The frame number is read after each resume, so an
    // entry tells when the wait ended, not when it began.
    Routine Steps() {
        log.push_back("start@" + std::to_string(Frame()));
        co_await NextFrame{};
        log.push_back("next@" + std::to_string(Frame()));
        co_await WaitSeconds{0.5};
        log.push_back("half@" + std::to_string(Frame()));
        co_await EndOfFrame{};
        log.push_back("end@" + std::to_string(Frame()));
        co_await NextPhysicsStep{};
        log.push_back("physics@" + std::to_string(Frame()));
    }
    Routine Inner() {
        log.push_back("inner");
        co_await WaitSeconds{0.1};
        log.push_back("inner done");
    }
    Routine Outer() {
        co_await Inner();
        log.push_back("outer after inner");
    }
    // Counts before it waits, so the total is one for the start plus one for each frame that
    // resumed it. The counter belongs to the caller and must outlive the routine.
    Routine Forever(int* counter) {
        for (;;) {
            ++*counter;
            co_await NextFrame{};
        }
    }
};

// A routine frame that notes whether it was destroyed (so we know it was freed, not leaked).
struct Flag {
    bool* freed;
    ~Flag() { *freed = true; }
};
Routine Captures(bool* freed, int* steps) {
    // Lives in the coroutine's frame, and the endless loop never leaves its scope, so its
    // destructor runs only when the frame itself is destroyed.
    Flag f{freed};
    for (;;) {
        ++*steps;
        co_await NextFrame{};
    }
}

TEST(RoutineTest, FirstStepRunsAtOnceAndWaitsResumeOnTheRightFrame) {
    TestWorld t;
    Runner& r = t.Make("r").AddComponent<Runner>();
    t.Frames(1);  // frame 1
    r.StartRoutine(r.Steps());
    ASSERT_EQ(r.log, std::vector<std::string>{"start@1"});
    t.Frames(1);
    EXPECT_EQ(r.log.back(), "next@2");
    // Ends on frame 31, one short of the 30 frames that half a second takes, to catch a wait that
    // ends early.
    t.Frames(29);  // 0.5 s after frame 2 is frame 32
    EXPECT_EQ(r.log.back(), "next@2");
    t.Frames(1);
    EXPECT_EQ(r.log.back(), "end@32") << "the end-of-frame wait resumes in the same frame";
    EXPECT_EQ(r.log[2], "half@32");
    t.Frames(1);  // 2/60 s accumulated: the first physics step of the run happens here or later
    t.Frames(1);
    EXPECT_EQ(r.log.size(), 5u);
}

TEST(RoutineTest, NestedRoutinesContinueTheirParent) {
    TestWorld t;
    Runner& r = t.Make("r").AddComponent<Runner>();
    t.Frames(1);
    r.StartRoutine(r.Outer());
    EXPECT_EQ(r.log, std::vector<std::string>{"inner"});
    // Six frames cover the inner wait; the parent then goes on without a further start.
    t.Seconds(0.1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"inner", "inner done", "outer after inner"}));
}

TEST(RoutineTest, StoppedByHandleByStopAllByDeactivationAndByDestroy) {
    struct Case {
        const char* name;
        void (*stop)(TestWorld&, Runner&, RoutineHandle);
    };
    // The third case deactivates the parent rather than the runner's own object, so stopping must
    // reach down the hierarchy.
    const Case cases[] = {
        {"handle", [](TestWorld&, Runner& r, RoutineHandle h) { r.StopRoutine(h); }},
        {"stop all", [](TestWorld&, Runner& r, RoutineHandle) { r.StopAllRoutines(); }},
        {"parent deactivated",
         [](TestWorld&, Runner& r, RoutineHandle) { r.Object().Parent()->SetActive(false); }},
        {"destroyed", [](TestWorld& t, Runner& r, RoutineHandle) { t.world.Destroy(r.Object()); }},
    };
    for (const Case& c : cases) {
        TestWorld t;
        SceneObject& parent = t.Make("parent");
        Runner& r = parent.CreateChild("r").AddComponent<Runner>();
        t.Frames(1);
        bool freed = false;
        int steps = 0;
        RoutineHandle h = r.StartRoutine(Captures(&freed, &steps));
        t.Frames(2);
        // One step at the start and one in each of the two frames.
        EXPECT_EQ(steps, 3) << c.name;
        c.stop(t, r, h);
        EXPECT_TRUE(freed) << c.name << ": the routine's frame is freed at once";
        t.Frames(3);
        EXPECT_EQ(steps, 3) << c.name << ": never resumed again";
    }
}

TEST(RoutineTest, DisablingTheComponentKeepsItsRoutines) {
    TestWorld t;
    Runner& r = t.Make("r").AddComponent<Runner>();
    t.Frames(1);
    int n = 0;
    r.StartRoutine(r.Forever(&n));
    r.SetEnabled(false);
    t.Frames(2);
    // Unlike deactivating the object, disabling lets both frames resume it: 1 + 2.
    EXPECT_EQ(n, 3);
}

TEST(RoutineTest, ARoutineRunForAnotherComponentStopsWhenThatOneIsDestroyed) {
    TestWorld t;
    Runner& picker = t.Make("picker").AddComponent<Runner>();
    Runner& tool = t.Make("tool").AddComponent<Runner>();
    t.Frames(1);
    int n = 0;
    // The second argument ties the routine to the tool as well, though the picker that runs it
    // stays alive.
    picker.StartRoutine(tool.Forever(&n), &tool);
    t.world.Destroy(tool.Object());
    t.Frames(1);  // freed at the end of this frame
    int after = n;
    t.Frames(3);
    EXPECT_EQ(n, after);
}

TEST(RoutineTest, AnInactiveObjectStartsNoRoutine) {
    TestWorld t;
    SceneObject& o = t.Make("o");
    Runner& r = o.AddComponent<Runner>();
    t.Frames(1);
    o.SetActive(false);
    int n = 0;
    Platform::LogCapture log;
    EXPECT_FALSE(r.StartRoutine(r.Forever(&n)));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not started"));
    // Calling Forever only creates the coroutine; a refused start leaves its body unentered, so
    // not even the first count happens.
    EXPECT_EQ(n, 0);
}

class Caller : public Component {
    CLINIC_COMPONENT(Caller)
public:
    std::vector<std::string> calls;
};

TEST(ScheduleTest, CallsRunByNameAndCancel) {
    TestWorld t;
    SceneObject& o = t.Make("o");
    Caller& c = o.AddComponent<Caller>();
    t.Frames(1);
    c.Schedule("PrepareNextPhase", 0.5, [&] { c.calls.push_back("prepare"); });
    c.Schedule("Other", 0.2, [&] { c.calls.push_back("other"); });
    c.Schedule("Cancelled", 0.1, [&] { c.calls.push_back("cancelled"); });
    EXPECT_TRUE(c.IsScheduled("PrepareNextPhase"));
    c.CancelScheduled("Cancelled");
    o.SetActive(false);  // not cancelled by deactivation
    // 12 frames are 0.2 s: enough for "Other", and past the 0.1 s at which the cancelled call
    // would have run.
    t.Frames(12);
    EXPECT_EQ(c.calls, std::vector<std::string>{"other"});
    // 12 + 18 = 30 frames, the 0.5 s of the remaining call.
    t.Frames(18);
    EXPECT_EQ(c.calls, (std::vector<std::string>{"other", "prepare"}));
    c.Schedule("A", 1, [&] { c.calls.push_back("a"); });
    c.Schedule("B", 1, [&] { c.calls.push_back("b"); });
    c.CancelAllScheduled();
    t.Seconds(2);
    EXPECT_EQ(c.calls.size(), 2u);
}

}  // namespace
