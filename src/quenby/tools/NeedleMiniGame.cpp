/*
 * Turns the drag of a needle over the wound into counted stitches. Pointer events move the object;
 * the contacts that follow record an entry point and then look for the thread that owns both
 * points. When _threadsSewed reaches the size of threadsToSew, the stage's Needle is told first
 * and a routine closes the popup after a delay. Opening, closing and completion all go through
 * ResetMiniGame, so the count, the threads and the wound picture start over together.
 */
#include "quenby/tools/NeedleMiniGame.h"

#include "audio/AudioManager.h"
#include "platform/core/Contacts.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "quenby/tools/Needle.h"
#include "stage/TreatmentStage.h"

namespace Quenby::MainStage::Item::Needle {

using Platform::ChildOf;
using Platform::SceneObject;

namespace {

constexpr size_t InputChild = 2;
constexpr size_t OutputChild = 3;

// Matches by place in the tree, because the points of different threads share the same names and
// only their ancestor tells which thread they belong to.
bool IsThreadOrBelow(const SceneObject& point, const SceneObject& thread) {
    return &point == &thread || point.IsDescendantOf(thread);
}

}  // namespace

void NeedleMiniGame::BeforeFirstFrame() {
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& p : problems)
        Platform::Log::Warning(Where() + p);
    // Kept as a local position, so the resting place moves along with the parent.
    _restingPosition = Object().LocalPosition();
    if (Platform::Button* button = closeButton.Get()) {
        // The listener holds a Ref instead of a bare this and tests it on each click, so a button
        // that outlives the game calls nothing.
        Platform::Ref<NeedleMiniGame> self = this;
        button->onClick.AddListener([self] {
            if (NeedleMiniGame* game = self.Get())
                game->CloseMiniGame();
        });
    }
}

void NeedleMiniGame::PopupOpened() {
    ResetNeedleSew();
    ResetMiniGame();
    Object().SetLocalPosition(_restingPosition);
}

// ---------------------------------------------------------------------------------------------
// The stitch rule

void NeedleMiniGame::ContactBegins(SceneObject& other) {
    if (other.Name() == InputName) {
        _lastInputNeedleGotThorough = other;  // a later entry replaces an earlier one
        return;
    }
    SceneObject* input = _lastInputNeedleGotThorough.Get();
    if (!input || other.Name() != OutputName)
        return;  // an exit before any entry sews nothing
    _lastOutputNeedleGotThorough = other;

    // Both points must belong to one thread: entering at thread 0 and leaving at thread 1 finds no
    // candidate, so nothing is counted and the stroke starts over.
    SceneObject* thread = nullptr;
    for (const auto& candidate : threadsToSew)
        if (candidate && IsThreadOrBelow(*input, *candidate) &&
            IsThreadOrBelow(other, *candidate)) {
            thread = candidate.Get();
            break;
        }
    if (thread) {
        // n is the count before this stitch: the first has n = 0 and plays "FirstStich", the third
        // has n = 2 and plays "ThirdStich". A fourth thread would still be counted, but the n < 3
        // test keeps it from reading past the array.
        const int n = _threadsSewed++;
        static constexpr const char* WoundStates[] = {"FirstStich", "SecondStich", "ThirdStich"};
        if (Platform::AnimationController* wound = woundAnimator.Get(); wound && n < 3)
            wound->Play(WoundStates[n]);
        AudioManager::PlayEffect("WoundSewed");
        if (auto* animator = thread->GetComponent<Platform::AnimationController>())
            animator->Play("Stiched", -1, 0);
        // The count does not record which threads are sewn, so the used points are switched off to
        // keep one thread from being counted twice.
        input->SetActive(false);
        other.SetActive(false);
    }
    // Runs after a matched and an unmatched exit alike, so the next stitch needs a new entry point
    // even within the same stroke.
    ResetNeedleSew();

    // The count stays full after the last stitch, so testing thread as well keeps a later
    // unmatched exit from reporting the cut a second time.
    if (thread && AreAllThreadsAreSewed()) {
        // The needle is told at once and not after the celebration, so closing the popup during
        // the delay does not lose the finished cut.
        Needle* needle = needleItem ? needleItem->GetComponent<Needle>() : nullptr;
        if (needle)
            needle->InjurySewed();
        else
            Platform::Log::Warning(Where() + "no Needle on needleItem, the cut stays unsewn");
        StartRoutine(MiniGameCompleted());
    }
}

void NeedleMiniGame::ResetNeedleSew() {
    _lastInputNeedleGotThorough = nullptr;
    _lastOutputNeedleGotThorough = nullptr;
}

// With an empty list this is true from the start (0 == 0), but ContactBegins asks only after a
// thread has matched, which an empty list cannot give.
bool NeedleMiniGame::AreAllThreadsAreSewed() const {
    return _threadsSewed == static_cast<int>(threadsToSew.size());
}

// ---------------------------------------------------------------------------------------------
// The finger

void NeedleMiniGame::OnPointerPressed(const Platform::PointerEvent&) {
    // The needle answers the press so that the drag and the release come to it.
}

void NeedleMiniGame::OnPointerDragged(const Platform::PointerEvent& e) {
    // The offset is added in pixels before the conversion, so the gap between finger and needle
    // stays the same on screen whatever the camera's scale.
    const Platform::Vec2 p = e.screenPosition + needleDragHoldingPoint;
    const Platform::Vec3 w = GetWorld().GetCamera().ScreenToWorld({p.x, p.y, 0});
    Object().SetPosition({w.x, w.y, DragDepth});
}

void NeedleMiniGame::OnPointerReleased(const Platform::PointerEvent&) {
    ResetNeedleSew();  // a stitch is made in one stroke
}

// ---------------------------------------------------------------------------------------------
// The popup

void NeedleMiniGame::ResetMiniGame() {
    _threadsSewed = 0;
    for (const auto& thread : threadsToSew) {
        if (!thread)
            continue;
        if (auto* animator = thread->GetComponent<Platform::AnimationController>())
            animator->Play("EmptyThread", -1, 0);
        // Points are found by index here but by name in ContactBegins; CheckLayout demands that
        // the two agree.
        for (size_t point : {InputChild, OutputChild})
            if (SceneObject* o = ChildOf(thread.Get(), point))
                o->SetActive(true);
    }
    if (Platform::AnimationController* wound = woundAnimator.Get())
        wound->Play("EmptyWound");
}

Platform::Routine NeedleMiniGame::MiniGameCompleted() {
    Celebrate();
    co_await Platform::WaitSeconds{CloseDelay};
    // Only this popup: another one opened meanwhile stays open.
    CloseOwnPopup();
    // Reset last, so that the sewn wound stays in view through the celebration.
    ResetMiniGame();
}

// Does not tell the needle, so a cut closed before its last stitch stays in the needle's list and
// can be touched again.
void NeedleMiniGame::CloseMiniGame() {
    ResetMiniGame();
    // This popup's own control closes this popup, whichever is open.
    if (Common::MainStage::PopupHost* host = Common::MainStage::PopupHost::Of(GetWorld()))
        host->ClosePopup(OwnPopup());
}

// ---------------------------------------------------------------------------------------------
// Scene interface

std::string NeedleMiniGame::Where() const {
    return "NeedleMiniGame on \"" + Object().Path() + "\": ";
}

void NeedleMiniGame::VisitFields(Platform::FieldVisitor& v) {
    MiniGame::VisitFields(v);
    Describe(v, "threadsToSew", threadsToSew);
    Describe(v, "needleDragHoldingPoint", needleDragHoldingPoint);
    Describe(v, "woundAnimator", woundAnimator);
    Describe(v, "needleItem", needleItem);
    Describe(v, "closeButton", closeButton);
}

void NeedleMiniGame::VisitOperations(Platform::OperationVisitor& v) {
    MiniGame::VisitOperations(v);
    Platform::Operation(v, "ResetNeedleSew", [this] { ResetNeedleSew(); });
    Platform::Operation(v, "ResetMiniGame", [this] { ResetMiniGame(); });
    Platform::Operation(v, "CloseMiniGame", [this] { CloseMiniGame(); });
}

void NeedleMiniGame::CheckLayout(std::vector<std::string>& problems) const {
    if (!GetComponent<Platform::ContactArea>())
        problems.push_back("the needle has no ContactArea");
    if (threadsToSew.empty())
        problems.push_back("threadsToSew is empty");
    for (size_t i = 0; i < threadsToSew.size(); ++i) {
        const SceneObject* thread = threadsToSew[i].Get();
        const std::string name = "threadsToSew[" + std::to_string(i) + "]";
        // An unset entry still counts in threadsToSew.size() but can never be sewn, so the popup
        // could not complete with one in the list.
        if (!thread) {
            problems.push_back(name + " is not set");
            continue;
        }
        if (!thread->GetComponent<Platform::AnimationController>())
            problems.push_back(name + " has no AnimationController (\"EmptyThread\")");
        const SceneObject* in = ChildOf(thread, InputChild);
        const SceneObject* out = ChildOf(thread, OutputChild);
        if (!in || in->Name() != InputName || !out || out->Name() != OutputName)
            problems.push_back(name + " needs children 2 \"NeedleInput\" and 3 \"NeedleOutput\"");
    }
    if (!woundAnimator)
        problems.push_back("woundAnimator is not set");
    if (!needleItem || !needleItem->GetComponent<Needle>())
        problems.push_back("needleItem is not set to a Needle");
    if (!closeButton)
        problems.push_back("closeButton is not set");
    if (!OwnPopup())
        problems.push_back("the needle is not in a popup (no PanelGroup on it or above)");
}

}  // namespace Quenby::MainStage::Item::Needle
