#pragma once
// The eye-calibration popup: an aim sweeps left and right between two borders, and the player
// shoots (CheckForHit) when it covers a target. A shot freezes the aim while it is judged: a hit
// shows the target's marks and the aim moves on after 1 s, a miss after 0.3 s; shots meanwhile
// are ignored. When every horizontal target is hit, the field switches to the vertical targets
// and the aim sweeps up and down from the top border. The last vertical hit ends the game: the
// popup closes, the stage celebrates for 0.5 s and the calibrator is told.
//
// Each opening of the popup starts the sweep afresh from the left border (targets already hit
// stay hit); closing it stops the aim and cancels what was scheduled.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "stage/MiniGame.h"

namespace Quenby::Popups::MiniGames::EyeCalibration {

class EyeCalibrationManager : public Common::MainStage::MiniGame {
    CLINIC_COMPONENT(EyeCalibrationManager)
public:
    using ObjectRef = Platform::Ref<Platform::SceneObject>;

    // The aim; child 0 its look for the horizontal sweep, child 1 for the vertical one.
    ObjectRef aim;
    // Canvas units per physics step (0.02 s).
    float aimHorizontalSpeed = 0;
    float aimVerticalSpeed = 0;
    // A target closer to the aim than this (canvas units) is hit.
    float hitDistance = 0;
    // Targets not yet hit; the vertical ones start hidden, every target's marks too.
    std::vector<ObjectRef> targetsX;
    std::vector<ObjectRef> targetsY;
    ObjectRef borderTop, borderBot, borderLeft, borderRight;
    // The calibrator tool, told at the end.
    ObjectRef calibratorItem;

private:
    Platform::RoutineHandle _currentAimRoutine;
    Platform::Vec3 _speedVector{};
    Platform::Vec3 _directionVector{1, 0, 0};
    Platform::Vec3 _moveVector{};
    std::vector<ObjectRef> _donedTargets;
    bool _checking = false;

public:
    static constexpr double StartDelay = 1;
    static constexpr double HitPause = 1;
    static constexpr double MissPause = 0.3;
    static constexpr double SwitchDelay = 0.9;
    static constexpr double EndDelay = 1;
    static constexpr double CelebrationSeconds = 0.5;

    // The player's shot.
    void CheckForHit();
    // The aim moves again, in the current direction.
    void MoveAim();
    // Horizontal targets and their marks away, vertical ones shown, the aim on the top border.
    void SwitchAxis();
    void EndGame();
    void TargetHit(bool isX);
    void TargetMiss();
    // Turns the aim at the border it has reached in its current direction.
    void BorderCheck();
    void RedirectVector(Platform::Vec3 newDirection);

    bool Checking() const { return _checking; }
    bool AimMoving() const;
    // Which sweep the aim is on: the horizontal one until the switch.
    bool Vertical() const { return _directionVector.y != 0; }

    // Opening: speed and direction afresh, the aim on the left border, moving 1 s later.
    void PopupOpened() override;
    // Closing: nothing scheduled is left, the aim stops.
    void PopupClosed() override;

    void VisitFields(Platform::FieldVisitor& v) override;
    // "CheckForHit", "MoveAim", "SwitchAxis", "EndGame".
    void VisitOperations(Platform::OperationVisitor& v) override;
    // The aim and its two looks, the borders, the calibrator, at least one target.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void BeforeFirstFrame() override;

private:
    Platform::Routine AimRoutine();
    Platform::Routine MiniGameCompleted();
    // The first target of the list within reach of the aim, or the list's end.
    std::vector<ObjectRef>::iterator FirstInReach(std::vector<ObjectRef>& targets) const;
    void StopAim();
    std::string Where() const;
};

}  // namespace Quenby::Popups::MiniGames::EyeCalibration
