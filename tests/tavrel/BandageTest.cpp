/*
 * Plays the Tavrel bandage through simulated presses, drags and releases. The scene has three
 * bites: one still on the sprinkle's list and two already on the bandage's. The tests follow a
 * bite from contact, through the delay, to its counted operation, and check that a finished
 * bandage needs both tools' lists to be empty. Events() returns what happened since its last call,
 * so its calls also mark off the steps of a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TavrelTools.h"
#include "tavrel/Bandage.h"
#include "tavrel/Sprinkle.h"

using namespace Platform;
using Testing::TavrelInjury;
using Testing::TavrelTools;

namespace {

using Events = std::vector<std::string>;

struct BandageScene : TavrelTools {
    TavrelInjury unsprayed, first, second;
    Tavrel::Items::Sprinkle* sprinkle = nullptr;
    Tavrel::Items::Bandage* bandage = nullptr;

    // The order matters: the bites must exist before the tools list them, and the sprinkle before
    // the bandage refers to it. The last Events() drops what was recorded during the start.
    BandageScene() {
        unsprayed = Layered("Unsprayed", {-700, 250}, {"BandagePlaceActive"});
        first = Layered("First", {-350, 0}, {"BandagePlaceActive"});
        second = Layered("Second", {-350, -250}, {"BandagePlaceActive"});
        sprinkle = &MakeTool<Tavrel::Items::Sprinkle>("Sprinkle", {-900, -100}, [&](auto& p) {
            p.injuriesToMaintain.push_back(unsprayed.object);
        });
        bandage = &MakeTool<Tavrel::Items::Bandage>("Bandage", {-700, -500}, [&](auto& b) {
            b.sprinkleItem = &sprinkle->Object();
            // Sprayed already: the sprinkle handed them on.
            b.injuriesToMaintain = {first.object, second.object};
        });
        Ready();
        Events();
    }
};

TEST(TavrelBandageTest, ABiteNotYetSprayedMakesTheSprinkleBlinkAndCountsNothing) {
    LogCapture logs;
    BandageScene s;
    s.Press(*s.bandage);
    // This bite is on the sprinkle's list and not on the bandage's, so the bandage makes the
    // sprinkle blink instead of dressing it.
    s.DragOnto(*s.unsprayed.object);
    EXPECT_EQ(s.Events({"anim:ItemBlinking", "anim:Idle", "once:Bandage"}),
              (Events{"anim:ItemBlinking"}));
    s.DragOnto(s.sprinkle->Object());
    EXPECT_EQ(s.Events({"anim:ItemBlinking", "anim:Idle"}), (Events{"anim:Idle"}));
    s.Release();
    // Longer than the 5.9 s delay, so a bite counted by mistake would show up here.
    s.t.Seconds(7);
    EXPECT_EQ(s.Operations(), 0);
    EXPECT_EQ(TavrelTools::Problems(logs), "");
}

TEST(TavrelBandageTest, EachBandagedBiteCountsFivePointNineSecondsAfterItsContactAndOnlyOnce) {
    LogCapture logs;
    BandageScene s;
    s.Press(*s.bandage);
    // The contact time is the base for the waits below: each one runs to contact plus an offset,
    // however long the steps between took.
    const double contact =
        s.DragUntil(*s.first.object, [&] { return !s.DragOf(*s.bandage).isHoldingItem; });
    EXPECT_EQ(s.Events({"anim:BandagePlaceActive", "once:BandageSound"}),
              (Events{"anim:BandagePlaceActive", "once:BandageSound"}));
    // Released at the contact: the bandage flies back although the finger stays down.
    EXPECT_FALSE(s.DragOf(*s.bandage).isHoldingItem);
    s.Release();

    // Picked up again and put on the same bite while it sets: ignored.
    s.t.Seconds(1.5);
    EXPECT_TRUE(s.clock->ActiveSelf());
    s.Press(*s.bandage);
    s.DragOnto(*s.first.object);
    EXPECT_TRUE(s.Events({"once:BandageSound"}).empty());
    s.Release();

    // At 4.95 s the bite has lost its pictures but is still on the list.
    s.t.Seconds(contact + 4.95 - s.t.world.Time());
    EXPECT_EQ(s.first.object->ChildCount(), 1u) << "the bite's pictures are gone";
    EXPECT_TRUE(s.bandage->IsInjuryToMaintain(*s.first.object));
    // At 5.85 s the bite has left the list but is not counted yet. The next 0.1 s passes the 5.9 s
    // mark and brings the count to 1.
    s.t.Seconds(contact + 5.85 - s.t.world.Time());
    EXPECT_FALSE(s.bandage->IsInjuryToMaintain(*s.first.object));
    EXPECT_TRUE(s.first.particles->Object().ActiveSelf());
    EXPECT_EQ(s.Operations(), 0);
    s.t.Seconds(0.1);
    EXPECT_EQ(s.Operations(), 1);
    // One bite is left: no check yet.
    EXPECT_FALSE(s.bandage->ItemFinished());
    // Long enough for the second touch, made about 1.5 s after the first, to have counted too if
    // it had not been ignored.
    s.t.Seconds(8);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_EQ(TavrelTools::Problems(logs), "");
}

TEST(TavrelBandageTest,
     TheCheckShowsOnlyWhenTheSprinkleHasNoBiteLeftAndAGlidingBandageDressesNothing) {
    LogCapture logs;
    BandageScene s;
    // Without this the unsprayed bite would keep the bandage from being finished, as in the test
    // above.
    s.sprinkle->injuriesToMaintain.clear();
    // Not held: gliding over the second bite does nothing.
    s.Place(*s.bandage, *s.second.object);
    s.t.Frames(5);
    EXPECT_TRUE(s.Events({"once:BandageSound"}).empty());

    for (TavrelInjury* bite : {&s.first, &s.second}) {
        s.t.Seconds(1);
        s.Press(*s.bandage);
        s.DragOnto(*bite->object);
        s.Release();
        // Outlasts the 5.9 s delay, so one bite is counted before the next is started.
        s.t.Seconds(6);
    }
    EXPECT_EQ(s.Operations(), 2);
    EXPECT_TRUE(s.bandage->ItemFinished());
    EXPECT_EQ(TavrelTools::Problems(logs), "");
}

}  // namespace
