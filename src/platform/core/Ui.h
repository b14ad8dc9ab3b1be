#pragma once
// The UI model: images, buttons, panel groups, text labels, a scroll view, a horizontal layout,
// canvases, and the routing of pointer events to them.
//
// Pointer pressed goes to the topmost element under the pointer that takes pointer input (last
// in drawing order = hierarchy order), then to the nearest object up its parents that handles
// the event. Released and dragged go to the object that got the press. A click fires when the
// release happens over the pressed element's click handler.
//
// The press, release, drag and click targets are each the nearest handler of that kind from the
// pressed element up, remembered at the press. A drag only starts once the pointer has moved
// past a small threshold; when it starts and the drag target is another object than the press
// target (a button inside a scroll view), the press is given up: the release target is released
// at once and no click follows. A drag target that is not the press target also gets the press
// and the release, so that it knows when a drag may begin and when it ends.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"

namespace Platform {

class World;

struct PointerEvent {
    Vec2 screenPosition;            // pixels, bottom-left origin
    Vec3 worldPosition;             // canvas units
    Vec2 delta;                     // pixels moved since the last event (dragged)
    SceneObject* target = nullptr;  // the object hit by the press (transient, do not store)
};

// Handler interfaces: a component that implements one receives that event.
class PointerPressedHandler {
public:
    virtual ~PointerPressedHandler() = default;
    virtual void OnPointerPressed(const PointerEvent& e) = 0;
};
class PointerReleasedHandler {
public:
    virtual ~PointerReleasedHandler() = default;
    virtual void OnPointerReleased(const PointerEvent& e) = 0;
};
class PointerDraggedHandler {
public:
    virtual ~PointerDraggedHandler() = default;
    virtual void OnPointerDragged(const PointerEvent& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

// The smallest control a child's finger is sure to hit, both ways, in canvas units: 44 pt (the
// platforms' smallest touch target) on a landscape phone 375 pt tall (1400 * 44 / 375).
constexpr float kMinTouchSize = 164;

// Marks a component a child presses to act (a button, a draggable tool); the scene check wants
// its touch area (TouchArea) at least kMinTouchSize both ways.
class TouchControl {
public:
    virtual ~TouchControl() = default;
};

// The world-space box around everything under `control` that takes pointer input (images and
// labels, active or not), leaving out parts that are controls of their own. Empty (0 x 0) when
// nothing under it can be hit.
Rect TouchArea(const SceneObject& control);
// Adds a line for every touch control on `object` whose touch area is smaller than
// kMinTouchSize either way.
void CheckTouchSize(const SceneObject& object, std::vector<std::string>& problems);

// A root of UI. Its switch turns pointer input off for everything under it.
class Canvas : public Component {
    CLINIC_COMPONENT(Canvas)
public:
    bool pointerInputEnabled = true;
    void VisitFields(FieldVisitor& v) override;
};

// A picture tinted by a colour (with alpha). On a UI element it fills the rectangle; elsewhere
// it is drawn at `size` (canvas units, scaled by the object) centred on the object.
class Image : public Component {
    CLINIC_COMPONENT(Image)
public:
    std::shared_ptr<const Picture> picture;
    Color color{1, 1, 1, 1};
    bool takesPointerInput = true;
    bool preserveAspect = false;
    Vec2 size{100, 100};

    void VisitFields(FieldVisitor& v) override;
    // The world-space box the image covers.
    Rect WorldBounds() const;
};

// A clickable element. Its tint darkens while pressed; not interactable (itself or through a
// panel group) it ignores clicks and draws at 40 % alpha.
class Button : public Component,
               public TouchControl,
               public PointerPressedHandler,
               public PointerReleasedHandler,
               public PointerClickHandler {
    CLINIC_COMPONENT(Button)
public:
    UiEvent onClick;
    bool interactable = true;

    void VisitFields(FieldVisitor& v) override;
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }
    // What the backend multiplies the button's images by: darker while pressed, 40 % alpha when
    // not interactable.
    Color Tint() const;
    void OnPointerPressed(const PointerEvent& e) override;
    void OnPointerReleased(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

protected:
    void OnDisabled() override;

private:
    bool _pressed = false;
};

// Alpha, interactable and input blocking for a whole subtree; they multiply down the hierarchy
// (alpha multiplies; interactable and blocksInput are false if any group above says so).
class PanelGroup : public Component {
    CLINIC_COMPONENT(PanelGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksInput = true;
    bool ignoreParentGroups = false;

    void VisitFields(FieldVisitor& v) override;
    // The effective values for an object (1 / true when no group is above it).
    static float AlphaOf(const SceneObject& o);
    static bool InteractableAt(const SceneObject& o);
    static bool BlocksInputAt(const SceneObject& o);
};

enum class TextAlign { Left, Center, Right };

class TextLabel : public Component {
    CLINIC_COMPONENT(TextLabel)
public:
    std::string text;
    std::shared_ptr<const Font> font;
    float fontSize = 48;  // canvas units
    Color color{0.23f, 0.18f, 0.29f, 1};
    TextAlign align = TextAlign::Center;
    bool takesPointerInput = false;

    void VisitFields(FieldVisitor& v) override;
};

// Moves its content by dragging (horizontally, vertically or both), with inertia after release.
class ScrollView : public Component,
                   public PointerPressedHandler,
                   public PointerReleasedHandler,
                   public PointerDraggedHandler {
    CLINIC_COMPONENT(ScrollView)
public:
    Ref<SceneObject> content;
    bool horizontal = true;
    bool vertical = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of velocity kept after one second

    void VisitFields(FieldVisitor& v) override;
    // Content velocity in canvas units per second.
    Vec2 Velocity() const { return _velocity; }
    void SetVelocity(Vec2 v) { _velocity = v; }
    bool IsDragging() const { return _dragging; }
    void OnPointerPressed(const PointerEvent& e) override;
    void OnPointerReleased(const PointerEvent& e) override;
    void OnPointerDragged(const PointerEvent& e) override;

protected:
    void EachFrame() override;
    void OnDisabled() override;

private:
    Vec2 Allowed(Vec2 v) const { return {horizontal ? v.x : 0, vertical ? v.y : 0}; }

    Vec2 _velocity{};
    Vec2 _dragMoved{};
    bool _dragging = false;
};

// Lays its active children out left to right: `paddingLeft` from the left edge, `spacing`
// between them, each centred vertically.
class HorizontalLayout : public Component {
    CLINIC_COMPONENT(HorizontalLayout)
public:
    float spacing = 0;
    float paddingLeft = 0;

    void VisitFields(FieldVisitor& v) override;
    void Rebuild();

protected:
    void OnEnabled() override;
    void AfterAllUpdates() override;
};

class UiSystem {
public:
    // Pointer travel (pixels at 96 dpi, more on denser screens) before a press becomes a drag, so
    // that a shaky tap still clicks.
    static constexpr float kDragThreshold = 10;

    explicit UiSystem(World& world) : _world(&world) {}
    // Routes this frame's pointer events to UI elements; a pause ends the press now down as a
    // release without a click (the finger's own release is never seen while the app is away).
    void Deliver(const std::vector<InputEvent>& events);
    // The topmost object under a screen position that takes pointer input, or nullptr.
    SceneObject* HitTest(Vec2 screen) const;
    // The object that got the current press (none between presses).
    SceneObject* PressedObject() const { return _pressed.Get(); }
    // True once the held pointer has moved far enough to drag.
    bool IsDragging() const { return _dragging; }
    float DragThresholdPixels() const;

private:
    void Press(Vec2 screen);
    void Move(Vec2 screen);
    void Release(Vec2 screen);
    PointerEvent MakeEvent(Vec2 screen, Vec2 delta) const;

    World* _world;
    Ref<SceneObject> _pressed;        // the element hit by the press
    Ref<SceneObject> _pressTarget;    // its nearest press handler
    Ref<SceneObject> _clickTarget;    // its nearest click handler
    Ref<SceneObject> _releaseTarget;  // its nearest release handler
    Ref<SceneObject> _dragTarget;     // its nearest drag handler
    Vec2 _lastPosition{};
    Vec2 _pressPosition{};
    bool _held = false;
    bool _dragging = false;
};

}  // namespace Platform
