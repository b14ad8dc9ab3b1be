/*
 * Follows the plaster from an unsewn cut to a healed one, on a scene that also has the needle, the
 * picker and the advert offer. The cut has to be sewn first; only then does touching it open the
 * picker, where a free plaster is applied at once and a locked one leads to the offer. Popups lie
 * on top of each other, so the tests check both which one the stage calls current and which ones
 * are still open. Most tests begin with Sew and TouchCut, in that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/tools/SewingScene.h"

using namespace Platform;
using Testing::SewingScene;

namespace {

// The cut sewn, as the sewing popup leaves it.
void Sew(SewingScene& s) {
    // The popup is opened before the needle reports the cut as sewn, and the second at the end
    // lets the closing play out. InjurySewed is called directly, so no stitches need to be drawn.
    s.OpenSewing();
    s.needle->InjurySewed();
    s.stage->ClosePopup(nullptr);
    s.t.Seconds(1);
}

void TouchCut(SewingScene& s) {
    s.PlaceOn(*s.plaster, 0);
    // The contact is noticed as frames run, so a check made straight after placing the plaster
    // would come too early.
    s.t.Frames(3);
}

SceneObject* Lock(SewingScene& s, int plaster) {
    return s.plasters[plaster]->FindChild("LockImage");
}

TEST(PlasterTest, OnACutNotYetSewnTheNeedleBlinksUntilThePlasterLeavesIt) {
    LogCapture logs;
    SewingScene s;
    auto* needlePicture = s.Controller(s.needle->Object().Child(0));
    needlePicture->controller = Testing::MakeController({"ItemBlinking"});
    // The new controller holds only "ItemBlinking" beside the default state. The reset puts the
    // picture in "Idle", the state it must return to when the plaster leaves.
    needlePicture->ResetToDefault();
    TouchCut(s);
    EXPECT_EQ(needlePicture->CurrentStateName(), "ItemBlinking");
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr) << "no picker for an open cut";
    s.PlaceAway(*s.plaster);
    s.t.Frames(3);
    EXPECT_EQ(needlePicture->CurrentStateName(), "Idle");
    EXPECT_FALSE(s.plaster->AreAllInjuriesHealed()) << "the needle still has the cut";
}

TEST(PlasterTest, HoldingThePlasterLocksTheRestOfTheTrayButAPressOutOfPlayUnlocksNothing) {
    LogCapture logs;
    SewingScene s;
    auto& own = s.DragOf(*s.plaster);
    s.Press(*s.plaster);
    EXPECT_FALSE(s.settings->ActiveSelf());
    EXPECT_FALSE(s.tools[0]->Enabled());
    EXPECT_FALSE(s.tools[2]->Enabled());
    EXPECT_TRUE(own.Enabled());
    s.Release();
    EXPECT_TRUE(s.settings->ActiveSelf());
    EXPECT_TRUE(s.tools[0]->Enabled());

    // The stage's clock locks everything; pressing the plaster meanwhile takes nothing back.
    s.stage->PlayClockTimerAnimation();
    // Lets a frame pass so that the clock's lock is in force before the plaster is pressed.
    s.t.Frames(1);
    s.Press(*s.plaster);
    s.Release();
    EXPECT_FALSE(own.Enabled());
    EXPECT_FALSE(s.tools[0]->Enabled());
    EXPECT_FALSE(s.settings->ActiveSelf());
    // Long enough for the clock to finish, after which the stage itself gives the tools back.
    s.t.Seconds(4);
    EXPECT_TRUE(own.Enabled());
}

TEST(PlasterTest, APickedPlasterCoversTheSewnCutWhichGoes4Point9SecondsLater) {
    LogCapture logs;
    SewingScene s;
    Sew(s);
    TouchCut(s);
    ASSERT_EQ(s.stage->CurrentlyOpenPopup(), s.Group(s.pickerPopup));
    // Opening the picker also takes the plaster out of the player's hand.
    EXPECT_FALSE(s.DragOf(*s.plaster).isHoldingItem);
    // Closing the sewing popup has already played this sound, so only the increase counts.
    const size_t departs = s.Sounds("PopupDepart");
    s.Events();

    s.plasters[0]->GetComponent<Button>()->onClick.Invoke();
    EXPECT_FALSE(s.IsOpen(s.pickerPopup));
    EXPECT_EQ(s.Sounds("PopupDepart"), departs + 1) << "closed once";
    EXPECT_EQ(s.holder->Child(2)->GetComponent<Image>()->picture,
              s.plasters[0]->FindChild("Image")->GetComponent<Image>()->picture);
    EXPECT_EQ(s.Events({"anim:CutActive"}), std::vector<std::string>{"anim:CutActive"});
    const double picked = s.t.world.Time();

    s.FramesUntil([&] { return s.clock->ActiveSelf(); });
    // The clock appears 1 s after the pick and the cut leaves the list at 4.9 s, so 3.9 s lie
    // between. Time is only looked at after whole frames, hence the tolerance of one and a half
    // frames, 0.025 s.
    EXPECT_NEAR(s.t.world.Time() - picked, 1, 1.5 / 60);
    s.FramesUntil([&] { return !s.plaster->IsInjuryToMaintain(*s.cut); });
    EXPECT_NEAR(s.t.world.Time() - picked, 4.9, 1.5 / 60);
    EXPECT_EQ(s.Events({"once:SmallParticle"}), std::vector<std::string>{"once:SmallParticle"});
    s.t.Seconds(1);
    EXPECT_FALSE(s.t.world.Find("Canvas/Face/Injury0")) << "the cut has gone";
    EXPECT_EQ(s.Operations(), 2) << "the needle, then the plaster";
}

TEST(PlasterTest, ALockedPlasterOpensTheOfferOverThePickerAndAViewUnlocksItForGood) {
    LogCapture logs;
    SewingScene s;
    Sew(s);
    TouchCut(s);
    s.plasters[1]->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), s.Group(s.offer));
    EXPECT_TRUE(s.IsOpen(s.pickerPopup)) << "the picker stays open underneath";
    EXPECT_TRUE(s.plaster->IsInjuryToMaintain(*s.cut)) << "nothing applied";

    // A tap on Watch while the offer arrives (a quick second tap on the locked plaster, which it
    // covers) is no choice: nothing is asked for.
    s.t.Seconds(0.3);
    s.picker->WatchAdToUnlockPlaster();
    EXPECT_TRUE(s.IsOpen(s.offer));
    EXPECT_FALSE(s.IsOpen(s.noVideo));
    // With the 0.3 s before it this makes 0.5 s since the offer opened, and from then on the same
    // call counts as a choice.
    s.t.Seconds(0.2);

    // Watching: the offer closes and the video is asked for; with none to show, the notice opens.
    s.picker->WatchAdToUnlockPlaster();
    EXPECT_FALSE(s.IsOpen(s.offer));
    EXPECT_TRUE(s.IsOpen(s.noVideo));
    s.stage->ClosePopup(nullptr);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), s.Group(s.pickerPopup)) << "the picker is open again";
    EXPECT_TRUE(s.IsOpen(s.pickerPopup));

    // The reward, as the advert service hands it to the scene's picker: the lock goes and the
    // list is stored; the plaster is not applied.
    auto* picker = s.t.world.FindFirst<Common::MainStage::PlasterPicker>(true);
    ASSERT_EQ(picker, s.picker);
    picker->UnlockPickedPlaster();
    EXPECT_FALSE(Lock(s, 1)->ActiveSelf());
    EXPECT_EQ(*s.state->unlockedPlasterIndexes, std::vector<int>{1});
    EXPECT_TRUE(s.t.world.Prefs().HasKey("QuenbyUnlockedPlasterIndexes"));
    EXPECT_TRUE(s.plaster->IsInjuryToMaintain(*s.cut));
    // The unlock alone left the cut untouched, so the plaster has to be pressed again, and this
    // time it is applied without an offer.
    s.plasters[1]->GetComponent<Button>()->onClick.Invoke();
    EXPECT_FALSE(s.IsOpen(s.pickerPopup));
    EXPECT_EQ(s.holder->Child(2)->GetComponent<Image>()->picture,
              s.plasters[1]->FindChild("Image")->GetComponent<Image>()->picture);
}

TEST(PlasterTest, ThePickersCloseButtonClosesItAfterAnOfferWasOpenedOverIt) {
    LogCapture logs;
    SewingScene s;
    Sew(s);
    TouchCut(s);
    s.plasters[1]->GetComponent<Button>()->onClick.Invoke();
    // The offer lay over the picker, so this closes the offer alone and the picker becomes the
    // open popup again.
    s.stage->ClosePopup(nullptr);  // the offer's close button
    ASSERT_TRUE(s.IsOpen(s.pickerPopup));
    const size_t departs = s.Sounds("PopupDepart");
    s.picker->ClosePicker();
    EXPECT_FALSE(s.IsOpen(s.pickerPopup));
    // A closed picker that still blocked input would go on catching presses meant for the stage.
    EXPECT_FALSE(s.Group(s.pickerPopup)->blocksInput);
    s.picker->ClosePicker();
    EXPECT_EQ(s.Sounds("PopupDepart"), departs + 1) << "a closed picker stays as it is";
    EXPECT_TRUE(s.plaster->IsInjuryToMaintain(*s.cut));
}

TEST(PlasterTest, ThePickerShowsTheStoredUnlocks) {
    LogCapture logs;
    SewingScene s({1});
    EXPECT_FALSE(Lock(s, 1)->ActiveSelf());
    // Plaster 0 is not in the stored list, yet it shows no lock: it is free from the start.
    EXPECT_FALSE(Lock(s, 0)->ActiveSelf());
}

TEST(PlasterTest, AnUnlockWithNothingPickedUnlocksNothing) {
    LogCapture logs;
    SewingScene s;
    s.picker->UnlockPickedPlaster();
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "without a picked plaster"));
    EXPECT_TRUE(Lock(s, 1)->ActiveSelf());
    EXPECT_TRUE(s.state->unlockedPlasterIndexes->empty());
    // Not even an empty list may be stored, so the key must be absent and not just without
    // entries.
    EXPECT_FALSE(s.t.world.Prefs().HasKey("QuenbyUnlockedPlasterIndexes"));
}

}  // namespace
