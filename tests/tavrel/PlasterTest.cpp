/*
 * Follows a cut from the creme to the plaster, through the picker, to its removal from the hand.
 * The fixture puts one cut on the creme's list and one on the plaster's, so a test can begin at
 * either stage. Dropping the plaster on a creamed cut opens the picker and records that cut as
 * waiting; Pick() then stands in for the user's choice and starts the timed routine. The plaster
 * counts as finished once its own list is empty and no cut is left with the creme.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TavrelTools.h"
#include "tavrel/Creme.h"
#include "tavrel/Plaster.h"

using namespace Platform;
using Testing::TavrelInjury;
using Testing::TavrelTools;

namespace {

using Events = std::vector<std::string>;

struct PlasterScene : TavrelTools {
    TavrelInjury waiting, creamed;
    Tavrel::Items::Creme* creme = nullptr;
    Tavrel::Items::Plaster* plaster = nullptr;
    std::shared_ptr<Picture> picked = std::make_shared<Picture>();

    // The two tools refer to each other. The creme is made first, so its link to the plaster is
    // set afterwards, but still before Ready() runs their set-up. The closing Events() drops what
    // building the scene put in the trace.
    PlasterScene() {
        waiting = Layered("Waiting", {-700, 250}, {"CutActive"});
        creamed = Layered("Creamed", {-350, 0}, {"CutActive"});
        creme = &MakeTool<Tavrel::Items::Creme>("Creme", {-900, -100}, [&](auto& c) {
            c.injuriesToMaintain.push_back(waiting.object);
        });
        plaster = &MakeTool<Tavrel::Items::Plaster>("Plaster", {-700, -500}, [&](auto& p) {
            p.cremeItem = &creme->Object();
            p.plasterSelectPopupDialog = Group(picker);
            p.injuriesToMaintain.push_back(creamed.object);
        });
        creme->plasterItem = &plaster->Object();
        Ready();
        Events();
    }
    // What the picker does with an unlocked plaster: it closes itself and has the plaster apply
    // the picture, as a routine it runs.
    void Pick() {
        stage->ClosePopup(Group(picker));
        stage->StartRoutine(plaster->ApplyPickedPlaster(picked), plaster);
    }
    void PlasterOnto(const TavrelInjury& cut) {
        Press(*plaster);
        DragOnto(*cut.object);
        Release();
    }
};

TEST(TavrelPlasterTest, ACutThatWaitsForTheCremeMakesItBlinkAndOpensNoPicker) {
    LogCapture logs;
    PlasterScene s;
    auto& creme = TavrelTools::PictureController(*s.creme);
    s.Press(*s.plaster);
    s.DragOnto(*s.waiting.object);
    EXPECT_TRUE(creme.IsInState("ItemBlinking", 0));
    // Carrying the plaster off the cut and over to the creme ends the blinking.
    s.DragOnto(s.creme->Object());
    EXPECT_TRUE(creme.IsInState("Idle", 0));
    s.Release();
    EXPECT_FALSE(TavrelTools::IsOpen(s.picker));
    EXPECT_EQ(TavrelTools::Problems(logs), "");
}

TEST(TavrelPlasterTest,
     TheChosenPlasterShowsAtOnceTheClockRunsASecondLaterAndTheCutGoesAtFourPointNine) {
    LogCapture logs;
    PlasterScene s;
    // A cut left with the creme would keep the plaster from finishing, and this test expects it to
    // finish after one cut.
    s.creme->injuriesToMaintain.clear();
    // Gliding over the cut opens nothing.
    s.Place(*s.plaster, *s.creamed.object);
    s.t.Frames(5);
    EXPECT_FALSE(TavrelTools::IsOpen(s.picker));
    s.PlaceAway(*s.plaster);
    s.t.Seconds(1);

    s.PlasterOnto(s.creamed);
    EXPECT_TRUE(TavrelTools::IsOpen(s.picker));
    EXPECT_EQ(s.plaster->CutAwaitingPlaster(), s.creamed.object);
    s.Events();
    s.Pick();
    // Later checks are measured from this moment, so the frames spent on the second touch do not
    // shift them.
    const double chosen = s.t.world.Time();
    EXPECT_EQ(s.creamed.plaster->picture, s.picked);
    EXPECT_EQ(s.Events({"anim:CutActive"}), (Events{"anim:CutActive"}));
    s.t.Seconds(0.95);
    EXPECT_FALSE(s.clock->ActiveSelf());
    s.t.Seconds(0.1);
    EXPECT_TRUE(s.clock->ActiveSelf());

    // Touched again while the plaster sets: no second picker.
    s.t.Seconds(1);
    s.PlasterOnto(s.creamed);
    EXPECT_FALSE(TavrelTools::IsOpen(s.picker));

    // At 4.85 s after the choice the cut is still on the list; at 4.95 s it is off, its pictures
    // are gone and its particles show. The operation is counted by 5.55 s, and the cut itself has
    // left the hand two seconds later.
    s.t.Seconds(chosen + 4.85 - s.t.world.Time());
    EXPECT_TRUE(s.plaster->IsInjuryToMaintain(*s.creamed.object));
    s.t.Seconds(0.1);
    EXPECT_FALSE(s.plaster->IsInjuryToMaintain(*s.creamed.object));
    EXPECT_TRUE(s.creamed.particles->Object().ActiveSelf());
    EXPECT_EQ(s.creamed.object->FindChild("Pictures"), nullptr);
    s.t.Seconds(0.6);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_TRUE(s.plaster->ItemFinished());
    s.t.Seconds(2);
    EXPECT_EQ(s.t.world.Find("Canvas/Hand/Creamed"), nullptr);
    EXPECT_EQ(TavrelTools::Problems(logs), "");
}

TEST(TavrelPlasterTest, ThePlasterCountsOnceWhenTheSecondCutIsCreamedAfterTheFirstWasPlastered) {
    LogCapture logs;
    PlasterScene s;
    s.PlasterOnto(s.creamed);
    s.Pick();
    // Well past the 4.9 s the plaster takes, so the count of 0 is due to the waiting cut and not
    // to time.
    s.t.Seconds(6);
    EXPECT_EQ(s.Operations(), 0) << "a cut still waits for the creme";
    EXPECT_FALSE(s.plaster->ItemFinished());

    // The creme treats the other cut and hands it on.
    s.creme->healingTime = 0.3f;
    s.Place(*s.creme, *s.waiting.object);
    // Enough for the 0.3 s of healing and the handover to the plaster's list; the creme's own
    // count is checked a second later.
    s.t.Seconds(0.5);
    ASSERT_TRUE(s.plaster->IsInjuryToMaintain(*s.waiting.object));
    s.t.Seconds(1);
    ASSERT_EQ(s.Operations(), 1) << "the creme";
    // Takes the creme off the cut before the plaster is brought there.
    s.PlaceAway(*s.creme);
    s.PlasterOnto(s.waiting);
    s.Pick();
    s.t.Seconds(6);
    EXPECT_EQ(s.Operations(), 2);
    EXPECT_TRUE(s.plaster->ItemFinished());
    s.t.Seconds(6);
    EXPECT_EQ(s.Operations(), 2);
    EXPECT_EQ(TavrelTools::Problems(logs), "");
}

TEST(TavrelPlasterTest, APickWithNoCutWaitingChangesNothing) {
    LogCapture logs;
    PlasterScene s;
    s.Pick();
    // A started routine would have removed the cut by 4.9 s, so finding it still listed after 6 s
    // shows that the pick ended at the warning.
    s.t.Seconds(6);
    EXPECT_TRUE(s.plaster->IsInjuryToMaintain(*s.creamed.object));
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "no cut waits"));
}

}  // namespace
