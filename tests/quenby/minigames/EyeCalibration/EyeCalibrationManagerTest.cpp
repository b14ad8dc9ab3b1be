/*
 * Checks the aiming game: the sweep of the aim, the judging of a shot, the switch from horizontal
 * to vertical targets and the ending. CalibrationScene lays out borders, targets and aim with
 * round numbers, so distances can be worked out by hand. ShootAt() places the aim and fires at
 * once, which makes a shot independent of the sweep. A miss holds the aim for 0.3 s and a hit for
 * 1 s, with shots ignored meanwhile, so the tests advance time between shots. When the vertical
 * targets are hit too, the popup closes, the stage celebrates and the calibrator is told.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/minigames/EyeCalibration/EyeCalibrationManager.h"
#include "quenby/tools/Calibrator.h"
#include "stage/ToolScene.h"

using namespace Platform;
using Quenby::MainStage::Item::Calibrator;
using Quenby::Popups::MiniGames::EyeCalibration::EyeCalibrationManager;

namespace {

// A field (popup-local, the popup open at the world origin) from x -400 to 400 and y -300 to 300,
// the aim 10 units a step; two horizontal targets (x -100 and 200, on the middle line) and one
// vertical one (y 100), each with one hit mark.
struct CalibrationScene : Testing::ToolScene {
    Calibrator* calibrator = nullptr;
    SceneObject* popup = nullptr;
    EyeCalibrationManager* game = nullptr;
    SceneObject* aim = nullptr;
    std::vector<SceneObject*> targets;

    CalibrationScene() {
        audio->miniGameCorrectSound = Clip("MiniGameCorrect");
        audio->miniGameWrongSound = Clip("MiniGameWrong");
        audio->bigParticleSound = Clip("BigParticle");
        calibrator = &MakeTool<Calibrator>(0, {0});
        popup = &Popup(*canvas, "EyeCalibration", {0, 1600});
        game = &popup->AddComponent<EyeCalibrationManager>();
        // Crossing the 800 units between the left and right borders takes 80 physics steps.
        game->aimHorizontalSpeed = 10;
        game->aimVerticalSpeed = 10;
        // A shot must be closer than this; a distance of exactly 30 is a miss.
        game->hitDistance = 30;
        aim = &t.Make("Aim", popup);
        // Child 0 is the horizontal aim and child 1 the vertical one; the switch of axis swaps
        // which of them is active, so their order matters.
        t.Make("Horizontal", aim);
        t.Make("Vertical", aim).SetActive(false);
        game->aim = aim;
        auto border = [&](const char* name, Vec3 at) {
            SceneObject& o = t.Make(name, popup);
            o.SetLocalPosition(at);
            return &o;
        };
        game->borderLeft = border("Left", {-400, 0, 0});
        game->borderRight = border("Right", {400, 0, 0});
        game->borderTop = border("Top", {0, 300, 0});
        game->borderBot = border("Bottom", {0, -300, 0});
        for (Vec3 at : {Vec3{-100, 0, 0}, Vec3{200, 0, 0}, Vec3{0, 100, 0}}) {
            SceneObject& target = t.Make("Target" + std::to_string(targets.size()), popup);
            target.SetLocalPosition(at);
            // The hit mark is child 0 of its target and starts hidden; Marked() reads it there.
            t.Make("Mark", &target).SetActive(false);
            targets.push_back(&target);
        }
        // Hidden until the horizontal targets are done, so its appearance shows the moment of the
        // switch.
        targets[2]->SetActive(false);
        game->targetsX = {targets[0], targets[1]};
        game->targetsY = {targets[2]};
        game->calibratorItem = &calibrator->Object();
        t.Frames(1);
    }
    void Open() {
        stage->OpenPopup(Group(popup));
        // Drops what the opening recorded, so tests see the events of their shots alone.
        Events();
    }
    // The aim put on `at` and the shot fired before it moves again.
    void ShootAt(Vec3 at) {
        // A world position, equal to the popup-local one while the popup is open at the origin. No
        // frame runs before the shot, so the aim cannot drift off.
        aim->SetPosition(at);
        game->CheckForHit();
    }
    bool Marked(size_t i) const { return targets[i]->Child(0)->ActiveSelf(); }
};

TEST(EyeCalibrationTest, TheAimWaitsOnTheLeftBorderThenSweepsBetweenTheBordersPerPhysicsStep) {
    LogCapture logs;
    CalibrationScene s;
    s.Open();
    EXPECT_EQ(s.aim->Position(), (Vec3{-400, 0, 0}));
    s.t.Seconds(0.95);
    EXPECT_EQ(s.aim->Position().x, -400) << "still for the first second";
    float lowest = 0, highest = 0;
    bool turned = false;
    // 300 frames are enough for the aim to reach the right border and come back, which `turned`
    // notices as a step to the left.
    for (int frame = 0; frame < 300; ++frame) {
        const float before = s.aim->Position().x;
        s.t.Frames(1);
        const float x = s.aim->Position().x;
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        turned = turned || x < before;
    }
    EXPECT_TRUE(turned);
    EXPECT_GE(highest, 400);
    // The aim may pass a border by at most one step of 10 before it turns, hence 410 and -410.
    EXPECT_LE(highest, 410);
    EXPECT_GE(lowest, -410);
    EXPECT_EQ(s.aim->Position().y, 0);

    // Closed: the aim stops where it is and nothing scheduled runs.
    s.stage->ClosePopup();
    const Vec3 stopped = s.aim->Position();
    // Longer than the 1 s pause of the opening, so a sweep still scheduled would have moved the
    // aim.
    s.t.Seconds(1.5);
    EXPECT_EQ(s.aim->Position(), stopped);
}

TEST(EyeCalibrationTest, AShotIsJudgedStrictlyByDistanceInListOrderAndShotsMeanwhileAreIgnored) {
    LogCapture logs;
    CalibrationScene s;
    s.Open();
    s.t.Seconds(1.05);  // the opening's pause is over
    // Exactly hitDistance away: a miss; shots during the 0.3 s pause are ignored.
    s.ShootAt({-70, 0, 0});
    s.game->CheckForHit();
    EXPECT_EQ(s.Events({"once:MiniGame"}), std::vector<std::string>{"once:MiniGameWrong"});
    EXPECT_FALSE(s.Marked(0));
    s.t.Seconds(0.35);
    EXPECT_FALSE(s.game->Checking());
    EXPECT_TRUE(s.game->AimMoving()) << "moving again after the miss";

    // The vertical target cannot be hit while horizontal ones are left.
    s.ShootAt({0, 100, 0});
    EXPECT_EQ(s.Events({"once:MiniGame"}), std::vector<std::string>{"once:MiniGameWrong"});
    EXPECT_FALSE(s.targets[2]->ActiveSelf());
    s.t.Seconds(0.35);

    // Both horizontal targets within reach: the first of the list is taken.
    s.targets[1]->SetPosition({-90, 0, 0});
    s.ShootAt({-95, 0, 0});
    EXPECT_TRUE(s.Marked(0));
    EXPECT_FALSE(s.Marked(1));
    EXPECT_EQ(s.Events({"once:MiniGame"}), std::vector<std::string>{"once:MiniGameCorrect"});
    // Past the 0.3 s of a miss but within the 1 s of a hit, so an ignored shot here tells the two
    // pauses apart.
    s.t.Seconds(0.5);
    s.game->CheckForHit();
    EXPECT_EQ(s.Events({"once:MiniGame"}), std::vector<std::string>{})
        << "the pause after a hit lasts 1 s";
}

TEST(EyeCalibrationTest, AllHorizontalHitsSwitchTheAxisAndTheLastVerticalHitEndsTheGame) {
    LogCapture logs;
    CalibrationScene s;
    auto& drag = s.DragOf(*s.calibrator);
    // Switched off by hand so that its being on again at the end proves the calibrator was
    // notified.
    drag.SetEnabled(false);  // parked, as the calibrator leaves itself
    s.Open();
    s.ShootAt({-100, 5, 0});
    // The pause of 1 s after the first hit must be over, or the second shot would be ignored.
    s.t.Seconds(1.1);
    // 10 from the target at x 200, a hit, and the last of the horizontal ones.
    s.ShootAt({210, 0, 0});
    const double lastX = s.t.world.Time();
    s.FramesUntil([&] { return s.targets[2]->ActiveSelf(); });
    EXPECT_NEAR(s.t.world.Time() - lastX, 0.9, 1.5 / 60);
    EXPECT_FALSE(s.targets[0]->ActiveSelf() || s.targets[1]->ActiveSelf());
    EXPECT_FALSE(s.targets[0]->Child(0)->ActiveSelf()) << "the marks go with them";
    EXPECT_FALSE(s.aim->Child(0)->ActiveSelf());
    EXPECT_TRUE(s.aim->Child(1)->ActiveSelf());
    // The vertical sweep starts on the top border, on the popup's middle line.
    EXPECT_EQ(s.aim->Position(), (Vec3{0, 300, 0}));
    EXPECT_TRUE(s.game->Vertical());
    s.t.Seconds(0.2);
    EXPECT_LT(s.aim->Position().y, 300) << "sweeping down";
    EXPECT_EQ(s.aim->Position().x, 0);

    s.Events();
    // 20 below the target at y 100, within the reach of 30.
    s.ShootAt({0, 80, 0});
    EXPECT_TRUE(s.Marked(2));
    EXPECT_EQ(s.Events({"once:MiniGame", "log:Game"}),
              (std::vector<std::string>{"log:Game Over!", "once:MiniGameCorrect"}));
    s.t.Seconds(1.05);
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
    EXPECT_TRUE(s.particles->IsPlaying());
    EXPECT_EQ(s.Events({"once:"}),
              (std::vector<std::string>{"once:PopupDepart", "once:BigParticle"}));
    EXPECT_FALSE(drag.Enabled());
    s.t.Seconds(0.55);
    EXPECT_FALSE(s.particles->IsEmitting());
    EXPECT_TRUE(drag.Enabled()) << "the calibrator was told";
    s.t.Seconds(0.6);
    // The stage's count comes last, after the close and the end of the particles.
    EXPECT_EQ(s.Operations(), 1);

    // With nothing left, a shot freezes the aim and changes nothing else.
    s.game->MoveAim();
    s.game->CheckForHit();
    EXPECT_FALSE(s.game->AimMoving());
    EXPECT_TRUE(s.Events({"once:"}).empty());
}

TEST(EyeCalibrationTest, BothTargetListsEmptyIsALayoutProblem) {
    LogCapture logs;
    CalibrationScene s;
    std::vector<std::string> problems;
    s.game->CheckLayout(problems);
    EXPECT_TRUE(problems.empty());
    s.game->targetsX.clear();
    s.game->targetsY.clear();
    // The same vector is used again; it was empty after the complete layout, so the one entry
    // comes from this call.
    s.game->CheckLayout(problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("both empty"), std::string::npos);
}

}  // namespace
