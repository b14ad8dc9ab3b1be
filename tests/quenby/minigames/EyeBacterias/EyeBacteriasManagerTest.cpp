/*
 * Plays the popup's three operations (five bacteria to tap, two spots for the laser, one for the
 * sprinkler) and checks how they are counted and how the popup ends. BacteriaScene builds the
 * layout and moves tools by setting their position, after which the passing frames bring contact
 * and healing. A finished operation lowers the manager's count from 3, and at 0 the popup
 * celebrates, closes after 4.5 s and reports the eye to the glass. The stage's own operation count
 * is checked separately, since the tools must not add to it. The popup has to be open before taps
 * or tool moves are made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/minigames/EyeBacterias/Bacteria.h"
#include "quenby/minigames/EyeBacterias/EyeBacteriasManager.h"
#include "quenby/minigames/EyeBacterias/Laser.h"
#include "quenby/minigames/EyeBacterias/Sprinkle.h"
#include "quenby/tools/MagnifyingGlass.h"
#include "stage/ToolScene.h"

using namespace Platform;
using namespace Quenby::Popups::MiniGames::EyeBacterias;
using Items::Laser;
using Items::Sprinkle;
using Quenby::MainStage::Item::MagnifyingGlass;
using Testing::AddController;

namespace {

// One eye's popup with the layout the manager expects, opened by the glass (tray slot 0) on the
// first of the stage's two eyes. Spots: 0 and 1 for the laser, 2 for the sprinkler.
struct BacteriaScene : Testing::ToolScene {
    MagnifyingGlass* glass = nullptr;
    SceneObject* popup = nullptr;
    EyeBacteriasManager* manager = nullptr;
    std::vector<Bacteria*> bacteria;
    // Indexed as in the note above; the tools receive these same objects as their injuries, so the
    // indices decide which tool heals what.
    std::vector<SceneObject*> spots;
    Laser* laser = nullptr;
    Sprinkle* sprinkle = nullptr;
    // Mark 0 goes to the laser and mark 1 to the sprinkler; mark 2 is left to the manager for the
    // bacteria.
    std::vector<SceneObject*> marks;
    SceneObject* closeButton = nullptr;
    TextLabel* counter = nullptr;

    explicit BacteriaScene(bool withGlass = true) : ToolScene({{-200, 200}, {200, 200}}) {
        audio->boneMatchSound = Clip("BoneMatchedSound");
        audio->laserSound = Clip("LaserSound");
        audio->spraySound = Clip("SpraySound");
        audio->bigParticleSound = Clip("BigParticle");
        SceneObject& canvas = *t.world.Find("Canvas");
        popup = &Popup(canvas, "Bacteria", {0, 3000});
        t.Make("Frame", popup);
        SceneObject& germs = t.Make("Bacterias", popup);
        SceneObject& targets = t.Make("Spots", popup);
        SceneObject& toolRow = t.Make("Tools", popup);
        SceneObject& markRow = t.Make("DoneMarks", popup);
        closeButton = &t.Make("CloseButton", popup);
        closeButton->AddComponent<Button>();
        // The button's child 0, which the early-close test reads to see whether the button is
        // ready to be used.
        t.Make("Pulse", closeButton);
        counter = &t.Make("Counter", popup).AddComponent<TextLabel>();
        for (int i = 0; i < 5; ++i) {
            SceneObject& b = t.Make("Bacteria" + std::to_string(i), &germs);
            // The picture is child 0 and carries the explosion; the last test destroys it to get a
            // broken bacterium.
            AddController(t.Make("Picture", &b), {"ExplosionAnimation"});
            bacteria.push_back(&b.AddComponent<Bacteria>());
        }
        for (int i = 0; i < 3; ++i) {
            SceneObject& spot = t.Make("Spot" + std::to_string(i), &targets);
            // The spots stand at x -300, 0 and 300. With areas of 80 and tools of 60, a tool over
            // one spot cannot touch its neighbour.
            spot.SetLocalPosition({-300.0f + 300 * i, 0, 0});
            spot.AddComponent<ContactArea>().size = {80, 80};
            SceneObject& picture = t.Make("Picture", &spot);
            picture.AddComponent<Image>();
            // Child 0 of the picture, where the laser test looks for the burst of a cleared spot.
            t.Make("Burst", &picture).AddComponent<ParticleEffect>();
            // The two tools use different layouts: the sprinkler's indicator hangs under the
            // picture, the laser's beside it under the spot. The picture is child 0 of the spot in
            // both.
            if (i == 2)
                t.Make("Indicator", &picture).SetActive(false);
            else
                t.Make("Indicator", &spot).SetActive(false);
            spots.push_back(&spot);
        }
        for (int i = 0; i < 3; ++i) {
            SceneObject& mark = t.Make("Mark" + std::to_string(i), &markRow);
            mark.SetActive(false);
            AddController(mark, {"ItemDoneAnimation"});
            marks.push_back(&mark);
        }
        laser = &Tool<Laser>(toolRow, "Laser", {500, 200}, {"LaserActive", "LaserUnactive"});
        laser->injuriesToMaintain = {spots[0], spots[1]};
        laser->itemFinishedHealingMark = marks[0];
        sprinkle = &Tool<Sprinkle>(toolRow, "Sprinkle", {500, -200}, {"SprinklerActive"});
        sprinkle->injuriesToMaintain = {spots[2]};
        sprinkle->itemFinishedHealingMark = marks[1];
        // One second, so the times in the sprinkler test read directly as shares of the healing.
        sprinkle->healingTime = 1;
        manager = &popup->AddComponent<EyeBacteriasManager>();
        manager->itemDoneMarks = &markRow;
        manager->bacteriasLeftCounterText = counter;
        if (withGlass)
            glass = &MakeTool<MagnifyingGlass>(0, {0, 1}, [&](MagnifyingGlass& g) {
                g.leftEyeMiniGame = Group(popup);
                // The right eye needs a popup of its own; another one of the stage serves, and
                // these tests never heal that eye.
                g.rightEyeMiniGame = Group(colorNumbers);
            });
        // Lets the components start before a test touches them; layout warnings have been logged
        // by the time this returns.
        t.Frames(2);
    }
    // Makes a tool with its drag, its contact area, a picture with the given states and an effect,
    // and adds the tool component last, when the parts are in place. The caller fills in the
    // injuries and the mark.
    template <class T>
    T& Tool(SceneObject& row, const std::string& name, Vec2 at,
            const std::vector<std::string>& states) {
        SceneObject& o = t.Make(name, &row);
        o.SetLocalPosition({at.x, at.y, 0});
        o.AddComponent<Common::MainStage::Item::Base::ItemDrag>();
        o.AddComponent<ContactArea>().size = {60, 60};
        AddController(t.Make("Picture", &o), states);
        t.Make("Effect", &o).AddComponent<ParticleEffect>();
        return o.AddComponent<T>();
    }
    void Open() {
        stage->OpenPopup(Group(popup));
        t.Frames(1);
    }
    void Over(const Component& tool, const SceneObject& spot) {
        // World positions are used because spot and tool hang under different parents, so their
        // local coordinates do not compare.
        Vec3 p = spot.Position();
        tool.Object().SetPosition({p.x, p.y, 0});
    }
    void TapAll() {
        for (Bacteria* b : bacteria)
            b->OnPointerPressed({});
    }
    // Carries out the laser and sprinkler operations in full. The popup must be open, and the
    // bacteria are left alone, so the popup finishes here only if TapAll() came first.
    void ClearSpots() {
        for (SceneObject* spot : {spots[0], spots[1]}) {
            Over(*laser, *spot);
            FramesUntil([&] { return !laser->IsInjuryToMaintain(*spot); });
        }
        Over(*sprinkle, *spots[2]);
        FramesUntil([&] { return !sprinkle->IsInjuryToMaintain(*spots[2]); });
        // Both tools go back to where they were built, away from the spots, so no contact remains.
        laser->Object().SetLocalPosition({500, 200, 0});
        sprinkle->Object().SetLocalPosition({500, -200, 0});
        // Until the sprinkler's done mark, shown as it counts its operation.
        FramesUntil([&] { return marks[1]->ActiveSelf(); });
    }
};

TEST(EyeBacteriasTest, EachTapBurstsOneBacteriumAndTheLastOneIsAnOperation) {
    LogCapture logs;
    BacteriaScene s;
    s.Open();
    std::vector<std::string> shown;
    for (Bacteria* b : s.bacteria) {
        b->OnPointerPressed({});
        b->OnPointerPressed({});  // a second tap is ignored
        shown.push_back(s.counter->text);
    }
    // The text is stored after both taps on a bacterium, so a second tap that counted would make
    // the list skip numbers.
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
    EXPECT_EQ(s.Sounds("BoneMatchedSound"), 5u);
    EXPECT_EQ(s.Events({"anim:ExplosionAnimation"}).size(), 5u);
    EXPECT_TRUE(s.marks[2]->ActiveSelf());
    // Three operations at the start, one done by the last bacterium.
    EXPECT_EQ(s.manager->totalOperationsToComplete, 2);
}

TEST(EyeBacteriasTest, TheLaserShrinksASpotByAThirdASecondAndClearsItAtAThirdOfItsSize) {
    LogCapture logs;
    BacteriaScene s;
    s.Open();
    SceneObject& picture = *s.spots[0]->Child(0);
    s.Over(*s.laser, *s.spots[0]);
    s.t.Frames(1);
    // Taken one frame after the move, so the contact exists before the time is measured.
    const double start = s.t.world.Time();
    s.t.Seconds(0.9);
    // After 0.9 s the expected scale is 1 - 0.9 / 3 = 0.7.
    EXPECT_NEAR(picture.LocalScale().x, 1 - (s.t.world.Time() - start) / 3, 0.03);
    // One sound for the whole contact, not one for each step of shrinking.
    EXPECT_EQ(s.Sounds("LaserSound"), 1u);
    s.FramesUntil([&] { return !s.laser->IsInjuryToMaintain(*s.spots[0]); });
    // Going from full size to a third at a third a second takes 2 s by arithmetic; the spot is
    // expected to go at 2.1 s, within 0.05 s.
    EXPECT_NEAR(s.t.world.Time() - start, 2.1, 0.05);
    EXPECT_LE(picture.LocalScale().x, Laser::ClearedScale + 0.01);
    EXPECT_TRUE(picture.Child(0)->GetComponent<ParticleEffect>()->IsPlaying());

    // A spot already small enough goes at the first step over it.
    s.spots[1]->Child(0)->SetLocalScale({0.3f, 0.3f, 1});
    s.Over(*s.laser, *s.spots[1]);
    s.t.Frames(2);
    EXPECT_FALSE(s.laser->IsInjuryToMaintain(*s.spots[1]));
    // Time for the laser to show its mark and switch off its drag after the last of its two spots.
    s.t.Seconds(1);
    EXPECT_TRUE(s.marks[0]->ActiveSelf());
    EXPECT_FALSE(s.DragOf(*s.laser).Enabled());
    // Its operation is the popup's, never the stage's.
    EXPECT_EQ(s.manager->totalOperationsToComplete, 2);
    EXPECT_EQ(s.Operations(), 0);
}

TEST(EyeBacteriasTest, TheSprinklerKeepsItsProgressAndCountsForThePopupOnly) {
    LogCapture logs;
    BacteriaScene s;
    s.Open();
    s.Over(*s.sprinkle, *s.spots[2]);
    s.t.Seconds(0.6);
    s.sprinkle->Object().SetLocalPosition({500, -200, 0});
    s.t.Frames(3);
    // Progress survives the tool's leaving: about 0.6 was reached, and the bound of 0.4 leaves
    // room for the start of the contact.
    EXPECT_GT(s.sprinkle->RememberedProgress(*s.spots[2]), 0.4f);
    s.Over(*s.sprinkle, *s.spots[2]);
    // 0.55 s alone would not finish a heal of 1 s, so success here proves that the earlier
    // progress was resumed.
    s.t.Seconds(0.55);
    EXPECT_FALSE(s.sprinkle->IsInjuryToMaintain(*s.spots[2])) << "0.6 s + 0.55 s of a 1 s heal";
    s.t.Seconds(1);
    EXPECT_TRUE(s.marks[1]->ActiveSelf());
    EXPECT_EQ(s.manager->totalOperationsToComplete, 2);
    EXPECT_EQ(s.Operations(), 0);
}

TEST(EyeBacteriasTest, TheThirdOperationReportsTheEyeAndClosesThePopup4Point5SecondsLater) {
    LogCapture logs;
    BacteriaScene s;
    s.Open();
    s.TapAll();
    s.ClearSpots();
    ASSERT_EQ(s.manager->totalOperationsToComplete, 0);
    EXPECT_FALSE(s.closeButton->ActiveSelf()) << "hidden while the popup celebrates";
    EXPECT_TRUE(s.particles->IsPlaying());
    EXPECT_EQ(s.Sounds("BigParticle"), 1u);
    // ClearSpots() returns on the frame that shows the sprinkler's mark, which is also the third
    // operation, so both delays are measured from here with a tolerance of one and a half frames.
    const double third = s.t.world.Time();
    s.FramesUntil([&] { return s.closeButton->ActiveSelf(); });
    EXPECT_NEAR(s.t.world.Time() - third, 1.5, 1.5 / 60);
    s.FramesUntil([&] { return !s.IsOpen(s.popup); });
    EXPECT_NEAR(s.t.world.Time() - third, 4.5, 1.5 / 60);
    // The glass starts with two eyes to be done; one is left.
    EXPECT_EQ(s.glass->OperationsToBeDone(), 1);
}

TEST(EyeBacteriasTest, ClosingEarlyKeepsTheProgressAndReportsNothing) {
    LogCapture logs;
    BacteriaScene s;
    s.Open();
    s.bacteria[0]->OnPointerPressed({});
    s.closeButton->GetComponent<Button>()->onClick.Invoke();
    EXPECT_FALSE(s.IsOpen(s.popup));
    EXPECT_FALSE(s.closeButton->Child(0)->ActiveSelf());
    // Longer than the 4.5 s of a finished game, so a close or report scheduled by mistake would
    // have shown itself.
    s.t.Seconds(5);
    EXPECT_EQ(s.glass->OperationsToBeDone(), 2);
    s.Open();
    EXPECT_EQ(s.counter->text, "4");
    EXPECT_TRUE(s.closeButton->Child(0)->ActiveSelf()) << "ready again at the next opening";
}

TEST(EyeBacteriasTest, TheDelayedCloseLeavesAnotherPopupOpenAndStillReportsTheEye) {
    LogCapture logs;
    BacteriaScene s;
    s.Open();
    s.TapAll();
    s.ClearSpots();
    // The popup is finished but still has 2.5 s to go when another one replaces it. The 3 s below
    // pass the due time, when the close must spare the new popup.
    s.t.Seconds(2);
    s.stage->OpenPopup(s.Group(s.colorTest));
    s.t.Seconds(3);
    EXPECT_TRUE(s.IsOpen(s.colorTest));
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), s.Group(s.colorTest));
    EXPECT_EQ(s.glass->OperationsToBeDone(), 1);
}

TEST(EyeBacteriasTest, WithoutAGlassTheLayoutIsReportedAndThePopupStillCloses) {
    LogCapture logs;
    // The log capture is created before the scene, because the first warning comes while the scene
    // is being built.
    BacteriaScene s(false);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "the scene has no MagnifyingGlass"));
    s.Open();
    s.TapAll();
    s.ClearSpots();
    s.t.Seconds(5);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "the healed eye is not reported"));
    EXPECT_FALSE(s.IsOpen(s.popup));
}

TEST(EyeBacteriasTest, ABacteriumWithoutItsPictureIsReportedAndStillCounts) {
    LogCapture logs;
    BacteriaScene s;
    s.t.world.Destroy(*s.bacteria[4]->Object().Child(0));
    s.t.Frames(1);
    std::vector<std::string> problems;
    s.bacteria[4]->CheckLayout(problems);
    // The broken bacterium reports a single problem, and its tap must still lower the counter, or
    // the popup could never be finished.
    EXPECT_EQ(problems.size(), 1u);
    s.TapAll();
    EXPECT_EQ(s.counter->text, "0");
}

}  // namespace
