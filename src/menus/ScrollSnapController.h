#pragma once
// The patient carousel: a horizontal scroll view whose cells snap so that one stands in the
// middle, with a forward and a backward button that move the focus one cell.
//
// Layout: the carousel's object has the ScrollView; its child 0 is the viewport and the
// viewport's child 0 the content, which has the HorizontalLayout and the cells as children. The
// content's local x is where the layout puts cell i in the middle at snap position
// s(i) = -(first cell's width / 2 + left inset) - i * (cell width + spacing); a snap point
// catches the content within (cell width + spacing) / 2 of it. At creation the content is put at
// its size-delta width minus twice the spacing, which the scene makes the first cell's place.
//
// Each frame: while the finger is down (and no scroll button was pressed in the last 0.4 s) the
// focus follows the content; once the finger is up and the content slower than 100 units/s, it
// snaps to the cell it is over, covering `snappingSpeed` of the remaining way each frame. The
// carousel does not tell anybody which cell is in focus: a patient is chosen only by a tap.

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"

namespace Quenby::CharacterSelect {

class ScrollSnapController : public Platform::Component {
    CLINIC_COMPONENT(ScrollSnapController)
public:
    // The content's children, in order (taken at creation).
    std::vector<Platform::Ref<Platform::SceneObject>> listOfCharacters;
    // For each cell, the content's local x at which it is in focus (made at creation).
    std::vector<float> snapPositions;
    Platform::Ref<Platform::Button> scrollForwardButton;
    Platform::Ref<Platform::Button> scrollBackwardButton;
    // Width of the first cell's rectangle (canvas units).
    float cellWidth = 0;

private:
    float _characterSpacing = 0;
    Platform::Vec3 _newSnapPosition{};

public:
    // The cell in focus.
    int currentCharacter = 0;

private:
    Platform::Ref<Platform::ScrollView> _scrollRectangle;

public:
    // Catch radius of a snap point: (cellWidth + spacing) / 2.
    float characterSnapPointChecker = 0;

private:
    bool _snapping = false;

public:
    // Share of the remaining distance the content covers per frame while snapping.
    float snappingSpeed = 0.1f;

private:
    bool _userInteractingWithScroll = false;

public:
    // Scale of the first cell at creation, and of the cells out of focus.
    float focusedElementScale = 1;
    float unfocusedElementsScale = 1;

private:
    // A scroll button was pressed less than ButtonLockSeconds ago.
    bool buttonPressed = false;
    Platform::Ref<Platform::SceneObject> _content;
    Platform::Ref<Platform::HorizontalLayout> _contentLayout;
    Platform::Rect _firstElementRect{};

public:
    static constexpr float SnapStartSpeed = 100;  // canvas units per second
    static constexpr float SnapDoneDistance = 1;  // canvas units
    static constexpr double ButtonLockSeconds = 0.4;

    // The cell whose catch interval holds the content position x, or -1 for none.
    int CellUnder(float x) const;
    bool Snapping() const { return _snapping; }
    bool ButtonLocked() const { return buttonPressed; }

    // Bound to the scroll buttons: the focus moves one cell and the content snaps there.
    void ForwardButtonPressed();
    void BackwardButtonPressed();

    void VisitFields(Platform::FieldVisitor& v) override;
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // The set-up: cells, snap positions, scales, the content's first place.
    void OnCreated() override;
    // The snapping.
    void EachFrame() override;

private:
    Platform::SceneObject* ContentOf() const;
    void MoveFocus(int step);
    void SnapTo(float x);
    Platform::Routine ReleaseButtonLock();
};

}  // namespace Quenby::CharacterSelect
