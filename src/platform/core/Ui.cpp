/*
 * Routes pointer events to scene objects and implements the interface components that react to
 * them. A press is hit-tested against the scenes and fixes who gets the press, drag, release and
 * click; later moves and the release go to those targets, wherever the pointer is by then.
 * Canvases and panel groups on an object or its parents decide whether it can be hit and whether a
 * button responds. ScrollView turns drags into content movement plus a velocity that it plays out
 * frame by frame, and HorizontalLayout places its children in a row.
 */
#include "platform/core/Ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace Platform {
namespace {

// The nearest object from `from` up its parents with a live component that implements H.
template <class H>
SceneObject* NearestHandler(SceneObject* from) {
    // A disabled handler does not end the search: the walk goes on to the parent. A null start
    // gives null, so a miss in the hit test can be passed in directly.
    for (SceneObject* o = from; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get()))
                return o;
    return nullptr;
}

// Calls `call` on every live H of the object. The list is taken first: a handler may add,
// disable or destroy components, and those it turns off get nothing more.
template <class H, class F>
void DeliverTo(SceneObject* o, F call) {
    // Targets may be null or gone by now, so callers need not check.
    if (!o)
        return;
    std::vector<Ref<Component>> handlers;
    for (const auto& c : o->Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get()))
            handlers.emplace_back(c.get());
    for (const Ref<Component>& ref : handlers) {
        // Looked up again for each handler, because an earlier call may have destroyed or disabled
        // this one. The cast below cannot fail, since the list holds only components that passed
        // it.
        Component* c = ref.Get();
        if (c && c->IsActiveAndEnabled())
            call(*dynamic_cast<H*>(c));
    }
}

// One enabled canvas with pointer input off, anywhere up the chain, shuts out everything below it.
// Unlike the panel group walk, nothing stops this one early.
bool PointerInputAllowedAt(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        for (Canvas* canvas : p->GetComponents<Canvas>())
            if (canvas->Enabled() && !canvas->pointerInputEnabled)
                return false;
    return true;
}

bool TakesPointerAt(const SceneObject& o, Vec2 world) {
    bool hit = false;
    for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled())
            continue;
        if (auto* image = dynamic_cast<const Image*>(c.get())) {
            if (image->takesPointerInput && image->WorldBounds().Contains(world))
                hit = true;
        } else if (auto* label = dynamic_cast<const TextLabel*>(c.get())) {
            // A label has no size of its own to fall back on, so without a rectangle it cannot be
            // hit. An image can, through WorldBounds.
            if (label->takesPointerInput && o.HasRect() && o.WorldRect().Contains(world))
                hit = true;
        }
        if (hit)
            break;
    }
    // The walks up the parents run only once the point is known to lie inside. An object refused
    // here is transparent to the pointer, and the search goes on to whatever lies behind it.
    return hit && PanelGroup::BlocksInputAt(o) && PointerInputAllowedAt(o);
}

// Topmost first: children are drawn after their parent, later siblings after earlier ones.
SceneObject* HitIn(SceneObject& o, Vec2 world) {
    // An inactive object takes its whole subtree out of the search.
    if (!o.ActiveInHierarchy())
        return nullptr;
    const auto& children = o.Children();
    // Children are asked before the object itself and without testing its bounds, so a child that
    // sticks out of its parent can still be hit. The test with the decrement lets the unsigned
    // index count down to 0 and copes with an empty list.
    for (size_t i = children.size(); i-- > 0;)
        if (SceneObject* hit = HitIn(*children[i], world))
            return hit;
    return TakesPointerAt(o, world) ? &o : nullptr;
}

SceneObject* HitInScene(const Scene& scene, Vec2 world) {
    const auto& roots = scene.Roots();
    for (size_t i = roots.size(); i-- > 0;)
        if (SceneObject* hit = HitIn(*roots[i], world))
            return hit;
    return nullptr;
}

// Walks the panel groups from the object up, stopping above a group that ignores its parents.
template <class F>
void ForEachGroupUp(const SceneObject& o, F visit) {
    for (const SceneObject* p = &o; p; p = p->Parent()) {
        bool stop = false;
        for (PanelGroup* g : p->GetComponents<PanelGroup>()) {
            if (!g->Enabled())
                continue;
            visit(*g);
            // The stop takes effect only after the object's other groups have been visited: groups
            // on the same object all count, and only those above are left out.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop)
            return;
    }
}

bool IsTouchControl(const SceneObject& o) {
    for (const auto& c : o.Components())
        if (dynamic_cast<const TouchControl*>(c.get()))
            return true;
    return false;
}

// Grows `box` to enclose the touchable images and labels of the object and its descendants. `any`
// marks whether a part was found yet, so the first one replaces the box instead of being joined
// with its initial value. isControl is true only for the starting object, which would otherwise be
// skipped as a control itself.
void AddTouchParts(const SceneObject& o, bool isControl, bool& any, Rect& box) {
    if (!isControl && IsTouchControl(o))
        return;  // a control of its own, checked by itself
    for (const auto& c : o.Components()) {
        Rect part;
        if (auto* image = dynamic_cast<const Image*>(c.get()); image && image->takesPointerInput)
            part = image->WorldBounds();
        else if (auto* label = dynamic_cast<const TextLabel*>(c.get());
                 label && label->takesPointerInput && o.HasRect())
            part = o.WorldRect();
        else
            continue;
        if (!any) {
            box = part;
            any = true;
            continue;
        }
        // Works on edges, not widths: parts spanning 0 to 40 and 30 to 90 give x0 = 0 and x1 = 90,
        // a width of 90.
        float x0 = std::min(box.x, part.x), y0 = std::min(box.y, part.y);
        float x1 = std::max(box.x + box.width, part.x + part.width);
        float y1 = std::max(box.y + box.height, part.y + part.height);
        box = {x0, y0, x1 - x0, y1 - y0};
    }
    for (const auto& child : o.Children())
        AddTouchParts(*child, false, any, box);
}

}  // namespace

Rect TouchArea(const SceneObject& control) {
    bool any = false;
    Rect box;
    AddTouchParts(control, true, any, box);
    return box;
}

void CheckTouchSize(const SceneObject& object, std::vector<std::string>& problems) {
    for (const auto& c : object.Components()) {
        if (!dynamic_cast<const TouchControl*>(c.get()))
            continue;
        Rect area = TouchArea(object);
        // Either side being too small is enough. The comparison uses the exact sizes while the
        // message drops the fraction, so 43.9 is reported as 43.
        if (area.width < kMinTouchSize || area.height < kMinTouchSize)
            problems.push_back(std::string(c->ComponentTypeName()) + ": the touch area is " +
                               std::to_string(static_cast<int>(area.width)) + " x " +
                               std::to_string(static_cast<int>(area.height)) +
                               " canvas units, less than a finger needs (" +
                               std::to_string(static_cast<int>(kMinTouchSize)) + " x " +
                               std::to_string(static_cast<int>(kMinTouchSize)) + ")");
        return;  // one line per object
    }
}

// ---------------------------------------------------------------------------------------------
// Components

void Canvas::VisitFields(FieldVisitor& v) {
    Component::VisitFields(v);
    Describe(v, "pointerInputEnabled", pointerInputEnabled);
}

void Image::VisitFields(FieldVisitor& v) {
    Component::VisitFields(v);
    Describe(v, "picture", picture);
    Describe(v, "color", color);
    Describe(v, "takesPointerInput", takesPointerInput);
    Describe(v, "preserveAspect", preserveAspect);
    Describe(v, "size", size);
}

Rect Image::WorldBounds() const {
    const SceneObject& o = Object();
    if (o.HasRect())
        return o.WorldRect();
    Vec3 scale = o.LossyScale();
    // A mirrored object has a negative scale, and a negative width would break the bounds. Size
    // 100 at scale -2 gives a width of 200, centred on the position.
    float w = std::abs(size.x * scale.x), h = std::abs(size.y * scale.y);
    Vec3 p = o.Position();
    return {p.x - w / 2, p.y - h / 2, w, h};
}

void Button::VisitFields(FieldVisitor& v) {
    Component::VisitFields(v);
    Describe(v, "onClick", onClick);
    Describe(v, "interactable", interactable);
}

bool Button::IsInteractable() const {
    return interactable && PanelGroup::InteractableAt(Object());
}

Color Button::Tint() const {
    // Tested before the pressed state, so a button switched off while held looks disabled, not
    // pressed.
    if (!IsInteractable())
        return {1, 1, 1, 0.4f};
    if (_pressed)
        return {0.78f, 0.78f, 0.78f, 1};
    return {1, 1, 1, 1};
}

void Button::OnPointerPressed(const PointerEvent&) {
    _pressed = IsInteractable();
}

void Button::OnPointerReleased(const PointerEvent&) {
    _pressed = false;
}

void Button::OnPointerClick(const PointerEvent&) {
    // Asked again at the click, because the button or a group above it may have been switched off
    // since the press.
    if (IsInteractable())
        onClick.Invoke();
}

// DeliverTo skips disabled components, so the release would not reach this button and it would
// come back looking pressed.
void Button::OnDisabled() {
    _pressed = false;
}

void PanelGroup::VisitFields(FieldVisitor& v) {
    Component::VisitFields(v);
    Describe(v, "alpha", alpha);
    Describe(v, "interactable", interactable);
    Describe(v, "blocksInput", blocksInput);
    Describe(v, "ignoreParentGroups", ignoreParentGroups);
}

// Nested groups multiply: 0.5 inside 0.5 gives 0.25. Without a group the result is 1.
float PanelGroup::AlphaOf(const SceneObject& o) {
    float a = 1;
    ForEachGroupUp(o, [&](const PanelGroup& g) { a *= g.alpha; });
    return a;
}

bool PanelGroup::InteractableAt(const SceneObject& o) {
    bool on = true;
    ForEachGroupUp(o, [&](const PanelGroup& g) { on = on && g.interactable; });
    return on;
}

// A single group with blocksInput off is enough to let the pointer through; with no group at all
// the object blocks.
bool PanelGroup::BlocksInputAt(const SceneObject& o) {
    bool on = true;
    ForEachGroupUp(o, [&](const PanelGroup& g) { on = on && g.blocksInput; });
    return on;
}

void TextLabel::VisitFields(FieldVisitor& v) {
    Component::VisitFields(v);
    Describe(v, "text", text);
    Describe(v, "font", font);
    Describe(v, "fontSize", fontSize);
    Describe(v, "color", color);
    Describe(v, "align", align);
    Describe(v, "takesPointerInput", takesPointerInput);
}

// ---------------------------------------------------------------------------------------------
// ScrollView

void ScrollView::VisitFields(FieldVisitor& v) {
    Component::VisitFields(v);
    Describe(v, "content", content);
    Describe(v, "horizontal", horizontal);
    Describe(v, "vertical", vertical);
    Describe(v, "inertia", inertia);
    Describe(v, "decelerationRate", decelerationRate);
}

void ScrollView::OnPointerPressed(const PointerEvent&) {
    // A finger on the view stops a fling.
    _dragging = true;
    _velocity = {};
    _dragMoved = {};
}

void ScrollView::OnPointerDragged(const PointerEvent& e) {
    _dragging = true;
    SceneObject* c = content.Get();
    if (!c)
        return;
    // Pixels to canvas units, then into the content's parent space (anchored positions live there).
    Vec2 d = e.delta * GetWorld().GetCamera().UnitsPerPixel();
    // Dividing by the parent's scale keeps the content under the finger: at a parent scale of 2, a
    // drag of 10 units moves the anchored position by 5. A zero scale gives no movement instead of
    // a division by zero.
    if (SceneObject* parent = c->Parent()) {
        Vec3 s = parent->LossyScale();
        d = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0};
    }
    d = Allowed(d);
    c->SetAnchoredPosition(c->AnchoredPosition() + d);
    // Several drag events can arrive in one frame. Their sum, after Allowed, is what EachFrame
    // turns into a velocity.
    _dragMoved = _dragMoved + d;
}

// _dragMoved is left alone, so that EachFrame can still count the last movement before the
// release.
void ScrollView::OnPointerReleased(const PointerEvent&) {
    _dragging = false;
    if (!inertia)
        _velocity = {};
}

void ScrollView::EachFrame() {
    float dt = static_cast<float>(GetWorld().DeltaTime());
    if (dt <= 0)
        return;
    // The release may come in the same frame as the last drag. _dragging is then already false,
    // but the pending movement must still shape the fling.
    bool moved = _dragMoved.x != 0 || _dragMoved.y != 0;
    if (_dragging || moved) {
        // Smoothed over a few frames, so that a frame without a move event does not read as a stop.
        float k = std::min(1.0f, dt * 10);
        // With dt 0.02, k is 0.2: 6 units moved make 300 a second, and a velocity of 0 rises to 60
        // in this frame.
        Vec2 now = _dragMoved / dt;
        _velocity = _velocity + (now - _velocity) * k;
        _dragMoved = {};
        if (!_dragging && !inertia)
            _velocity = {};
        // The drag events have already moved the content, so applying the velocity as well would
        // move it twice.
        return;
    }
    if (!inertia)
        return;
    _velocity = Allowed(_velocity);
    if (_velocity.x == 0 && _velocity.y == 0)
        return;
    // decelerationRate is the share of speed kept after one second, and the power makes that
    // independent of the frame rate: a rate of 0.25 over 0.5 seconds keeps half.
    float keep = std::pow(decelerationRate, dt);
    _velocity = _velocity * keep;
    // The decay alone would only approach zero, so less than one unit a second counts as a stop,
    // on each axis separately.
    if (std::abs(_velocity.x) < 1)
        _velocity.x = 0;
    if (std::abs(_velocity.y) < 1)
        _velocity.y = 0;
    if (SceneObject* c = content.Get())
        c->SetAnchoredPosition(c->AnchoredPosition() + _velocity * dt);
}

void ScrollView::OnDisabled() {
    _dragging = false;
    _dragMoved = {};
    _velocity = {};
}

// ---------------------------------------------------------------------------------------------
// HorizontalLayout

void HorizontalLayout::VisitFields(FieldVisitor& v) {
    Component::VisitFields(v);
    Describe(v, "spacing", spacing);
    Describe(v, "paddingLeft", paddingLeft);
}

void HorizontalLayout::Rebuild() {
    const SceneObject& o = Object();
    Rect area = o.LocalRect();
    // x is the left edge of the next cell. Children skipped below take neither width nor spacing.
    float x = area.x + paddingLeft;
    float middle = area.y + area.height / 2;
    for (const auto& child : o.Children()) {
        if (!child->ActiveSelf() || child->IsDestroying() || !child->HasRect())
            continue;
        // The rectangle's own size: a cell's scale (the carousel shrinks the ones out of focus)
        // does not move its neighbours.
        Rect r = child->LocalRect();
        Vec2 pivot = child->GetUiRect()->pivot;
        Vec3 now = child->LocalPosition();
        // The position is that of the pivot, not of a corner. A cell 100 wide at x = 0 with pivot
        // 0.5 goes to 50, and the next starts at 100 plus the spacing. Vertically, a pivot of 0.5
        // sits on the middle line. z is kept.
        Vec3 want{x + pivot.x * r.width, middle + (pivot.y - 0.5f) * r.height, now.z};
        // Computing the places is as cheap as telling whether anything changed; only write those
        // that did.
        if (std::abs(want.x - now.x) > 1e-4f || std::abs(want.y - now.y) > 1e-4f)
            child->SetLocalPosition(want);
        x += r.width + spacing;
    }
}

void HorizontalLayout::OnEnabled() {
    Rebuild();
}

// Running again after the updates picks up children that were added, resized or switched off
// during them.
void HorizontalLayout::AfterAllUpdates() {
    Rebuild();
}

// ---------------------------------------------------------------------------------------------
// UiSystem

float UiSystem::DragThresholdPixels() const {
    float dpi = _world->GetScreen().dpi;
    // At 192 dpi the threshold doubles. At 96 or below, including a reported 0, it stays at
    // kDragThreshold.
    return kDragThreshold * std::max(1.0f, dpi / 96.0f);
}

SceneObject* UiSystem::HitTest(Vec2 screen) const {
    Vec2 world = _world->GetCamera().ScreenToWorld({screen.x, screen.y, 0}).XY();
    // The survivors are drawn after the active scene, so they are on top.
    if (SceneObject* hit = HitInScene(_world->Survivors(), world))
        return hit;
    return HitInScene(_world->ActiveScene(), world);
}

PointerEvent UiSystem::MakeEvent(Vec2 screen, Vec2 delta) const {
    PointerEvent e;
    e.screenPosition = screen;
    e.worldPosition = _world->GetCamera().ScreenToWorld({screen.x, screen.y, 0});
    e.delta = delta;
    // The target is the object the press hit, even when the pointer is now over another one.
    e.target = _pressed.Get();
    return e;
}

void UiSystem::Deliver(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputEventKind::PointerDown:
                Press(e.position);
                break;
            case InputEventKind::PointerMove:
                Move(e.position);
                break;
            case InputEventKind::PointerUp:
                Release(e.position);
                break;
            case InputEventKind::Pause:
                // The finger's release is never seen while the app is away: the press ends here,
                // as a release without a click, so that whatever it held is let go.
                if (_held) {
                    _clickTarget = nullptr;
                    Release(_lastPosition);
                }
                break;
            default:
                break;
        }
    }
}

void UiSystem::Press(Vec2 screen) {
    // A second press without a release (a lost touch end): finish the first one without a click.
    if (_held) {
        _clickTarget = nullptr;
        Release(_lastPosition);
    }
    // Set even when the press hits nothing, so that the matching release is still consumed as part
    // of this gesture.
    _held = true;
    _dragging = false;
    _pressPosition = _lastPosition = screen;
    SceneObject* hit = HitTest(screen);
    _pressed = hit;
    // Each role is searched for separately, so one press can have several owners: a button takes
    // the click while a scroll view further up takes the drag.
    _pressTarget = NearestHandler<PointerPressedHandler>(hit);
    _releaseTarget = NearestHandler<PointerReleasedHandler>(hit);
    _dragTarget = NearestHandler<PointerDraggedHandler>(hit);
    _clickTarget = NearestHandler<PointerClickHandler>(hit);
    if (!hit)
        return;
    PointerEvent pe = MakeEvent(screen, {});
    SceneObject* pressTarget = _pressTarget.Get();
    DeliverTo<PointerPressedHandler>(pressTarget,
                                     [&](PointerPressedHandler& h) { h.OnPointerPressed(pe); });
    SceneObject* drag = _dragTarget.Get();
    // The drag target hears of the press too, so a scroll view stops its fling when the finger
    // lands on a button inside it. The comparison avoids a second call when both are the same
    // object.
    if (drag && drag != pressTarget)
        DeliverTo<PointerPressedHandler>(drag,
                                         [&](PointerPressedHandler& h) { h.OnPointerPressed(pe); });
}

void UiSystem::Move(Vec2 screen) {
    if (!_held)
        return;
    SceneObject* drag = _dragTarget.Get();
    if (!drag) {
        // Nothing to drag, but the position is still needed if a pause or a second press has to
        // end this one.
        _lastPosition = screen;
        return;
    }
    if (!_dragging) {
        // Below the threshold the movement is kept for the first drag event.
        if ((screen - _pressPosition).Length() < DragThresholdPixels())
            return;
        // From here on small moves count as well. _lastPosition still equals the press position,
        // so with a threshold of 10 a first move to 12 pixels delivers 12, not 2.
        _dragging = true;
        if (drag != _pressTarget.Get()) {
            // The drag belongs to another object (a scroll view behind a button): give the press
            // up.
            _clickTarget = nullptr;
            SceneObject* release = _releaseTarget.Get();
            // A release target that is also the drag target is not told yet: the drag goes on, and
            // Release reaches it later as the drag target.
            if (release && release != drag) {
                PointerEvent pe = MakeEvent(screen, {});
                DeliverTo<PointerReleasedHandler>(
                    release, [&](PointerReleasedHandler& h) { h.OnPointerReleased(pe); });
            }
            _releaseTarget = nullptr;
        }
    }
    PointerEvent pe = MakeEvent(screen, screen - _lastPosition);
    _lastPosition = screen;
    DeliverTo<PointerDraggedHandler>(drag,
                                     [&](PointerDraggedHandler& h) { h.OnPointerDragged(pe); });
}

void UiSystem::Release(Vec2 screen) {
    if (!_held)
        return;
    _held = false;
    // What lies under the release point when it happens, before any handler changes it.
    SceneObject* click = _clickTarget.Get();
    // Compares click handlers, not the objects hit, so pressing a button's label and letting go
    // over its picture still counts as a click.
    bool sameClick = click && NearestHandler<PointerClickHandler>(HitTest(screen)) == click;
    PointerEvent pe = MakeEvent(screen, {});
    SceneObject* release = _releaseTarget.Get();
    DeliverTo<PointerReleasedHandler>(release,
                                      [&](PointerReleasedHandler& h) { h.OnPointerReleased(pe); });
    SceneObject* drag = _dragTarget.Get();
    // If the drag took the press over, `release` is null here, and the drag target gets its one
    // release through this branch.
    if (drag && drag != release)
        DeliverTo<PointerReleasedHandler>(
            drag, [&](PointerReleasedHandler& h) { h.OnPointerReleased(pe); });
    // The release handlers ran in between and may have destroyed the target, so the reference is
    // read again before `click` is used.
    if (sameClick && _clickTarget.Get() == click)
        DeliverTo<PointerClickHandler>(click,
                                       [&](PointerClickHandler& h) { h.OnPointerClick(pe); });
    // Cleared last, because the events above still need the targets. The next press starts without
    // leftovers.
    _pressed = _pressTarget = _releaseTarget = _dragTarget = _clickTarget = nullptr;
    _dragging = false;
    _lastPosition = screen;
}

}  // namespace Platform
