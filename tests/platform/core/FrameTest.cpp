/*
 * Pins down the order of work inside one frame and the counting of frames and time. A Probe writes
 * its callbacks and routine resumptions into the list gOrder points to, and the test steps the
 * world by hand and compares that list. The pointer must be set before a Probe comes alive and
 * stay set until its world is gone, because Note does not check for null.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/core/Contacts.h"

using namespace Platform;
using Testing::TestWorld;

namespace {

std::vector<std::string>* gOrder = nullptr;
void Note(const std::string& s) {
    gOrder->push_back(s);
}

class Probe : public Component {
    CLINIC_COMPONENT(Probe)
public:
    Routine EveryKind() {
        // Each wait names a different point of the frame, and the note after it shows where the
        // routine resumed.
        for (;;) {
            co_await NextPhysicsStep{};
            Note("routine:physics");
            co_await NextFrame{};
            Note("routine:frame");
            co_await EndOfFrame{};
            Note("routine:end");
        }
    }

protected:
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void BeforeFirstFrame() override { Note("first"); }
    void EachPhysicsStep() override { Note("physics"); }
    void EachFrame() override { Note("frame"); }
    void AfterAllUpdates() override { Note("late"); }
    void OnDestroyed() override { Note("destroyed"); }
    void ContactBegins(SceneObject&) override { Note("contact"); }
};

// The one written order of a frame, observed from inside.
TEST(FrameTest, OneFrameRunsItsStepsInOrder) {
    std::vector<std::string> order;
    gOrder = &order;
    {
        World world;
        world.Scenes().Add("Scenes/Order", [](Scene& s) {
            SceneObject& a = s.CreateObject("a");
            a.AddComponent<Probe>();
            a.AddComponent<ContactArea>();
            s.CreateObject("b").AddComponent<ContactArea>();
            return true;
        });
        world.LoadScene("Scenes/Order");
        world.Step(0.02);  // the load, then a frame with exactly one physics step
        EXPECT_EQ(order, (std::vector<std::string>{"created", "enabled", "first", "physics",
                                                   "contact", "frame", "late"}));
        Probe* p = world.FindFirst<Probe>();
        p->StartRoutine(p->EveryKind());
        p->Schedule("Scheduled", 0, [] { Note("scheduled"); });
        // 0.03 s lies between the next two steps, at 0.02 and 0.04, so the object lives through
        // the first and goes at the end of the second.
        world.Destroy(p->Object(), 0.03);
        order.clear();
        world.Step(0.02);
        world.Step(0.02);
        // The routine starts waiting for NextFrame within frame 2's physics step yet resumes only
        // in frame 3, which is why frame 3 has no routine:physics.
        EXPECT_EQ(order, (std::vector<std::string>{
                             "physics", "routine:physics", "frame", "scheduled", "late",  // frame 2
                             "physics", "frame", "routine:frame", "late", "routine:end",  // frame 3
                             "destroyed"}));
    }
    gOrder = nullptr;
}

TEST(FrameTest, GameTimeAndFramesAdvanceAtTheStart) {
    TestWorld t;
    t.Frames(3);
    EXPECT_EQ(t.world.Frame(), 3u);
    EXPECT_NEAR(t.world.Time(), 3.0 / 60, 1e-12);
    EXPECT_DOUBLE_EQ(t.world.DeltaTime(), 1.0 / 60);
}

}  // namespace
