/*
 * Keeps a row of cells centred by sliding their common content to precomputed x positions.
 * OnCreated measures the first cell and the layout and fills snapPositions; CellUnder turns the
 * content's x back into a cell index. SnapTo just stores a target and raises a flag, and EachFrame
 * does the moving, so a button press and a released swipe share one path. A press also sets
 * buttonPressed, which holds off further presses and held pointers until ReleaseButtonLock clears
 * it.
 */
#include "menus/ScrollSnapController.h"

#include <cmath>

#include "audio/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Quenby::CharacterSelect {

using Platform::ChildOf;
using Platform::SceneObject;
using Platform::Vec3;

namespace {

void SetInteractable(Platform::Button* button, bool on) {
    if (button)
        button->interactable = on;
}

}  // namespace

// Looked up in the scene on each call and not read from _content, because CheckLayout needs it
// before OnCreated has filled that reference.
SceneObject* ScrollSnapController::ContentOf() const {
    return ChildOf(ChildOf(&Object(), 0), 0);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void ScrollSnapController::OnCreated() {
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& p : problems)
        Platform::Log::Warning("ScrollSnapController on \"" + Object().Path() + "\": " + p);

    SceneObject* content = ContentOf();
    _content = content;
    if (content)
        for (const auto& cell : content->Children())
            listOfCharacters.emplace_back(cell.get());

    _scrollRectangle = GetComponent<Platform::ScrollView>();
    auto* layout = content ? content->GetComponent<Platform::HorizontalLayout>() : nullptr;
    _contentLayout = layout;
    _snapping = false;
    snapPositions.clear();
    currentCharacter = 0;
    // With no snap positions CellUnder gives -1 and both button handlers refuse, so later frames
    // and presses leave the content where it is.
    if (!content || !layout || listOfCharacters.empty())
        return;  // reported above; the carousel stays as the scene made it
    _characterSpacing = layout->spacing;
    // One width serves for all cells: if widths differed, the snap positions would drift away from
    // the cells' real middles.
    _firstElementRect = listOfCharacters.front()->LocalRect();
    cellWidth = _firstElementRect.width;
    // Half the distance between two snap points, so neighbouring catch intervals meet: width 400
    // and spacing 100 put the points 500 apart and give a radius of 250.
    characterSnapPointChecker = (cellWidth + _characterSpacing) * 0.5f;
    SetInteractable(scrollBackwardButton.Get(), false);

    // CheckLayout predicts this same place from the same sum, so the two must change together.
    content->SetAnchoredPosition(
        {content->SizeDelta().x - 2 * _characterSpacing, content->AnchoredPosition().y});

    // The content moves left to bring later cells in, so the points run downwards. Width 400, left
    // inset 50 and spacing 100 give -(200 + 50) = -250, then -750, then -1250.
    float s = -(_firstElementRect.width * 0.5f + layout->paddingLeft);
    for (size_t i = 0; i < listOfCharacters.size(); ++i) {
        if (i > 0)
            s -= cellWidth + _characterSpacing;
        snapPositions.push_back(s);
        float scale = i == 0 ? focusedElementScale : unfocusedElementsScale;
        listOfCharacters[i]->SetLocalScale({scale, scale, 1});
    }
}

int ScrollSnapController::CellUnder(float x) const {
    for (size_t i = 0; i < snapPositions.size(); ++i) {
        float s = snapPositions[i];
        // With points -250 and -750 and radius 250, cell 0 catches -501 < x <= 0 and cell 1
        // catches -1001 < x <= -500. The extra unit makes neighbours overlap so that rounding
        // leaves no gap, and the lower index wins there: -500.5 is cell 0.
        if (x > s - characterSnapPointChecker - 1 && x <= s + characterSnapPointChecker)
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Each frame

void ScrollSnapController::EachFrame() {
    SceneObject* content = _content.Get();
    if (!content)
        return;
    const Platform::Input& input = GetWorld().GetInput();
    auto followContent = [&] {
        int cell = CellUnder(content->LocalPosition().x);
        if (cell >= 0)
            currentCharacter = cell;
    };

    // Pressing a scroll button also holds the pointer down; without the buttonPressed test that
    // would overwrite the snap target and stop the move the button has just begun.
    if (input.PointerHeld() && !buttonPressed) {
        _userInteractingWithScroll = true;
        followContent();
        // A finger on the carousel ends a running snap where the content stands.
        _newSnapPosition = content->LocalPosition();
    }
    if (input.PointerReleasedThisFrame())
        _userInteractingWithScroll = false;

    Platform::ScrollView* scroll = _scrollRectangle.Get();
    float speed = scroll ? std::abs(scroll->Velocity().x) : 0;
    // A carousel at rest passes this test each frame: the snap begins and, already within
    // SnapDoneDistance, ends in the same frame.
    if (!_snapping && !_userInteractingWithScroll && speed < SnapStartSpeed) {
        int cell = CellUnder(content->LocalPosition().x);
        if (cell >= 0) {
            SnapTo(snapPositions[cell]);
            currentCharacter = cell;
        }
    } else {
        // During a snap the focus is the cell being passed over, so after a button press it can
        // return to the old cell until halfway. The target in _newSnapPosition is not affected.
        followContent();
    }

    if (!_snapping)
        return;
    // Each frame covers a share of what remains, so the content slows down and needs the cut-off
    // below to arrive: at 0.1, 500 units become 450, then 405, and drop below 1 after about 59
    // frames.
    Vec3 now = Lerp(content->LocalPosition(), _newSnapPosition, snappingSpeed);
    content->SetLocalPosition(now);
    if (Distance(now, _newSnapPosition) >= SnapDoneDistance)
        return;
    content->SetLocalPosition(_newSnapPosition);
    // A scroll speed left over from the swipe would otherwise carry the content off the snap point
    // again.
    if (scroll)
        scroll->SetVelocity({0, 0});
    _snapping = false;
    // The cell in focus keeps the scale it has.
    for (size_t i = 0; i < listOfCharacters.size(); ++i)
        if (static_cast<int>(i) != currentCharacter && listOfCharacters[i])
            listOfCharacters[i]->SetLocalScale({unfocusedElementsScale, unfocusedElementsScale, 1});
}

void ScrollSnapController::SnapTo(float x) {
    // Snapping moves the content sideways only.
    SceneObject* content = _content.Get();
    _newSnapPosition = {x, content ? content->LocalPosition().y : 0, 0};
    _snapping = true;
}

// ---------------------------------------------------------------------------------------------
// Scroll buttons

void ScrollSnapController::ForwardButtonPressed() {
    // The cast matters: with no snap positions the bound is -1 and the test fails, where an
    // unsigned size minus 1 would wrap to a huge number.
    if (currentCharacter < static_cast<int>(snapPositions.size()) - 1 && !buttonPressed)
        MoveFocus(+1);
}

void ScrollSnapController::BackwardButtonPressed() {
    if (currentCharacter > 0 && !buttonPressed)
        MoveFocus(-1);
}

void ScrollSnapController::MoveFocus(int step) {
    int target = currentCharacter + step;
    if (target < 0 || target >= static_cast<int>(snapPositions.size()))
        return;
    buttonPressed = true;
    currentCharacter += step;
    SnapTo(snapPositions[currentCharacter]);
    AudioManager::PlayEffect("ButtonClick");
    // Moving from cell 1 to cell 2 of three reaches the end and switches the forward button off;
    // the backward button goes on because a cell now lies behind. The other direction mirrors
    // this.
    if (step > 0) {
        if (currentCharacter + 1 == static_cast<int>(listOfCharacters.size()))
            SetInteractable(scrollForwardButton.Get(), false);
        SetInteractable(scrollBackwardButton.Get(), true);
    } else {
        if (currentCharacter == 0)
            SetInteractable(scrollBackwardButton.Get(), false);
        SetInteractable(scrollForwardButton.Get(), true);
    }
    StartRoutine(ReleaseButtonLock());
}

Platform::Routine ScrollSnapController::ReleaseButtonLock() {
    co_await Platform::WaitSeconds{ButtonLockSeconds};
    buttonPressed = false;
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void ScrollSnapController::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "scrollForwardButton", scrollForwardButton);
    Describe(v, "scrollBackwardButton", scrollBackwardButton);
    Describe(v, "snappingSpeed", snappingSpeed);
    Describe(v, "focusedElementScale", focusedElementScale);
    Describe(v, "unfocusedElementsScale", unfocusedElementsScale);
}

void ScrollSnapController::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "ForwardButtonPressed", [this] { ForwardButtonPressed(); });
    Platform::Operation(v, "BackwardButtonPressed", [this] { BackwardButtonPressed(); });
}

void ScrollSnapController::CheckLayout(std::vector<std::string>& problems) const {
    if (!GetComponent<Platform::ScrollView>())
        problems.push_back("the carousel has no ScrollView");
    SceneObject* content = ContentOf();
    if (!content) {
        problems.push_back("the carousel has no content (child 0 of its child 0)");
        return;
    }
    auto* layout = content->GetComponent<Platform::HorizontalLayout>();
    if (!layout)
        problems.push_back("the content has no HorizontalLayout");
    if (content->ChildCount() == 0) {
        problems.push_back("the carousel has no cells");
        return;
    }
    for (const auto& cell : content->Children())
        if (!cell->HasRect())
            problems.push_back("cell \"" + cell->Name() + "\" has no UI rectangle");
    if (!layout || !content->Child(0)->HasRect())
        return;
    // Where the set-up puts the content must be the first cell's snap point.
    float width = content->Child(0)->LocalRect().width;
    float reach = (width + layout->spacing) * 0.5f;
    // Local minus anchored x is the offset between the two systems; adding the anchored x that
    // OnCreated will set predicts the resulting local x. Local 100, anchored 300, size delta 150
    // and spacing 100 give -200 + 150 - 200 = -250.
    float start = content->LocalPosition().x - content->AnchoredPosition().x +
                  content->SizeDelta().x - 2 * layout->spacing;
    float first = -(width * 0.5f + layout->paddingLeft);
    // These are CellUnder's bounds for cell 0; outside them the first frame would find another
    // cell in focus, or none.
    if (!(start > first - reach - 1 && start <= first + reach))
        problems.push_back("the content starts at x " + std::to_string(start) +
                           ", outside the first cell's snap interval around " +
                           std::to_string(first));
    // A cell out of focus is shown smaller, and must still be big enough for a finger.
    for (const auto& cell : content->Children()) {
        Platform::Rect r = cell->LocalRect();
        float w = r.width * unfocusedElementsScale, h = r.height * unfocusedElementsScale;
        if (cell->HasRect() && (w < Platform::kMinTouchSize || h < Platform::kMinTouchSize))
            problems.push_back("cell \"" + cell->Name() + "\" is " + std::to_string(w) + " x " +
                               std::to_string(h) + " out of focus, smaller than a finger (" +
                               std::to_string(Platform::kMinTouchSize) + ")");
    }
}

}  // namespace Quenby::CharacterSelect
