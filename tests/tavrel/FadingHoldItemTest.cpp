/*
 * Covers the tools that heal an injury by being held on it while its picture fades: creme, rasp,
 * laser and sprinkle. A test builds its tools with an injury list, places one on an injury or
 * moves it away, and reads the picture's alpha, the list and the recorded events. An injury leaves
 * the tool's list when it is healed. What follows depends on the tool: the creme hands it to the
 * plaster and the sprinkle to the bandage, while the rasp's callus disappears.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TavrelTools.h"
#include "platform/core/Log.h"
#include "tavrel/Bandage.h"
#include "tavrel/Creme.h"
#include "tavrel/Laser.h"
#include "tavrel/Plaster.h"
#include "tavrel/Rasp.h"
#include "tavrel/Sprinkle.h"

using namespace Platform;
using Tavrel::Items::FadingHoldItem;
using Testing::TavrelInjury;
using Testing::TavrelTools;

namespace {

using Events = std::vector<std::string>;

// Seconds of contact until the injury leaves the creme's list, counted in frames.
double SecondsUntilHealed(TavrelTools& s, const FadingHoldItem& tool, const SceneObject& injury,
                          double limit) {
    double seconds = 0;
    // The limit ends the loop if the injury stays on the list. The result is then about the limit,
    // which is far enough from the expected time to fail the check.
    while (tool.IsInjuryToMaintain(injury) && seconds < limit) {
        s.t.Frames(1);
        seconds += 1.0 / 60;
    }
    return seconds;
}

TEST(TavrelFadingTest, TheCremeFadesLinearlyKeepsTheAlphaBetweenHoldsAndHandsTheCutOn) {
    LogCapture logs;
    TavrelTools s;
    TavrelInjury cut = s.Layered("Cut", {-300, 0}, {"CutActive"});
    // Made before the creme, whose setup needs the plaster's object.
    auto& plaster = s.MakeTool<Tavrel::Items::Plaster>(
        "Plaster", {-700, -300}, [&](auto& p) { p.plasterSelectPopupDialog = s.Group(s.picker); });
    auto& creme = s.MakeTool<Tavrel::Items::Creme>("Creme", {-700, -500}, [&](auto& c) {
        c.healingTime = 2;
        c.plasterItem = &plaster.Object();
        c.injuriesToMaintain.push_back(cut.object);
    });
    s.Ready();
    s.Events();

    s.Place(creme, *cut.object);
    s.t.Seconds(1);
    // The filters match by prefix: anim:Creme lets through both CremeActive and CremeIdle. The
    // expected list is also in order, so the sound has to start before the animation.
    EXPECT_EQ(s.Events({"anim:Creme", "loop:", "stop"}),
              (Events{"loop:CremeSound", "anim:CremeActive"}));
    // Linear: one second of two takes half the alpha.
    EXPECT_NEAR(cut.picture->color.a, 0.5f, 0.03f);
    // Half a second away from the cut must neither fade the picture further nor restore it.
    s.PlaceAway(creme);
    s.t.Seconds(0.5);
    EXPECT_EQ(s.Events({"anim:Creme", "stop"}), (Events{"anim:CremeIdle", "stop"}));
    EXPECT_NEAR(cut.picture->color.a, 0.5f, 0.03f);

    // Healing comes at 0.73 of the healing time, here 0.73 * 2 = 1.46 s. The first hold used 1 s,
    // which leaves 0.46 s. Had the fade started again, it would take the full 1.46 s.
    s.Place(creme, *cut.object);
    // About 0.46 s more; each hold spends its first physics step arriving.
    EXPECT_NEAR(SecondsUntilHealed(s, creme, *cut.object, 2), 0.46, 0.08);
    EXPECT_TRUE(cut.particles->Object().ActiveSelf());
    // The creamed cut stays, faded, for the plaster.
    ASSERT_TRUE(plaster.IsInjuryToMaintain(*cut.object));
    // Leaves time for a delayed removal to show. The cut must stay alive because the plaster now
    // lists it.
    s.t.Seconds(2);
    EXPECT_FALSE(cut.object->IsDestroying());
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_TRUE(creme.ItemFinished());
    EXPECT_TRUE(s.DragOf(creme).Enabled());

    // A finished creme can still be picked up, and its hint shows the check.
    s.Events();
    // Moved off the cut and left for a while, so that the press below begins a new pick-up.
    s.PlaceAway(creme);
    s.t.Seconds(1.5);
    s.Press(creme);
    EXPECT_TRUE(s.tutorial->ActiveSelf());
    EXPECT_EQ(s.hint->picture, creme.tutorialImage);
    EXPECT_EQ(s.Events({"anim:Check"}), (Events{"anim:CheckIconVisible"}));
    s.Release();
    EXPECT_FALSE(s.tutorial->ActiveSelf());
    EXPECT_EQ(TavrelTools::Problems(logs), "");
}

// With a linear fade, a picture that starts at alpha 1 is at about 0.27 when it heals. For this
// rasp that is 0.73 * 1.5 = 1.095 s, and the tolerance of 0.05 s is three frames.
TEST(TavrelFadingTest, AFullPictureHealsAfterSeventyThreeHundredthsOfTheHealingTime) {
    LogCapture logs;
    TavrelTools s;
    TavrelInjury callus = s.Flat("Callus", {-300, 0});
    auto& rasp = s.MakeTool<Tavrel::Items::Rasp>("Rasp", {-700, -500}, [&](auto& r) {
        r.healingTime = 1.5f;
        r.injuriesToMaintain.push_back(callus.object);
    });
    s.Ready();
    s.Place(rasp, *callus.object);
    EXPECT_NEAR(SecondsUntilHealed(s, rasp, *callus.object, 3), 0.73 * 1.5, 0.05);
    EXPECT_TRUE(callus.particles->Object().ActiveSelf());
    // The callus is handed to no other tool, so its object is gone from the scene about a second
    // after healing, unlike the creamed cut above.
    s.t.Seconds(1.1);
    EXPECT_EQ(s.t.world.Find("Canvas/Hand/Callus"), nullptr);
    EXPECT_EQ(s.Operations(), 1);
}

// Which end of a contact stops each tool's treatment, and what it plays at each end.
TEST(TavrelFadingTest, EachToolStartsAndStopsItsOwnEffects) {
    struct Case {
        const char* tool;
        Events begins, ends;
        bool leavingOtherStops;  // leaving an object outside the list ends the treatment
    };
    // The order inside begins and ends is checked too: the creme starts its sound before its
    // animation, the sprinkle the other way round. The laser has a single sound and no animation
    // on contact.
    const Case cases[] = {
        {"Creme", {"loop:CremeSound", "anim:CremeActive"}, {"anim:CremeIdle", "stop"}, true},
        {"Rasp", {"loop:RaspSound", "anim:RaspActive"}, {"anim:Idle", "stop"}, true},
        {"Laser", {"once:LaserSound"}, {"stop"}, true},
        {"Sprinkle", {"anim:SprinklerActive", "loop:SpraySound"}, {"anim:Idle", "stop"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        LogCapture logs;
        TavrelTools s;
        TavrelInjury bite = std::string(c.tool) == "Creme" || std::string(c.tool) == "Sprinkle"
                                ? s.Layered("Injury", {-300, 0}, {})
                                : s.Flat("Injury", {-300, 0});
        // Lies at the same spot as the injury but is not on the tool's list, so the tool touches
        // both at once.
        TavrelInjury other = s.Flat("Other", {-300, 0});
        FadingHoldItem* tool = nullptr;
        auto configure = [&](FadingHoldItem& t) {
            // Healing would take about 7.3 s, so the injury cannot heal during the few frames of
            // this test and end the contact by itself.
            t.healingTime = 10;
            t.injuriesToMaintain.push_back(bite.object);
        };
        const std::string name = c.tool;
        if (name == "Creme")
            tool = &s.MakeTool<Tavrel::Items::Creme>(name, {-700, -500}, configure);
        else if (name == "Rasp")
            tool = &s.MakeTool<Tavrel::Items::Rasp>(name, {-700, -500}, configure);
        else if (name == "Laser")
            tool = &s.MakeTool<Tavrel::Items::Laser>(name, {-700, -500}, configure);
        else
            tool = &s.MakeTool<Tavrel::Items::Sprinkle>(name, {-700, -500}, configure);
        s.Ready();
        // Holds the prefixes of all four tools, so an effect that belongs to another tool fails
        // the comparison too.
        const Events watched{"anim:Creme", "anim:Rasp", "anim:Idle", "anim:Sprinkler",
                             "loop:",      "once:",     "stop"};
        s.Events();
        s.Place(*tool, *bite.object);
        s.t.Frames(3);
        EXPECT_EQ(s.Events(watched), c.begins);
        EXPECT_TRUE(tool->IsHoldOnInjury());
        // The other object leaves while the tool stays on its injury.
        other.object->SetActive(false);
        // Switching the other object off ends its contact while the injury is still touched.
        // Creme, rasp and laser stop treating at that; the sprinkle carries on and records
        // nothing.
        s.t.Frames(3);
        EXPECT_EQ(tool->IsHoldOnInjury(), !c.leavingOtherStops);
        EXPECT_EQ(s.Events(watched), c.leavingOtherStops ? c.ends : Events{});
        s.PlaceAway(*tool);
        s.t.Frames(3);
        EXPECT_FALSE(tool->IsHoldOnInjury());
        // The other three tools already gave their end events in the check above, so this read is
        // for the sprinkle, which stops when it leaves its own injury.
        if (!c.leavingOtherStops) {
            EXPECT_EQ(s.Events(watched), c.ends);
        }
    }
}

TEST(TavrelFadingTest, TheLaserPlaysItsStatesWithTheHintAndTheSprinkleHandsTheBiteToTheBandage) {
    LogCapture logs;
    TavrelTools s;
    TavrelInjury bite = s.Layered("Bite", {-300, 0}, {"BandagePlaceActive"});
    TavrelInjury hole = s.Flat("Hole", {300, 0});
    auto& laser = s.MakeTool<Tavrel::Items::Laser>(
        "Laser", {-700, -500}, [&](auto& l) { l.injuriesToMaintain.push_back(hole.object); });
    // Starts with no injuries, so a bite found on its list later must have come from the sprinkle.
    auto& bandage = s.MakeTool<Tavrel::Items::Bandage>("Bandage", {-200, -500});
    auto& sprinkle = s.MakeTool<Tavrel::Items::Sprinkle>("Sprinkle", {0, -500}, [&](auto& p) {
        p.healingTime = 0.5f;
        p.bandageItem = &bandage.Object();
        p.injuriesToMaintain.push_back(bite.object);
    });
    s.Ready();
    s.Events();
    // The laser's animation follows the finger, not the injury: it turns active on the press
    // together with the hint, and inactive on the release, without touching the hole.
    s.Press(laser);
    EXPECT_TRUE(s.tutorial->ActiveSelf());
    EXPECT_EQ(s.Events({"anim:Laser", "anim:CheckIcon"}),
              (Events{"anim:CheckIconInvis", "anim:LaserActive"}));
    s.Release();
    EXPECT_FALSE(s.tutorial->ActiveSelf());
    EXPECT_EQ(s.Events({"anim:Laser"}), (Events{"anim:LaserUnactive"}));

    s.Place(sprinkle, *bite.object);
    // Covers the healing, which takes about 0.73 * 0.5 = 0.37 s.
    s.t.Seconds(0.5);
    EXPECT_FALSE(sprinkle.IsInjuryToMaintain(*bite.object));
    EXPECT_TRUE(bandage.IsInjuryToMaintain(*bite.object));
    // The bite has to outlive the sprinkle's treatment, because the bandage still has to dress it.
    EXPECT_FALSE(bite.object->IsDestroying());
    EXPECT_TRUE(bite.particles->Object().ActiveSelf());
}

}  // namespace
