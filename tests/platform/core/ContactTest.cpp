/*
 * Checks how the world's contact step turns overlapping ContactArea boxes into begin, continue and
 * end callbacks. Objects are placed, one frame makes them live, and each later physics step
 * compares the boxes and calls the components on both objects of a pair. Toucher writes these
 * calls down, so a test moves or removes something, steps again and compares the log. The last
 * test counts contacts instead and compares the number with a plain test of every pair.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/core/Contacts.h"
#include "platform/core/Random.h"

using namespace Platform;
using Testing::TestWorld;

namespace {

// Keeps each callback with the other object's name in order of arrival, so comparing the log
// catches a missing, doubled or misplaced call.
class Toucher : public Component {
    CLINIC_COMPONENT(Toucher)
public:
    std::vector<std::string> log;

protected:
    void ContactBegins(SceneObject& o) override { log.push_back("begins " + o.Name()); }
    void ContactContinues(SceneObject& o) override { log.push_back("continues " + o.Name()); }
    void ContactEnds(SceneObject& o) override { log.push_back("ends " + o.Name()); }
};

struct ContactFixture {
    // Declared first because the members below are initialised from it, in the order they stand
    // here.
    TestWorld t;
    SceneObject& tool = t.Make("tool");
    SceneObject& injury = t.Make("injury");
    Toucher& toolLog = tool.AddComponent<Toucher>();
    Toucher& injuryLog = injury.AddComponent<Toucher>();
    ContactArea& toolArea = tool.AddComponent<ContactArea>();
    ContactArea& injuryArea = injury.AddComponent<ContactArea>();
    ContactFixture() {
        // Moved before the first frame, so the pair is already apart when it becomes live; that
        // frame lasts 1/60 s, too short for a 0.02 s physics step.
        injury.SetLocalPosition({500, 0, 0});
        t.Frames(1);
    }
    // Runs one physics step and so one round of contacts: the 1/60 s left from the first frame
    // grows to 0.0367 s, which holds 0.02 s once and leaves 1/60 s again.
    void Step() { t.world.Step(0.02); }
};

TEST(ContactTest, BeginsContinuesEndsAsAreasMove) {
    ContactFixture f;
    f.Step();
    EXPECT_TRUE(f.toolLog.log.empty());
    f.tool.SetLocalPosition({450, 0, 0});  // boxes 100 wide: overlapping
    f.Step();
    f.Step();
    f.tool.SetLocalPosition({0, 0, 0});
    f.Step();
    EXPECT_EQ(f.toolLog.log,
              (std::vector<std::string>{"begins injury", "continues injury", "ends injury"}));
    EXPECT_EQ(f.injuryLog.log,
              (std::vector<std::string>{"begins tool", "continues tool", "ends tool"}));
}

// A tool that leaves one object as it reaches another, in one step, hears the end first, however
// the two areas were made: a handler that stops at an end and starts at a begin is left on the
// object it now lies on.
TEST(ContactTest, AStepsEndsComeBeforeItsBegins) {
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "the object reached made first" : "the object left made first");
        TestWorld t;
        SceneObject& tool = t.Make("tool");
        Toucher& log = tool.AddComponent<Toucher>();
        SceneObject& first = t.Make(nearFirst ? "reached" : "left");
        SceneObject& second = t.Make(nearFirst ? "left" : "reached");
        // The object named left starts at 0 under the tool and the one named reached at 500 in
        // both runs; only the order of creation differs.
        first.SetLocalPosition({nearFirst ? 500.0f : 0.0f, 0, 0});
        second.SetLocalPosition({nearFirst ? 0.0f : 500.0f, 0, 0});
        tool.AddComponent<ContactArea>();
        first.AddComponent<ContactArea>();
        second.AddComponent<ContactArea>();
        t.Frames(1);
        t.world.Step(0.02);
        // Drops the begin of the pair that overlapped from the start.
        log.log.clear();
        tool.SetLocalPosition({500, 0, 0});
        t.world.Step(0.02);
        EXPECT_EQ(log.log, (std::vector<std::string>{"ends left", "begins reached"}));
    }
}

TEST(ContactTest, EndsWhenAnAreaIsDisabledDeactivatedOrDestroyed) {
    struct Case {
        const char* name;
        void (*cut)(ContactFixture&);
    };
    const Case cases[] = {
        {"area disabled", [](ContactFixture& f) { f.injuryArea.SetEnabled(false); }},
        {"object deactivated", [](ContactFixture& f) { f.injury.SetActive(false); }},
        {"object destroyed", [](ContactFixture& f) { f.t.world.Destroy(f.injury); }},
    };
    for (const Case& c : cases) {
        ContactFixture f;
        f.tool.SetLocalPosition({500, 0, 0});
        f.Step();
        c.cut(f);
        // Two frames make 1/30 s, enough for at least one physics step, so an end that waits for
        // that step is seen too, and a repeated one would show.
        f.t.Frames(2);
        EXPECT_EQ(f.toolLog.log, (std::vector<std::string>{"begins injury", "ends injury"}))
            << c.name;
    }
}

TEST(ContactTest, ScaleAndOffsetShapeTheBoxAndPairsComeInCreationOrder) {
    TestWorld t;
    SceneObject& centre = t.Make("centre");
    Toucher& log = centre.AddComponent<Toucher>();
    centre.AddComponent<ContactArea>();
    // All three share one place, so creation order alone separates them. They overlap each other
    // as well, but only the centre carries a Toucher.
    for (const char* name : {"first", "second", "third"}) {
        SceneObject& o = t.Make(name);
        o.SetLocalPosition({300, 0, 0});
        ContactArea& a = o.AddComponent<ContactArea>();
        a.offset = {-100, 0};           // box centre at 200
        o.SetLocalScale({1.1f, 1, 1});  // reaches 200 - 55 = 145... not yet 50
    }
    t.Frames(1);
    t.world.Step(0.02);
    EXPECT_TRUE(log.log.empty());
    for (auto& root : t.scene->Roots())
        if (root->Name() != "centre")
            root->SetLocalScale({3, 1, 1});  // 300 - 300 = 0, width 300
    t.world.Step(0.02);
    EXPECT_EQ(log.log, (std::vector<std::string>{"begins first", "begins second", "begins third"}));
}

}  // namespace

namespace {

// The broadphase finds exactly the overlapping pairs a test of every pair finds, for boxes of
// mixed sizes (a few big enough to skip the grid) spread over and beyond the screen.
TEST(ContactTest, BroadphaseAgreesWithTestingEveryPair) {
    TestWorld t;
    Random random(7);
    std::vector<ContactArea*> areas;
    for (int i = 0; i < 300; ++i) {
        SceneObject& o = t.Make("a" + std::to_string(i));
        o.SetLocalPosition({static_cast<float>(random.Range(-3000, 3000)),
                            static_cast<float>(random.Range(-2000, 2000)), 0});
        ContactArea& a = o.AddComponent<ContactArea>();
        // About one box in thirty is made 40 times wider, which is at least 400 units.
        int big = random.Range(0, 30) == 0 ? 40 : 1;
        a.size = {static_cast<float>(random.Range(10, 200) * big),
                  static_cast<float>(random.Range(10, 200))};
        areas.push_back(&a);
    }
    t.Frames(1);
    t.world.Contacts().Step();
    size_t expected = 0;
    // Starting j after i counts each pair once and never pairs an area with itself.
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j) {
            Rect a = areas[i]->WorldBox(), b = areas[j]->WorldBox();
            if (a.Overlaps(b))
                ++expected;
        }
    // Without enough overlaps equal counts would prove little, since zero matches zero.
    EXPECT_GT(expected, 10u);
    EXPECT_EQ(t.world.Contacts().ContactCount(), expected);
}

}  // namespace
