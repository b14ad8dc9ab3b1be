/*
 * Checks that the manager shows one injury group at a time, with a gap between hiding the old
 * group and showing the next. InjuryScene builds a root with the manager and, under a holder,
 * groups that start hidden. Tests call the Activate methods in order and step frames to measure
 * the gap. Layouts with too few groups or no holder must warn once and keep working.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "platform/core/Log.h"
#include "quenby/stage/InjuriesManager.h"

using namespace Platform;
using Quenby::InjuriesManager;
using Testing::TestWorld;

namespace {

// The delay converted from seconds to frames at 60 a second, to compare with FramesUntilShown().
constexpr double kRevealFrames = InjuriesManager::RevealDelay * 60;

struct InjuryScene {
    TestWorld t;
    InjuriesManager* manager;
    std::vector<SceneObject*> groups;

    // Without a holder the group count has no effect and `groups` stays empty.
    explicit InjuryScene(int groupCount = 3, bool withHolder = true) {
        SceneObject& root = t.Make("Injuries");
        manager = &root.AddComponent<InjuriesManager>();
        if (withHolder) {
            SceneObject& holder = t.Make("Groups", &root);
            for (int i = 0; i < groupCount; ++i) {
                groups.push_back(&t.Make("Group" + std::to_string(i), &holder));
                // Hidden from the start, so a group seen active was shown by the manager.
                groups.back()->SetActive(false);
            }
        }
        t.Frames(1);
    }
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (SceneObject* g : groups)
            shown.push_back(g->ActiveSelf());
        return shown;
    }
    // Steps the world until the group is active and returns the number of frames, at least 1 even
    // for a group already shown. It gives up after 300 frames, or 5 s, with -1.
    int FramesUntilShown(size_t group) {
        for (int frames = 1; frames <= 300; ++frames) {
            t.Frames(1);
            if (groups[group]->ActiveSelf())
                return frames;
        }
        return -1;
    }
};

TEST(InjuriesManagerTest, FirstGroupShowsAtOnceAndStaysOnRepeat) {
    InjuryScene s;
    s.manager->ActivateFirstInjuryGroup();
    EXPECT_EQ(s.Shown(), (std::vector<bool>{true, false, false}));
    s.manager->ActivateFirstInjuryGroup();
    // Time for a reveal wrongly scheduled by the repeated call to show up.
    s.t.Seconds(3);
    EXPECT_EQ(s.Shown(), (std::vector<bool>{true, false, false}));
}

TEST(InjuriesManagerTest, EachSwitchHidesTheOldGroupAtOnceAndShowsTheNextAfterTheGap) {
    InjuryScene s;
    s.manager->ActivateFirstInjuryGroup();

    s.manager->ActivateSecondInjuryGroup();
    EXPECT_EQ(s.Shown(), (std::vector<bool>{false, false, false})) << "no injury during the gap";
    // One frame of tolerance covers rounding of the delay to whole frames.
    EXPECT_NEAR(s.FramesUntilShown(1), kRevealFrames, 1);
    EXPECT_EQ(s.Shown(), (std::vector<bool>{false, true, false}));

    s.manager->ActivateThirdInjuryGroup();
    EXPECT_EQ(s.Shown(), (std::vector<bool>{false, false, false}));
    EXPECT_NEAR(s.FramesUntilShown(2), kRevealFrames, 1);
    EXPECT_EQ(s.Shown(), (std::vector<bool>{false, false, true}));
}

TEST(InjuriesManagerTest, MissingGroupsWarnOnceAndTheOthersStillWork) {
    struct Case {
        int groups;
        bool holder;
    };
    // One group, an empty holder and no holder at all.
    for (Case c : {Case{1, true}, Case{0, true}, Case{0, false}}) {
        SCOPED_TRACE(std::to_string(c.groups) + (c.holder ? " groups" : " groups, no holder"));
        // Created anew for each case and before the scene, so the count starts at zero and
        // includes warnings from startup.
        LogCapture logs;
        InjuryScene s(c.groups, c.holder);
        s.manager->ActivateFirstInjuryGroup();
        s.manager->ActivateSecondInjuryGroup();
        s.manager->ActivateThirdInjuryGroup();
        // Lets delayed reveals come due, including those for groups that do not exist; the three
        // calls together may warn just once.
        s.t.Seconds(2);
        EXPECT_EQ(logs.Count("three injury groups"), 1u);
        if (c.groups == 1) {
            // Switching to a missing second group still hides the first.
            EXPECT_FALSE(s.groups[0]->ActiveSelf()) << "hidden by the second";
        }

        std::vector<std::string> problems;
        s.manager->CheckLayout(problems);
        // The layout check gives a single problem however many groups are absent.
        EXPECT_EQ(problems.size(), 1u);
    }
}

}  // namespace
