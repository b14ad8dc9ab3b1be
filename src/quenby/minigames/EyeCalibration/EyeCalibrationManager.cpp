/*
 * Runs a shooting game on a moving aim: a routine shifts the aim once per physics step and turns
 * it at the borders, and a shot stops it and compares its position with one list of targets. A hit
 * target moves to the done list, and the vertical list is used only once the horizontal one is
 * empty. A scheduled MoveAim restarts the sweep after a hit or a miss and clears _checking, the
 * flag that blocks further shots. The last vertical hit schedules the end of the game instead.
 */
#include "quenby/minigames/EyeCalibration/EyeCalibrationManager.h"

#include <vector>

#include "audio/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/core/Particles.h"
#include "platform/core/World.h"
#include "quenby/tools/Calibrator.h"
#include "stage/TreatmentStage.h"

namespace Quenby::Popups::MiniGames::EyeCalibration {

using Platform::ChildOf;
using Platform::Routine;
using Platform::SceneObject;
using Platform::Vec3;

namespace {

constexpr Vec3 kRight{1, 0, 0}, kLeft{-1, 0, 0}, kUp{0, 1, 0}, kDown{0, -1, 0};

// With unit directions this picks axis and sign: (-1, 0, 0) times a speed of (4, 3, 0) gives the
// step (-4, 0, 0).
Vec3 TimesEach(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// Touches direct children only; the object's own active state stays as it is, so SwitchAxis hides
// the targets themselves in a separate call.
void SetChildrenActive(SceneObject& object, bool active) {
    for (size_t i = 0; i < object.ChildCount(); ++i)
        object.ChildOrNone(i)->SetActive(active);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening and closing

void EyeCalibrationManager::BeforeFirstFrame() {
    // The layout is checked before the unset targets are erased below, as they could not be
    // reported afterwards.
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& p : problems)
        Platform::Log::Warning(Where() + p);
    // An unset entry could never be hit and would keep its sweep from ever ending.
    for (auto* list : {&targetsX, &targetsY})
        std::erase_if(*list, [](const ObjectRef& target) { return !target; });
}

void EyeCalibrationManager::PopupOpened() {
    _speedVector = {aimHorizontalSpeed, aimVerticalSpeed, 0};
    _directionVector = kRight;
    if (SceneObject* a = aim.Get(); a && borderLeft)
        a->SetPosition(borderLeft->Position());
    Schedule("MoveAim", StartDelay, [this] { MoveAim(); });
}

// Both steps are needed: a MoveAim left in the schedule would start a new sweep after the aim had
// been stopped.
void EyeCalibrationManager::PopupClosed() {
    CancelAllScheduled();
    StopAim();
}

// ---------------------------------------------------------------------------------------------
// The aim

void EyeCalibrationManager::MoveAim() {
    _checking = false;
    // Recomputed here because PopupOpened and SwitchAxis change the direction without touching
    // _moveVector.
    _moveVector = TimesEach(_directionVector, _speedVector);
    // A routine still running would move the aim as well, and two of them would double its step.
    StopAim();
    _currentAimRoutine = StartRoutine(AimRoutine());
}

void EyeCalibrationManager::StopAim() {
    if (_currentAimRoutine)
        StopRoutine(_currentAimRoutine);
    _currentAimRoutine = {};
}

bool EyeCalibrationManager::AimMoving() const {
    return _currentAimRoutine && GetWorld().Routines().IsRunning(_currentAimRoutine);
}

Routine EyeCalibrationManager::AimRoutine() {
    // An aim that already stands at or past the border ahead turns before its first step.
    BorderCheck();
    for (;;) {
        co_await Platform::NextPhysicsStep{};
        if (SceneObject* a = aim.Get())
            a->SetPosition(a->Position() + _moveVector);
        BorderCheck();
    }
}

// Only the border ahead is tested, so an overshoot cannot flip the direction back and forth. With
// the right border at 10 and a step of 4, the aim goes from 8 to 12, turns left and is at 8 after
// the next step. The aim is not pulled back onto the border.
void EyeCalibrationManager::BorderCheck() {
    const SceneObject* a = aim.Get();
    if (!a)
        return;
    const Vec3 p = a->Position();
    if (_directionVector.y > 0) {
        if (borderTop && p.y >= borderTop->Position().y)
            RedirectVector(kDown);
    } else if (_directionVector.y < 0) {
        if (borderBot && p.y <= borderBot->Position().y)
            RedirectVector(kUp);
    } else if (_directionVector.x < 0) {
        if (borderLeft && p.x <= borderLeft->Position().x)
            RedirectVector(kRight);
    } else if (_directionVector.x > 0) {
        if (borderRight && p.x >= borderRight->Position().x)
            RedirectVector(kLeft);
    }
}

void EyeCalibrationManager::RedirectVector(Vec3 newDirection) {
    _directionVector = newDirection;
    _moveVector = TimesEach(newDirection, _speedVector);
}

// ---------------------------------------------------------------------------------------------
// Shots

std::vector<EyeCalibrationManager::ObjectRef>::iterator EyeCalibrationManager::FirstInReach(
    std::vector<ObjectRef>& targets) const {
    // The aim has to be set here; CheckForHit returns earlier when it is not. The list's order
    // decides between several targets in reach, not their distance, and a target exactly
    // hitDistance away is a miss.
    const Vec3 at = aim->Position();
    for (auto it = targets.begin(); it != targets.end(); ++it)
        if (*it && Platform::Distance((*it)->Position(), at) < hitDistance)
            return it;
    return targets.end();
}

void EyeCalibrationManager::CheckForHit() {
    if (_checking)
        return;  // the last shot is still being judged
    // Stays set until the next MoveAim, so after the last vertical hit, which schedules none,
    // later shots are ignored.
    _checking = true;
    StopAim();
    if (!aim)
        return;
    // A shot is judged against one list only: the vertical targets cannot be hit while a
    // horizontal one is left.
    std::vector<ObjectRef>* list = !targetsX.empty()   ? &targetsX
                                   : !targetsY.empty() ? &targetsY
                                                       : nullptr;
    if (!list)
        return;  // nothing left to hit: the aim stays frozen
    const bool isX = list == &targetsX;
    auto hit = FirstInReach(*list);
    if (hit == list->end()) {
        TargetMiss();
        return;
    }
    // Copied first, because erasing the entry makes the iterator invalid.
    ObjectRef target = *hit;
    SetChildrenActive(*target, true);
    _donedTargets.push_back(target);
    list->erase(hit);
    // Called after the erase, since TargetHit recognises the last target by its list being empty.
    TargetHit(isX);
}

void EyeCalibrationManager::TargetHit(bool isX) {
    if (isX && targetsX.empty()) {
        // SwitchDelay (0.9 s) is shorter than HitPause (1 s), so the axis has changed before
        // MoveAim computes its step. In the reverse order the sweep would start with the old
        // direction.
        Schedule("SwitchAxis", SwitchDelay, [this] { SwitchAxis(); });
        Schedule("MoveAim", HitPause, [this] { MoveAim(); });
    } else if (!isX && targetsY.empty()) {
        Platform::Log::Info("Game Over!");
        Schedule("EndGame", EndDelay, [this] { EndGame(); });
    } else {
        Schedule("MoveAim", HitPause, [this] { MoveAim(); });
    }
    AudioManager::PlayEffect("MiniGameCorrect");
}

// The lists and the direction stay unchanged: the aim goes on from where it was stopped.
void EyeCalibrationManager::TargetMiss() {
    AudioManager::PlayEffect("MiniGameWrong");
    Schedule("MoveAim", MissPause, [this] { MoveAim(); });
}

void EyeCalibrationManager::SwitchAxis() {
    // The marks are switched off as well as the target.
    for (const ObjectRef& done : _donedTargets)
        if (SceneObject* target = done.Get()) {
            SetChildrenActive(*target, false);
            target->SetActive(false);
        }
    _donedTargets.clear();
    for (const ObjectRef& target : targetsY)
        if (target)
            target->SetActive(true);
    if (SceneObject* a = aim.Get()) {
        if (SceneObject* horizontal = ChildOf(a, 0))
            horizontal->SetActive(false);
        if (SceneObject* vertical = ChildOf(a, 1))
            vertical->SetActive(true);
        if (borderTop)
            a->SetPosition(borderTop->Position());
    }
    // Only the direction is set; the step follows in MoveAim. Heading down, the aim is tested
    // against the bottom border alone, so standing on the top one does not turn it.
    _directionVector = kDown;
}

// ---------------------------------------------------------------------------------------------
// The end

void EyeCalibrationManager::EndGame() {
    StartRoutine(MiniGameCompleted());
}

Routine EyeCalibrationManager::MiniGameCompleted() {
    // The popup closes before the celebration starts, and the calibrator is told only after the
    // wait.
    CloseOwnPopup();
    Celebrate();
    co_await Platform::WaitSeconds{CelebrationSeconds};

    if (auto* stage = Stage())
        if (Platform::ParticleEffect* particles = stage->SuccessParticles())
            particles->Stop();
    auto* calibrator = calibratorItem
                           ? calibratorItem->GetComponent<Quenby::MainStage::Item::Calibrator>()
                           : nullptr;
    if (calibrator)
        calibrator->EyeVisionCalibrated();
    else
        Platform::Log::Warning(Where() + "no Calibrator to tell");
}

// ---------------------------------------------------------------------------------------------
// Scene interface

std::string EyeCalibrationManager::Where() const {
    return "EyeCalibrationManager on \"" + Object().Path() + "\": ";
}

// Describes the fields set in the scene; the sweep's state and the done list are left out.
void EyeCalibrationManager::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "aim", aim);
    Describe(v, "aimHorizontalSpeed", aimHorizontalSpeed);
    Describe(v, "aimVerticalSpeed", aimVerticalSpeed);
    Describe(v, "hitDistance", hitDistance);
    Describe(v, "targetsX", targetsX);
    Describe(v, "targetsY", targetsY);
    Describe(v, "borderTop", borderTop);
    Describe(v, "borderBot", borderBot);
    Describe(v, "borderLeft", borderLeft);
    Describe(v, "borderRight", borderRight);
    Describe(v, "calibratorItem", calibratorItem);
}

// An operation called by name acts at once, without the delays that TargetHit and TargetMiss put
// before the same methods.
void EyeCalibrationManager::VisitOperations(Platform::OperationVisitor& v) {
    MiniGame::VisitOperations(v);
    Platform::Operation(v, "CheckForHit", [this] { CheckForHit(); });
    Platform::Operation(v, "MoveAim", [this] { MoveAim(); });
    Platform::Operation(v, "SwitchAxis", [this] { SwitchAxis(); });
    Platform::Operation(v, "EndGame", [this] { EndGame(); });
}

void EyeCalibrationManager::CheckLayout(std::vector<std::string>& problems) const {
    if (!aim)
        problems.push_back("aim is not set");
    else if (!ChildOf(aim.Get(), 0) || !ChildOf(aim.Get(), 1))
        problems.push_back("the aim has no child 0 and 1 (its horizontal and vertical looks)");
    if (!borderTop || !borderBot || !borderLeft || !borderRight)
        problems.push_back("a border is not set");
    if (targetsX.empty() && targetsY.empty())
        problems.push_back("targetsX and targetsY are both empty: there is nothing to hit");
    // Each unset entry adds its own problem, so a list of two unset targets gives two lines
    // although it does not count as empty above.
    for (const auto* list : {&targetsX, &targetsY})
        for (const ObjectRef& target : *list)
            if (!target)
                problems.push_back("a target is not set");
    if (!calibratorItem || !calibratorItem->GetComponent<Quenby::MainStage::Item::Calibrator>())
        problems.push_back("calibratorItem is not set or has no Calibrator");
    if (hitDistance <= 0)
        problems.push_back("hitDistance is 0 or below: no shot can hit");
}

}  // namespace Quenby::Popups::MiniGames::EyeCalibration
