// The stumbles of a child that once left the Quenby stage unable to go on, each played on the
// real stage by pointer alone: the whole treatment's script up to the moment, the stumble, then
// on to where the treatment must still go, with the stage invariants checked every frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StagePlay.h"
#include "platform/core/Contacts.h"
#include "quenby/stage/MainStageManager.h"
#include "stage/ItemDrag.h"

namespace {

using Testing::SplitAfter;
using Testing::StagePlay;

const std::string kTools = "Canvas/ItemsHolder/Tray/Tools/";
const std::string kGroup1 = "Canvas/PatientArea/Injuries/Groups/Group1/";
const std::string kGroup2 = "Canvas/PatientArea/Injuries/Groups/Group2/";
const std::string kPopups = "Canvas/Popups/";
const std::string kContinue = "tap Canvas/Popups/BadgesPopup/Frame/ContinueButton\n";
const std::string kOpenSettings = "tap Canvas/SettingsHolder/Settings/OpenButton\n";
const std::string kHome = "tap Canvas/SettingsHolder/Settings/Panel/HomeButton\n";

Quenby::MainStage::MainStageManager* Stage() {
    return Quenby::MainStage::MainStageManager::Instance.Get();
}

// The whole treatment up to and including the line with `marker`.
std::string Until(const std::string& marker, int occurrence = 1) {
    return SplitAfter(Testing::QuenbyWholeTreatmentLines(), marker, occurrence).first;
}

// The lines from the first with `from` up to (not including) the first with `to` after it.
std::string Between(const std::string& from, const std::string& to) {
    std::string out;
    bool in = false;
    for (const std::string& line : Testing::QuenbyWholeTreatmentLines()) {
        if (!in && line.find(from) != std::string::npos)
            in = true;
        else if (in && line.find(to) != std::string::npos)
            break;
        if (in)
            out += line + "\n";
    }
    return out;
}

// Records the phase and the open popup when the run ends.
struct Outcome {
    int phase = -1;
    std::string open;  // the open popup's path, empty when none
};
void RecordAtTheEnd(StagePlay& play, Outcome& out) {
    play.Call([&out](Platform::World&, double) {
        if (auto* stage = Stage()) {
            out.phase = stage->CurrentPhase();
            Platform::PanelGroup* open = stage->CurrentlyOpenPopup();
            out.open = open ? open->Object().Path() : "";
        }
        return false;
    });
}

void ExpectClean(const StagePlay& play) {
    EXPECT_EQ(play.status, 0);
    EXPECT_TRUE(play.invariants.Failures().empty()) << play.Problems();
    EXPECT_TRUE(play.warnings.empty()) << play.Problems();
    EXPECT_TRUE(play.scriptFailure.empty()) << play.scriptFailure;
}

// The done magnifying glass, dragged onto an eye as phase 1 ends (the clock has just unlocked the
// tray, the plaster's badge is half a second away), opens nothing: the badge shows on top,
// continue closes it, and phase 2 begins with no popup left.
TEST(QuenbyStumbleTest, TheDoneGlassOnAnEyeAsThePhaseEndsOpensNothing) {
    StagePlay play;
    play.Script(Until("Plasters/Plaster1") + "wait 4.95\ndrag " + kTools + "MagnifyingGlass to " +
                kGroup2 + "EyeLeft over 0.2 hold 0.1\nwait 3\n" + kContinue + "wait 1");
    Outcome out;
    RecordAtTheEnd(play, out);
    play.Run();
    ExpectClean(play);
    EXPECT_EQ(play.Toggles(kPopups + "BacteriaPopupLeft", true).size(), 1u);
    EXPECT_EQ(out.phase, 2);
    EXPECT_EQ(out.open, "");
}

// Within half a second of the second eye's popup closing itself the glass is finishing: a touch
// on an eye then opens nothing either.
TEST(QuenbyStumbleTest, TheGlassOnAnEyeAsTheSecondEyesPopupClosesOpensNothing) {
    StagePlay play;
    play.Script(Until("BacteriaPopupRight/Spots/SprinkleSpot1"));
    play.WaitFor([](Platform::World&) { return Stage() && !Stage()->CurrentlyOpenPopup(); });
    play.Script("drag " + kTools + "MagnifyingGlass to " + kGroup2 +
                "EyeLeft over 0.15 hold 0.05\nwait 1.5");
    Outcome out;
    RecordAtTheEnd(play, out);
    play.Run();
    ExpectClean(play);
    EXPECT_EQ(play.Toggles(kPopups + "BacteriaPopupLeft", true).size(), 1u);
    EXPECT_EQ(play.Toggles(kPopups + "BacteriaPopupRight", true).size(), 1u);
    EXPECT_EQ(out.open, "");
}

// The plaster touched again on its cut a moment after the pick (the cut is still in its list
// until it goes, 4.9 s later) opens no second picker: the cut goes, the phase ends with its
// badge and continue leads on.
TEST(QuenbyStumbleTest, ThePlasterOnItsCutRightAfterThePickOpensNoSecondPicker) {
    StagePlay play;
    play.Script(Until("Plasters/Plaster1") + "wait 0.3\ndrag " + kTools + "Plaster to " + kGroup2 +
                "Cut over 0.3 hold 0.1\nwait 8.5\n" + kContinue + "wait 1");
    Outcome out;
    RecordAtTheEnd(play, out);
    play.Run();
    ExpectClean(play);
    EXPECT_EQ(play.Toggles(kPopups + "PlasterPopup", true).size(), 1u);
    EXPECT_EQ(out.phase, 2);
    EXPECT_EQ(out.open, "");
}

// The X-ray, caught while it hands itself back after a solved puzzle and put on the head again,
// does not park: no second puzzle, one done mark, and continue leads to phase 3.
TEST(QuenbyStumbleTest, TheXRayPutBackOnTheHeadDuringItsHandBackDoesNotParkAgain) {
    StagePlay play;
    // Caught as it glides home, between its drop (0.7 s after the close) and its done mark.
    play.Script(Until("BonePuzzlePopup/Frame/CloseButton") + "wait 0.75\npress " + kTools +
                "XRay\nmove @640,120 0.12\nmove " + kGroup2 + "Head 0.12\nrelease\nwait 4.5\n" +
                kContinue + "wait 1");
    Outcome out;
    RecordAtTheEnd(play, out);
    play.Run();
    ExpectClean(play);
    EXPECT_EQ(play.Toggles(kPopups + "BonePuzzlePopup", true).size(), 1u);
    EXPECT_EQ(play.Events("anim", "object", "Canvas/ItemsHolder/Tray/DoneMarks/XRayDone").size(),
              1u);
    EXPECT_EQ(out.phase, 3);
    EXPECT_EQ(out.open, "");
}

// A tool held when the clock locks the tray is dropped and goes home; its release during the
// lock is not lost, so after the clock it does not follow a pointer with no button down, nor
// open an eye's popup it passes over.
TEST(QuenbyStumbleTest, AToolHeldWhenTheClockLocksTheTrayIsDroppedAndStaysDropped) {
    StagePlay play;
    // Phase 1 with the plaster before the glass: the glass is in play when the clock comes.
    play.Script(Until("ContinueButton") + "wait 2\n" +
                Between("Tools/Syringe", "Tools/MagnifyingGlass") +
                Between("Tools/Needle to", "wait 6") + "press " + kTools +
                "MagnifyingGlass\nmove @640,420 1.6\nrelease\nwait 3.6\nmove " + kGroup2 +
                "EyeLeft 0.6\nwait 0.5\nmove " + kGroup2 + "EyeRight 0.6\nwait 1");
    bool heldInTheLock = false;
    play.watch = [&](Platform::World& world, double) {
        auto* stage = Stage();
        Platform::SceneObject* glass = world.Find(kTools + "MagnifyingGlass");
        auto* drag =
            glass ? glass->GetComponent<Common::MainStage::Item::Base::ItemDrag>() : nullptr;
        Platform::SceneObject* clock = world.Find("Canvas/ClockTimer");
        if (stage && drag && clock && clock->ActiveSelf() && drag->isHoldingItem)
            heldInTheLock = true;
    };
    Outcome out;
    RecordAtTheEnd(play, out);
    play.Run();
    ExpectClean(play);
    EXPECT_FALSE(heldInTheLock) << "the lock drops the glass";
    EXPECT_TRUE(play.Toggles(kPopups + "BacteriaPopupLeft", true).empty());
    EXPECT_TRUE(play.Toggles(kPopups + "BacteriaPopupRight", true).empty());
    EXPECT_EQ(out.open, "");
}

// Home tapped twice and a tool pressed at once: the loading overlay takes every input from the
// first tap, so one advert is asked for, the curtain comes once, no tool is picked up, and the
// home menu follows.
TEST(QuenbyStumbleTest, HomeTappedTwiceThenAToolLeavesOnceAndPicksUpNothing) {
    StagePlay play;
    play.Script(Until("wait 2.5") + kOpenSettings + "wait 0.8\n" + kHome + kHome + "drag " +
                kTools + "EyeDrops to " + kGroup1 + "RedEyeLeft over 0.2 hold 0.3\nwait 3");
    double homeAt = -1;
    bool heldWhileLeaving = false;
    play.watch = [&](Platform::World& world, double time) {
        Platform::SceneObject* cover = world.Find("Canvas/LoadingHolder");
        auto* group = cover ? cover->GetComponent<Platform::PanelGroup>() : nullptr;
        if (homeAt < 0 && group && group->blocksInput)
            homeAt = time;
        if (homeAt < 0)
            return;
        world.ForEachObject([&](Platform::SceneObject& o) {
            if (auto* drag = o.GetComponent<Common::MainStage::Item::Base::ItemDrag>())
                heldWhileLeaving = heldWhileLeaving || drag->isHoldingItem;
            return true;
        });
    };
    play.Run();
    ExpectClean(play);
    ASSERT_GT(homeAt, 0);
    EXPECT_FALSE(heldWhileLeaving);
    size_t shows = 0;
    for (const auto* e : play.Events("ad", "kind", "interstitial"))
        shows += (*e)["op"] == "show" ? 1 : 0;
    EXPECT_LE(shows, 1u) << "one advert asked for";
    EXPECT_EQ(play.Events("anim", "state", "LoadingArriving").size(), 1u);
    EXPECT_EQ(play.Events("scene", "path", "Scenes/Quenby/MainMenu").size(), 1u);
}

// While a popup shows, nothing of the stage below it takes a press: with the badges popup open,
// neither the settings and home controls nor a tool react.
TEST(QuenbyStumbleTest, APopupCoversTheSettingsHomeAndTheTools) {
    StagePlay play;
    const std::string head =
        SplitAfter(Testing::QuenbyWholeTreatmentLines(), "TweezersWithCottonWool on").first;
    play.Script(head + "wait 2\n" + kOpenSettings + "wait 0.8\n" + kHome + "drag " + kTools +
                "EyeDrops to @640,360 over 0.3 hold 0.3\nwait 2.5");
    Outcome out;
    RecordAtTheEnd(play, out);
    play.Run();
    ExpectClean(play);
    EXPECT_TRUE(play.Events("anim", "state", "OpenSettings").empty());
    EXPECT_TRUE(play.Events("anim", "state", "LoadingArriving").empty());
    EXPECT_EQ(out.phase, 0);
    EXPECT_EQ(out.open, kPopups + "BadgesPopup");
}

// A closed popup keeps its contact areas off the screen: a tool rubbing the dirt on a 21:9 screen
// once touched the bone puzzle's places and the sight test's glasses, resting unseen at the
// centre, and the last contact begun stopped the rub.
TEST(QuenbyStumbleTest, ClosedPopupsKeepTheirContactAreasOffTheScreen) {
    StagePlay play;
    play.Script("wait 0.1");
    std::vector<std::string> onScreen;
    int popups = 0;
    play.Call([&](Platform::World& world, double) {
        const float halfWidth = 1400.0f * 21 / 9 / 2;  // the widest screen we lay out for
        const Platform::Rect screen{-halfWidth, -700, 2 * halfWidth, 1400};
        Platform::SceneObject* holder = world.Find("Canvas/Popups");
        if (!holder)
            return false;
        for (const auto& popup : holder->Children()) {
            ++popups;
            popup->ForEachInSubtree([&](Platform::SceneObject& o) {
                for (auto* area : o.GetComponents<Platform::ContactArea>())
                    if (area->Enabled() && area->WorldBox().Overlaps(screen))
                        onScreen.push_back(o.Path());
            });
        }
        return false;
    });
    play.Run();
    EXPECT_GE(popups, 10);
    EXPECT_TRUE(onScreen.empty()) << onScreen.size() << " areas, the first " << onScreen.front();
}

}  // namespace
