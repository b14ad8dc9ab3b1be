#pragma once
// Scene objects and components.
//
// A scene owns its root objects; an object owns its components and its children, in order (the
// child index is the sibling index). An object is active in the hierarchy only if it and all its
// ancestors are active. Components get their callbacks only while their object is active in the
// hierarchy and they are enabled ("live"); the order of callbacks is written once, in World.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace Platform {

class World;

// Child `index` of `parent`, or nullptr when either is missing; quietly, as ChildOrNone.
SceneObject* ChildOf(const SceneObject* parent, size_t index);
class Scene;
class Component;
class SceneObject;

// Declares the type's name (for scene files and messages) and how to make a new one (for Clone).
#define CLINIC_COMPONENT(Type)                                              \
public:                                                                     \
    static constexpr const char* TypeName = #Type;                          \
    const char* ComponentTypeName() const override {                        \
        return TypeName;                                                    \
    }                                                                       \
    std::unique_ptr<::Platform::Component> NewOfSameType() const override { \
        return std::make_unique<Type>();                                    \
    }                                                                       \
                                                                            \
private:

// The rectangle of a UI element, related to its parent's rectangle.
struct UiRect {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};   // the pivot's offset from the anchor reference point
    Vec2 sizeDelta{100, 100};  // size beyond the anchors' span
};

// One scene object: a name, an active flag, a transform, an optional UI rectangle, components
// and children. Made by Scene::CreateObject or CreateChild; destroyed through Destroy.
class SceneObject : public Trackable {
public:
    ~SceneObject() override;

    // --- identity ---
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    World& GetWorld() const { return *_world; }
    Scene* GetScene() const { return _scene; }
    // Full path from the scene root: "Canvas/Panel/Button".
    std::string Path() const;

    // --- active state ---
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    // True from Destroy until the object is freed at the end of the frame.
    bool IsDestroying() const { return _destroying; }

    // --- hierarchy ---
    SceneObject* Parent() const { return _parent; }
    size_t ChildCount() const { return _children.size(); }
    // Child by index; nullptr when out of range (logged).
    SceneObject* Child(size_t index) const;
    // Child by index; nullptr when out of range, quietly (for code whose layout check has
    // already reported a missing child once).
    SceneObject* ChildOrNone(size_t index) const {
        return index < _children.size() ? _children[index].get() : nullptr;
    }
    int SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();
    // Moves the object under another parent (nullptr: a root of its scene). With
    // keepWorldPosition the world position stays; else the local position stays.
    void SetParent(SceneObject* parent, bool keepWorldPosition = false);
    SceneObject& CreateChild(std::string name);
    // Direct child by name, or nullptr.
    SceneObject* FindChild(std::string_view name) const;
    // Descendant by a relative path "a/b/c"; "name[k]" takes the k-th child with that name.
    SceneObject* Find(std::string_view path) const;
    bool IsDescendantOf(const SceneObject& ancestor) const;

    // --- transform (world units = canvas units; rotation is about z, in degrees) ---
    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 p);
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) { _localScale = s; }
    float LocalRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees) { _localRotation = degrees; }
    Vec3 Position() const;  // world position
    void SetPosition(Vec3 world);
    Vec3 LossyScale() const;  // world scale
    float Rotation() const;   // world rotation
    // Maps a point from this object's local space to world space, and back.
    Vec3 LocalToWorld(Vec3 local) const;
    Vec3 WorldToLocal(Vec3 world) const;

    // --- UI rectangle (present on UI elements only) ---
    bool HasRect() const { return _rect.has_value(); }
    UiRect* GetUiRect() { return _rect ? &*_rect : nullptr; }
    const UiRect* GetUiRect() const { return _rect ? &*_rect : nullptr; }
    UiRect& AddRect();
    Vec2 AnchoredPosition() const { return _rect ? _rect->anchoredPosition : LocalPosition().XY(); }
    void SetAnchoredPosition(Vec2 p);
    Vec2 SizeDelta() const { return _rect ? _rect->sizeDelta : Vec2{}; }
    void SetSizeDelta(Vec2 s);
    Vec2 OffsetMin() const;  // lower-left corner from the lower-left anchor
    Vec2 OffsetMax() const;  // upper-right corner from the upper-right anchor
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // The rectangle in the object's own space (origin at the pivot), in the parent's space and
    // in world space (axis-aligned bounds). A non-UI object has an empty rectangle at its origin.
    Rect LocalRect() const;
    Rect RectInParent() const;
    Rect WorldRect() const;

    // --- components ---
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c));
        return ref;
    }
    Component& AttachComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        return out;
    }
    // First T on this object or a descendant (hierarchy order).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy)
            return nullptr;
        if (auto* t = GetComponent<T>())
            return t;
        for (auto& ch : _children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->_parent)
            if (auto* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }

    // Visits this object, then its descendants, parent before children and in child order.
    // `visit` returns void, or false to skip the children of the object it was given. Children
    // added during the walk are visited too; none may be removed meanwhile.
    template <class F>
    void ForEachInSubtree(F&& visit) {
        if constexpr (std::is_same_v<decltype(visit(*this)), bool>) {
            if (!visit(*this))
                return;
        } else {
            visit(*this);
        }
        for (size_t i = 0; i < _children.size(); ++i)
            _children[i]->ForEachInSubtree(visit);
    }

private:
    friend class Scene;
    friend class World;
    friend class Component;
    SceneObject(World& world, Scene* scene, std::string name);
    void RefreshActive(bool parentActive);
    Rect ParentLocalRect() const;
    Vec2 AnchorReference() const;

    World* _world;
    Scene* _scene;
    std::string _name;
    SceneObject* _parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;  // set when placed
    bool _destroying = false;
    bool _born = false;     // OnCreated / OnEnabled have been offered (building is done)
    Vec3 _localPosition{};  // for UI elements x/y live in the rectangle's anchored position
    Vec3 _localScale{1, 1, 1};
    float _localRotation = 0;
    std::optional<UiRect> _rect;
};

// A persistent listener list of a UI element (a button's click): calls to named operations of
// components, each with an optional fixed argument, plus listeners added by code.
using ActionArgument =
    std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>>;

struct PersistentCall {
    Ref<Component> target;
    std::string operation;
    ActionArgument argument;
};

// What an operation takes: nothing (an argument given is ignored), one kind of argument, or the
// argument as it comes (the operation checks it itself).
enum class OperationArgument { None, Bool, Int, Float, Text, Object, Any };
// "a bool", "an int", ...: for messages.
const char* DescribeOperationArgument(OperationArgument kind);

// Lists a component's operations by name (Component::VisitOperations), for running one and for
// the scene check. `run` returns false when the argument is not of the kind the operation takes;
// it is transient: call it during the visit, do not store it.
class OperationVisitor {
public:
    virtual ~OperationVisitor() = default;
    virtual void Visit(std::string_view name, OperationArgument argument,
                       const std::function<bool(const ActionArgument&)>& run) = 0;
};

namespace Detail {
template <class F>
struct OperationSignature : OperationSignature<decltype(&F::operator())> {};
template <class C, class R>
struct OperationSignature<R (C::*)() const> {
    using Argument = void;
};
template <class C, class R, class A>
struct OperationSignature<R (C::*)(A) const> {
    using Argument = std::remove_cvref_t<A>;
};
template <class T>
constexpr OperationArgument KindOf() {
    if constexpr (std::is_same_v<T, bool>)
        return OperationArgument::Bool;
    else if constexpr (std::is_same_v<T, int>)
        return OperationArgument::Int;
    else if constexpr (std::is_same_v<T, float>)
        return OperationArgument::Float;
    else if constexpr (std::is_same_v<T, std::string>)
        return OperationArgument::Text;
    else if constexpr (std::is_same_v<T, Ref<SceneObject>>)
        return OperationArgument::Object;
    else
        static_assert(std::is_same_v<T, ActionArgument>,
                      "an operation takes nothing, a bool, an int, a float, a std::string, a "
                      "Ref<SceneObject> or the ActionArgument itself");
    return OperationArgument::Any;
}
}  // namespace Detail

// Declares one operation in VisitOperations, as Describe declares a field: `run` is a lambda
// taking nothing, one argument of a kind an ActionArgument holds, or the ActionArgument.
//     Platform::Operation(v, "GoToNextPhase", [this] { GoToNextPhase(); });
//     Platform::Operation(v, "SelectPatient", [this](int number) { SelectPatient(number); });
template <class F>
void Operation(OperationVisitor& v, std::string_view name, F&& run) {
    using Argument = typename Detail::OperationSignature<std::remove_cvref_t<F>>::Argument;
    if constexpr (std::is_void_v<Argument>) {
        v.Visit(name, OperationArgument::None, [&run](const ActionArgument&) {
            run();
            return true;
        });
    } else if constexpr (std::is_same_v<Argument, ActionArgument>) {
        v.Visit(name, OperationArgument::Any, [&run](const ActionArgument& argument) {
            run(argument);
            return true;
        });
    } else {
        v.Visit(name, Detail::KindOf<Argument>(), [&run](const ActionArgument& argument) {
            const Argument* value = std::get_if<Argument>(&argument);
            if (!value)
                return false;
            run(*value);
            return true;
        });
    }
}

class UiEvent {
public:
    std::vector<PersistentCall> calls;
    void AddListener(std::function<void()> f) { _listeners.push_back(std::move(f)); }
    void RemoveAllListeners() { _listeners.clear(); }
    void Invoke() const;
    size_t ListenerCount() const { return calls.size() + _listeners.size(); }

private:
    std::vector<std::function<void()>> _listeners;
};

// Base of every component. Override the callbacks you need; each says when it runs.
class Component : public Trackable {
public:
    static constexpr const char* TypeName = "Component";
    Component() = default;
    ~Component() override;

    virtual const char* ComponentTypeName() const = 0;
    virtual std::unique_ptr<Component> NewOfSameType() const = 0;
    // Lists the designer-set fields (call the base class first).
    virtual void VisitFields(FieldVisitor&) {}
    // Lists the operations a button's persistent call may run by name (call the base class
    // first), each once with Platform::Operation.
    virtual void VisitOperations(OperationVisitor&) {}
    // Runs the named operation of VisitOperations with the argument; an argument of another
    // kind than the operation takes is logged and runs nothing. Returns false when there is no
    // operation of that name.
    bool InvokeOperation(std::string_view operation, const ActionArgument& argument);
    // The kind of argument the named operation takes; none when there is no such operation.
    std::optional<OperationArgument> FindOperation(std::string_view operation);
    // Scene validation: appends a line for every way the scene breaks this component's layout.
    virtual void CheckLayout(std::vector<std::string>& problems) const { (void)problems; }

    SceneObject& Object() const { return *_object; }
    World& GetWorld() const;
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    template <class T>
    T* GetComponent() const {
        return _object->GetComponent<T>();
    }

    // --- routines ---
    // Starts a routine owned by this component; it stops when this object is deactivated or
    // destroyed. `alsoStopsWith` is the component whose operation the routine runs, if another.
    RoutineHandle StartRoutine(Routine routine, Component* alsoStopsWith = nullptr);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // --- scheduled calls by name (not cancelled by deactivation) ---
    void Schedule(std::string name, double delaySeconds, std::function<void()> call);
    void CancelScheduled(std::string_view name);
    void CancelAllScheduled();
    bool IsScheduled(std::string_view name) const;

protected:
    // After the whole scene or clone is built (hierarchy order), once, when first live.
    virtual void OnCreated() {}
    // Each time the component becomes live (after OnCreated the first time).
    virtual void OnEnabled() {}
    // Once, at the start of the first frame in which the component is live.
    virtual void BeforeFirstFrame() {}
    // Every physics step (0.02 s), before contacts.
    virtual void EachPhysicsStep() {}
    // Every frame.
    virtual void EachFrame() {}
    // Every frame, after all EachFrame calls, scheduled calls and routines.
    virtual void AfterAllUpdates() {}
    // Each time the component stops being live.
    virtual void OnDisabled() {}
    // When the object is freed (end of the frame of Destroy), if OnCreated ran.
    virtual void OnDestroyed() {}
    // Contacts between this object's and another object's contact areas (physics step).
    virtual void ContactBegins(SceneObject& other) { (void)other; }
    virtual void ContactContinues(SceneObject& other) { (void)other; }
    virtual void ContactEnds(SceneObject& other) { (void)other; }
    // The application was paused (true) or resumed (false).
    virtual void ApplicationPaused(bool paused) { (void)paused; }

private:
    friend class SceneObject;
    friend class World;
    friend class ContactSystem;
    SceneObject* _object = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _live = false;
    bool _destroying = false;
    size_t _liveIndex = 0;
};

}  // namespace Platform
