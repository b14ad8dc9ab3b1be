/*
 * Implements the scene tree: objects that own their children and components, their transforms and
 * UI rectangles, and lookup by path. Ownership runs from a scene's root list down through the
 * child lists, while parent and scene pointers only point back. Changes of active state flow down
 * the tree, and the world is told of the components they touch. Positions are resolved through the
 * parent chain, and an object with a rectangle derives its local x and y from its anchors.
 * Components reach routines and scheduled calls through the world, under their own handle.
 */
#include "platform/core/Object.h"

#include <cmath>
#include <numbers>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace Platform {

// ---------------------------------------------------------------------------------------------
// SceneObject: identity, active state, hierarchy

SceneObject::SceneObject(World& world, Scene* scene, std::string name)
    : _world(&world), _scene(scene), _name(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children first, then components, so that nothing outlives what it belongs to.
    _children.clear();
    _components.clear();
}

std::string SceneObject::Path() const {
    std::string path = _name;
    // Siblings of one name share a path, since no [n] suffix is written; looking such a path up
    // gives the first of them.
    for (const SceneObject* p = _parent; p; p = p->_parent)
        path = p->_name + "/" + path;
    return path;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    // Written before the refresh, so this line comes ahead of any trace the liveness updates
    // cause.
    if (_born && _world->SceneStarted() && _world->Tracing())
        _world->TraceWrite(TraceEvent("active").Str("object", Path()).Bool("value", active));
    RefreshActive(_parent ? _parent->_activeInHierarchy : true);
}

// Works out the effective state from the parent's and this object's own flag, and goes down only
// when it changed. A child that is switched off itself stays off when its parent is switched on,
// so its whole subtree is skipped.
void SceneObject::RefreshActive(bool parentActive) {
    bool now = parentActive && _activeSelf && !_destroying;
    bool changed = now != _activeInHierarchy;
    _activeInHierarchy = now;
    if (!changed)
        return;
    // Components of an object not yet born are passed over; AttachComponent and
    // Component::SetEnabled hold back on the same flag. The loops go by index, so they stay valid
    // if an update makes a list grow.
    if (_born)
        for (size_t i = 0; i < _components.size(); ++i)
            _world->UpdateLiveness(*_components[i]);
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->RefreshActive(_activeInHierarchy);
}

// A null parent gives null, so calls can be nested: ChildOf(ChildOf(o, 0), 2).
SceneObject* ChildOf(const SceneObject* parent, size_t index) {
    return parent ? parent->ChildOrNone(index) : nullptr;
}

SceneObject* SceneObject::Child(size_t index) const {
    if (index >= _children.size()) {
        Log::Warning("\"" + Path() + "\" has no child " + std::to_string(index));
        return nullptr;
    }
    return _children[index].get();
}

int SceneObject::SiblingIndex() const {
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

// The index counts positions after the object has been taken out: with A, B, C, moving A to 1
// gives B, A, C. An index past the end means last, which SetAsLastSibling relies on.
void SceneObject::SetSiblingIndex(size_t index) {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    int current = SiblingIndex();
    if (current < 0)
        return;
    // Ownership is taken out first; erasing an entry that still owned the object would destroy it.
    auto self = std::move(list[current]);
    list.erase(list.begin() + current);
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void SceneObject::SetAsLastSibling() {
    SetSiblingIndex(SIZE_MAX);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPosition) {
    if (parent == _parent)
        return;
    // A loop in the parent chain would make every upward walk, such as Path, run forever.
    if (parent && (parent == this || parent->IsDescendantOf(*this))) {
        Log::Error("cannot put \"" + Path() + "\" under its own descendant");
        return;
    }
    // Read before the move, because Position goes through the current parent.
    Vec3 world = Position();
    auto& from = _parent ? _parent->_children : _scene->_roots;
    int index = SiblingIndex();
    std::unique_ptr<SceneObject> self = std::move(from[index]);
    from.erase(from.begin() + index);
    _parent = parent;
    if (parent) {
        parent->_children.push_back(std::move(self));
        if (parent->_scene != _scene) {
            // The whole subtree changes scene, since each object uses its own _scene to create
            // children and to find its root list.
            ForEachInSubtree([&](SceneObject& o) { o._scene = parent->_scene; });
        }
    } else {
        // An object taken off its parent becomes the last root of the scene it is already in.
        _scene->_roots.push_back(std::move(self));
    }
    // Only the position is kept. Rotation and scale stay as local values, so their world results
    // follow the new parent.
    if (keepWorldPosition)
        SetPosition(world);
    // The new parent may differ from the old one in active state.
    RefreshActive(_parent ? _parent->_activeInHierarchy : true);
}

SceneObject& SceneObject::CreateChild(std::string name) {
    return _scene->CreateObject(std::move(name), this);
}

// Looks at direct children only and compares the whole name, so a slash or an [n] suffix has no
// special meaning here, unlike in Find.
SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (auto& c : _children)
        if (c->_name == name)
            return c.get();
    return nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    return FindByPath(_children, path);
}

// The walk starts at the parent, so an object is not its own descendant; SetParent tests for that
// case separately.
bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = _parent; p; p = p->_parent)
        if (p == &ancestor)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// SceneObject: transform

static Vec3 ApplyTrs(Vec3 local, Vec3 position, Vec3 scale, float degrees) {
    // Scale comes first, then a counterclockwise turn about z, then the offset. Local (1, 0) with
    // scale 2, 90 degrees and position (10, 0) becomes (2, 0), then (0, 2), then (10, 2).
    float x = local.x * scale.x, y = local.y * scale.y;
    if (degrees != 0) {
        float r = degrees * std::numbers::pi_v<float> / 180.0f;
        float c = std::cos(r), s = std::sin(r);
        float rx = x * c - y * s, ry = x * s + y * c;
        x = rx;
        y = ry;
    }
    return {position.x + x, position.y + y, position.z + local.z * scale.z};
}

// Undoes the steps of ApplyTrs in reverse order: offset, turn, scale. With the same values, (10,
// 2) becomes (0, 2), then (2, 0), then (1, 0).
static Vec3 InverseTrs(Vec3 world, Vec3 position, Vec3 scale, float degrees) {
    float x = world.x - position.x, y = world.y - position.y;
    if (degrees != 0) {
        float r = -degrees * std::numbers::pi_v<float> / 180.0f;
        float c = std::cos(r), s = std::sin(r);
        float rx = x * c - y * s, ry = x * s + y * c;
        x = rx;
        y = ry;
    }
    // A zero scale cannot be undone, so that axis reads as 0 instead of infinity or NaN.
    auto div = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
    return {div(x, scale.x), div(y, scale.y), div(world.z - position.z, scale.z)};
}

Vec3 SceneObject::LocalPosition() const {
    if (!_rect)
        return _localPosition;
    // Worked out on each call, so a UI element follows when its parent's rectangle or the screen's
    // proportions change. Only z is stored directly.
    Vec2 p = AnchorReference() + _rect->anchoredPosition;
    return {p.x, p.y, _localPosition.z};
}

void SceneObject::SetLocalPosition(Vec3 p) {
    if (_rect) {
        // Stores the distance from the anchor reference, so that LocalPosition adds it back and
        // returns p.
        _rect->anchoredPosition = p.XY() - AnchorReference();
        _localPosition.z = p.z;
    } else {
        _localPosition = p;
    }
}

Vec3 SceneObject::LocalToWorld(Vec3 local) const {
    Vec3 p = ApplyTrs(local, LocalPosition(), _localScale, _localRotation);
    return _parent ? _parent->LocalToWorld(p) : p;
}

Vec3 SceneObject::WorldToLocal(Vec3 world) const {
    // The recursion undoes the outermost parent first and this object's own transform last, the
    // reverse of LocalToWorld.
    Vec3 p = _parent ? _parent->WorldToLocal(world) : world;
    return InverseTrs(p, LocalPosition(), _localScale, _localRotation);
}

Vec3 SceneObject::Position() const {
    // LocalPosition is already in the parent's space, so the parent's LocalToWorld is the right
    // one; this object's own would apply its offset twice.
    return _parent ? _parent->LocalToWorld(LocalPosition()) : LocalPosition();
}

void SceneObject::SetPosition(Vec3 world) {
    SetLocalPosition(_parent ? _parent->WorldToLocal(world) : world);
}

// Multiplies the scales axis by axis and leaves rotation out. A child turned 90 degrees under a
// parent scaled (2, 1) still reports 2 for x, although its x axis then runs along the parent's y.
Vec3 SceneObject::LossyScale() const {
    Vec3 s = _localScale;
    for (const SceneObject* p = _parent; p; p = p->_parent)
        s = {s.x * p->_localScale.x, s.y * p->_localScale.y, s.z * p->_localScale.z};
    return s;
}

// Adds up the angles in degrees without wrapping: 270 under a parent at 180 gives 450.
float SceneObject::Rotation() const {
    float r = _localRotation;
    for (const SceneObject* p = _parent; p; p = p->_parent)
        r += p->_localRotation;
    return r;
}

// ---------------------------------------------------------------------------------------------
// SceneObject: UI rectangle

UiRect& SceneObject::AddRect() {
    if (!_rect) {
        // The plain position is turned into an anchored one, so gaining a rectangle does not move
        // the object. The order matters: SetLocalPosition writes anchoredPosition only once the
        // rectangle exists.
        Vec3 p = _localPosition;
        _rect.emplace();
        SetLocalPosition(p);
    }
    return *_rect;
}

Rect SceneObject::ParentLocalRect() const {
    // A parent without a rectangle gives an empty one at its origin, so the anchors have no effect
    // and anchoredPosition acts as a plain local position.
    if (_parent)
        return _parent->LocalRect();
    // A root UI element is laid out in the screen, centred on the world origin.
    Vec2 size = _world->GetCamera().WorldSize();
    return {-size.x / 2, -size.y / 2, size.x, size.y};
}

// The point in the parent's space that anchoredPosition is measured from; _rect must be set. The
// pivot picks a place between the two anchors: in a parent 400 wide starting at x = -200, anchors
// 0.5 and 1 with pivot 0.5 give ax = 0.75 and x = 100.
Vec2 SceneObject::AnchorReference() const {
    Rect pr = ParentLocalRect();
    const UiRect& r = *_rect;
    float ax = r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x;
    float ay = r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y;
    return {pr.x + ax * pr.width, pr.y + ay * pr.height};
}

// The rectangle in the object's own space, with the pivot at the origin and no scale or rotation
// applied. The size is sizeDelta plus the anchors' share of the parent: anchors 0 and 1 in a
// parent 400 wide with sizeDelta -20 give 380, and pivot 0.5 puts the left edge at -190.
Rect SceneObject::LocalRect() const {
    if (!_rect)
        return {};
    Rect pr = ParentLocalRect();
    const UiRect& r = *_rect;
    float w = r.sizeDelta.x + (r.anchorMax.x - r.anchorMin.x) * pr.width;
    float h = r.sizeDelta.y + (r.anchorMax.y - r.anchorMin.y) * pr.height;
    return {-r.pivot.x * w, -r.pivot.y * h, w, h};
}

Rect SceneObject::RectInParent() const {
    Rect l = LocalRect();
    Vec3 a = ApplyTrs({l.x, l.y, 0}, LocalPosition(), _localScale, _localRotation);
    Vec3 b =
        ApplyTrs({l.x + l.width, l.y + l.height, 0}, LocalPosition(), _localScale, _localRotation);
    // A negative scale or a half turn swaps the corners, so the lower value is picked on each
    // axis.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Gives the upright box around the rectangle in world space. All four corners are needed, because
// after a turn any of them can be the outermost: a 100 x 100 square turned 45 degrees gives about
// 141 x 141.
Rect SceneObject::WorldRect() const {
    Rect l = LocalRect();
    Vec3 corners[4] = {LocalToWorld({l.x, l.y, 0}), LocalToWorld({l.x + l.width, l.y, 0}),
                       LocalToWorld({l.x, l.y + l.height, 0}),
                       LocalToWorld({l.x + l.width, l.y + l.height, 0})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void SceneObject::SetAnchoredPosition(Vec2 p) {
    if (_rect)
        _rect->anchoredPosition = p;
    else
        _localPosition = {p.x, p.y, _localPosition.z};
}

void SceneObject::SetSizeDelta(Vec2 s) {
    if (_rect)
        _rect->sizeDelta = s;
}

// Distance from the anchorMin point to the lower-left corner, before scale and rotation. The parts
// that depend on the parent's size cancel out. With anchoredPosition 10, sizeDelta 100 and pivot
// 0.5 it is 10 - 50 = -40.
Vec2 SceneObject::OffsetMin() const {
    if (!_rect)
        return {};
    return {_rect->anchoredPosition.x - _rect->sizeDelta.x * _rect->pivot.x,
            _rect->anchoredPosition.y - _rect->sizeDelta.y * _rect->pivot.y};
}

// The same for the upper-right corner and anchorMax: the values used for OffsetMin give 10 + 50 =
// 60. The two offsets differ by sizeDelta.
Vec2 SceneObject::OffsetMax() const {
    if (!_rect)
        return {};
    return {_rect->anchoredPosition.x + _rect->sizeDelta.x * (1 - _rect->pivot.x),
            _rect->anchoredPosition.y + _rect->sizeDelta.y * (1 - _rect->pivot.y)};
}

// Moves the lower-left corner and leaves the upper-right one in place. Going from -40 to -20 makes
// d 20, sizeDelta 80 and anchoredPosition 20, so OffsetMax is still 20 + 40 = 60.
void SceneObject::SetOffsetMin(Vec2 v) {
    if (!_rect)
        return;
    Vec2 d = v - OffsetMin();
    _rect->sizeDelta = _rect->sizeDelta - d;
    _rect->anchoredPosition =
        _rect->anchoredPosition + Vec2{d.x * (1 - _rect->pivot.x), d.y * (1 - _rect->pivot.y)};
}

// The mirror of SetOffsetMin: the size grows by d and the pivot's share of d goes into the
// position, which leaves OffsetMin unchanged.
void SceneObject::SetOffsetMax(Vec2 v) {
    if (!_rect)
        return;
    Vec2 d = v - OffsetMax();
    _rect->sizeDelta = _rect->sizeDelta + d;
    _rect->anchoredPosition =
        _rect->anchoredPosition + Vec2{d.x * _rect->pivot.x, d.y * _rect->pivot.y};
}

Component& SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    // Taken before the move empties the pointer. The reference stays valid when the list grows,
    // since only the owning pointers move.
    Component& c = *component;
    c._object = this;
    _components.push_back(std::move(component));
    if (_born)
        _world->UpdateLiveness(c);
    return c;
}

// ---------------------------------------------------------------------------------------------
// UiEvent

void UiEvent::Invoke() const {
    // Copies: a listener may change the lists.
    auto calls = this->calls;
    auto listeners = _listeners;
    for (const PersistentCall& call : calls) {
        // Resolved just before its call, so a target destroyed by an earlier call in this loop is
        // skipped with a warning, and the remaining calls still run.
        Component* target = call.target.Get();
        if (!target) {
            Log::Warning("a listener's target is gone: " + call.operation);
            continue;
        }
        if (!target->InvokeOperation(call.operation, call.argument))
            Log::Warning(std::string(target->ComponentTypeName()) + " has no operation " +
                         call.operation);
    }
    for (auto& f : listeners)
        f();
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

World& Component::GetWorld() const {
    // Needs _object, which AttachComponent sets after the component has been constructed.
    return _object->GetWorld();
}

const char* DescribeOperationArgument(OperationArgument kind) {
    switch (kind) {
        case OperationArgument::None:
            return "no argument";
        case OperationArgument::Bool:
            return "a bool";
        case OperationArgument::Int:
            return "an int";
        case OperationArgument::Float:
            return "a float";
        case OperationArgument::Text:
            return "a text";
        case OperationArgument::Object:
            return "an object";
        case OperationArgument::Any:
            break;
    }
    return "any argument";
}

// VisitOperations lists the component's operations to the visitor, which runs the first one with
// the wanted name. True means the name exists, even if the argument did not fit; that case is
// logged here, so UiEvent::Invoke warns only about unknown names.
bool Component::InvokeOperation(std::string_view operation, const ActionArgument& argument) {
    struct Runner : OperationVisitor {
        std::string_view wanted;
        const ActionArgument* argument = nullptr;
        std::optional<OperationArgument> found;
        bool ran = false;
        void Visit(std::string_view name, OperationArgument kind,
                   const std::function<bool(const ActionArgument&)>& run) override {
            if (found || name != wanted)
                return;
            found = kind;
            ran = run(*argument);
        }
    } runner;
    runner.wanted = operation;
    runner.argument = &argument;
    VisitOperations(runner);
    if (!runner.found)
        return false;
    if (!runner.ran)
        Log::Warning(std::string(ComponentTypeName()) + ": " + std::string(operation) + " needs " +
                     DescribeOperationArgument(*runner.found));
    return true;
}

// Gives the argument kind without running anything. The first match wins, as in InvokeOperation,
// so both pick the same entry for a repeated name.
std::optional<OperationArgument> Component::FindOperation(std::string_view operation) {
    struct Finder : OperationVisitor {
        std::string_view wanted;
        std::optional<OperationArgument> found;
        void Visit(std::string_view name, OperationArgument kind,
                   const std::function<bool(const ActionArgument&)>&) override {
            if (!found && name == wanted)
                found = kind;
        }
    } finder;
    finder.wanted = operation;
    VisitOperations(finder);
    return finder.found;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    // Before the component is attached and its object born, only the flag is stored.
    if (_object && _object->_born)
        _object->_world->UpdateLiveness(*this);
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroying && _object && _object->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine, Component* alsoStopsWith) {
    World& w = GetWorld();
    // Only the object's state counts here: a disabled component on an active object can still
    // start a routine.
    if (!_object->ActiveInHierarchy()) {
        Log::Warning(std::string("a routine of ") + ComponentTypeName() + " on \"" +
                     _object->Path() + "\" was not started: the object is inactive");
        return {};
    }
    return w._routines.Start(std::move(routine), Handle(),
                             alsoStopsWith ? alsoStopsWith->Handle() : HandleId{}, w.Frame(),
                             w.Time());
}

void Component::StopRoutine(RoutineHandle handle) {
    GetWorld()._routines.Stop(handle);
}
void Component::StopAllRoutines() {
    GetWorld()._routines.StopAllOf(Handle(), false);
}

void Component::Schedule(std::string name, double delaySeconds, std::function<void()> call) {
    World& w = GetWorld();
    // The delay becomes an absolute game time: 2 seconds asked for at 12.5 is due at 14.5. The
    // component's handle goes with the name, and cancelling passes the same pair.
    w._calls.Schedule(Handle(), std::move(name), w.Time() + delaySeconds, w.Frame(),
                      std::move(call));
}

void Component::CancelScheduled(std::string_view name) {
    GetWorld()._calls.Cancel(Handle(), name);
}
void Component::CancelAllScheduled() {
    GetWorld()._calls.CancelAll(Handle());
}
bool Component::IsScheduled(std::string_view name) const {
    return GetWorld()._calls.IsScheduled(Handle(), name);
}

// ---------------------------------------------------------------------------------------------
// Scene, registry, paths

std::string Scene::Name() const {
    auto slash = _path.find_last_of('/');
    return slash == std::string::npos ? _path : _path.substr(slash + 1);
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*_world, this, std::move(name)));
    SceneObject& o = *object;
    if (parent) {
        // The child follows its parent's scene, which need not be the scene this was called on.
        o._scene = parent->_scene;
        o._parent = parent;
        parent->_children.push_back(std::move(object));
    } else {
        _roots.push_back(std::move(object));
    }
    // Set directly, as there are no children or components to refresh yet. The world is told last,
    // when the object is fully linked into the tree.
    o._activeInHierarchy = (parent ? parent->_activeInHierarchy : true) && o._activeSelf;
    _world->NoteBirth(o);
    return o;
}

SceneObject* Scene::Find(std::string_view path) const {
    return FindByPath(_roots, path);
}

int SceneRegistry::Add(std::string path, SceneBuilder build, std::vector<std::string> next) {
    _entries.push_back({std::move(path), std::move(build), std::move(next)});
    return static_cast<int>(_entries.size()) - 1;
}

// Tries the alias first, then a full path, then the part after the last slash. With "A/Main" and
// "B/Main" registered, "A/Main" gives 0 but "Main" gives -1. An alias that returns an empty text
// leaves the name as asked.
int SceneRegistry::Resolve(std::string_view pathOrName) const {
    std::string name(pathOrName);
    if (_alias) {
        std::string mapped = _alias(pathOrName);
        if (!mapped.empty())
            name = mapped;
    }
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].path == name)
            return static_cast<int>(i);
    int found = -1;
    for (size_t i = 0; i < _entries.size(); ++i) {
        const std::string& p = _entries[i].path;
        auto slash = p.find_last_of('/');
        std::string_view shortName = slash == std::string::npos
                                         ? std::string_view(p)
                                         : std::string_view(p).substr(slash + 1);
        if (shortName == name) {
            if (found >= 0)
                return -1;  // ambiguous
            found = static_cast<int>(i);
        }
    }
    return found;
}

const SceneEntry* SceneRegistry::Entry(int index) const {
    // Accepts the -1 that Resolve returns for no match, so its result can be passed straight in.
    if (index < 0 || index >= static_cast<int>(_entries.size()))
        return nullptr;
    return &_entries[static_cast<size_t>(index)];
}

// Goes down one level per path part; "Panel/Row[2]/Label" takes the third child named Row under
// Panel. An empty path finds nothing.
SceneObject* FindByPath(const std::vector<std::unique_ptr<SceneObject>>& candidates,
                        std::string_view path) {
    const std::vector<std::unique_ptr<SceneObject>>* level = &candidates;
    SceneObject* found = nullptr;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        size_t wanted = 0;
        if (!part.empty() && part.back() == ']') {
            auto open = part.rfind('[');
            if (open == std::string_view::npos)
                return nullptr;
            wanted = 0;
            // Takes the text between the brackets: for "Row[12]", open is 3 and the size 7, which
            // leaves the 2 characters "12". Anything but digits means not found.
            for (char c : part.substr(open + 1, part.size() - open - 2)) {
                if (c < '0' || c > '9')
                    return nullptr;
                wanted = wanted * 10 + static_cast<size_t>(c - '0');
            }
            part = part.substr(0, open);
        }
        found = nullptr;
        size_t seen = 0;
        // The name is compared first, so seen counts only objects of that name.
        for (auto& o : *level)
            if (o->Name() == part && seen++ == wanted) {
                found = o.get();
                break;
            }
        if (!found)
            return nullptr;
        // The search goes on only under the object chosen and never tries another of the same
        // name: with two Panels, "Panel/X" fails if only the second holds X.
        level = &found->Children();
    }
    return found;
}

}  // namespace Platform
