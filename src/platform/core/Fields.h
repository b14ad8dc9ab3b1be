/*
 * Gives field visitors one type-erased view of differently typed fields. Describe chooses the form
 * at compile time: component references, asset pointers, vectors of these, and enumerations become
 * small structs holding an untyped pointer and function pointers that know the real type, while
 * other fields go through as a plain pointer inside FieldRef. The result is handed to
 * FieldVisitor::Field, so one visitor can read or write a field without knowing the component's
 * class. The pointers lead into the described object, which must outlive their use.
 */
#pragma once
// Field description of components. Each component type lists its designer-set fields once, in
// VisitFields; the scene loader sets them by name, the validator checks them and Clone copies them
// (with references into the cloned tree re-pointed).

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace Platform {

class SceneObject;
class Component;
class UiEvent;

// A reference to a component of some type, type-erased.
struct ComponentRefField {
    // The raw handle is not tied to a type here, so a visitor has accepts to test a component
    // before storing its id.
    HandleId* id;
    bool (*accepts)(Component*);
    const char* typeName;
};

// A list of component references, type-erased.
struct ComponentRefListField {
    // Really a std::vector<Ref<C>>*. It must go back as the first argument of the functions below,
    // which cast it to that type unchecked.
    void* list;
    size_t (*size)(void*);
    void (*resize)(void*, size_t);
    // The index must be below size(), as the vector is indexed without a bounds check.
    HandleId (*get)(void*, size_t);
    void (*set)(void*, size_t, HandleId);
    bool (*accepts)(Component*);
    const char* typeName;
};

// An asset slot (std::shared_ptr<const PictureOrOther>), type-erased.
struct AssetField {
    void* slot;
    AssetKind kind;
    std::shared_ptr<const Asset> (*get)(void*);
    // An asset of another type than the slot's is stored as null, because the dynamic cast in
    // Describe then yields null.
    void (*set)(void*, std::shared_ptr<const Asset>);
};

// A list of asset slots.
struct AssetListField {
    void* list;
    AssetKind kind;
    size_t (*size)(void*);
    void (*resize)(void*, size_t);
    std::shared_ptr<const Asset> (*get)(void*, size_t);
    void (*set)(void*, size_t, std::shared_ptr<const Asset>);
};

// A 32-bit enumeration stored as its integer value.
struct EnumField {
    void* value;
    int (*get)(void*);
    void (*set)(void*, int);
};

using FieldRef =
    std::variant<bool*, int*, float*, std::string*, Vec2*, Vec3*, Color*, Ref<SceneObject>*,
                 std::vector<Ref<SceneObject>>*, ComponentRefField, ComponentRefListField,
                 AssetField, AssetListField, EnumField, UiEvent*, std::vector<int>*,
                 std::vector<float>*, std::vector<std::string>*, std::vector<Vec3>*>;

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(std::string_view name, FieldRef ref) = 0;
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsSharedAsset : std::false_type {};
// Derives from is_base_of, so a shared pointer to something that is no Asset, such as
// std::shared_ptr<const std::string>, still gives false.
template <class T>
struct IsSharedAsset<std::shared_ptr<const T>> : std::is_base_of<Asset, T> {
    using Target = T;
};
template <class T>
constexpr bool IsComponentRef() {
    // Has to be if constexpr: the primary IsRef has no Target, so naming it for an int would not
    // compile.
    if constexpr (IsRef<T>::value)
        return !std::is_same_v<typename IsRef<T>::Target, SceneObject>;
    else
        return false;
}
template <class T>
AssetKind KindOf() {
    // Builds a temporary T just to ask its kind, so an asset type used in a field needs a default
    // constructor.
    return T().Kind();
}
}  // namespace detail

// Describes one field to the visitor; picks the right erased form for references and assets.
template <class T>
void Describe(FieldVisitor& v, std::string_view name, T& field) {
    if constexpr (detail::IsComponentRef<T>()) {
        using C = typename detail::IsRef<T>::Target;
        v.Field(name, ComponentRefField{field.RawId(),
                                        [](Component* c) { return dynamic_cast<C*>(c) != nullptr; },
                                        C::TypeName});
    } else if constexpr (detail::IsSharedAsset<T>::value) {
        using A = typename detail::IsSharedAsset<T>::Target;
        v.Field(name, AssetField{&field, detail::KindOf<A>(),
                                 [](void* s) -> std::shared_ptr<const Asset> {
                                     // The cast must name the exact pointer type of the field;
                                     // shared_ptr<const Asset> is a different type, reached by the
                                     // conversion on return.
                                     return *static_cast<std::shared_ptr<const A>*>(s);
                                 },
                                 [](void* s, std::shared_ptr<const Asset> a) {
                                     *static_cast<std::shared_ptr<const A>*>(s) =
                                         std::dynamic_pointer_cast<const A>(a);
                                 }});
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == 4, "enumerations are 32-bit");
        v.Field(name,
                EnumField{&field, [](void* p) { return static_cast<int>(*static_cast<T*>(p)); },
                          [](void* p, int x) { *static_cast<T*>(p) = static_cast<T>(x); }});
    } else {
        // The variant alternative follows from the pointer's type, so a field type that no
        // alternative accepts is a compile error here.
        v.Field(name, FieldRef{&field});
    }
}

// Preferred over the general Describe as the more specialised overload. The constraint leaves out
// Ref<SceneObject>, whose vector has a plain alternative in FieldRef.
template <class C>
void Describe(FieldVisitor& v, std::string_view name,
              std::vector<Ref<C>>& field) requires(!std::is_same_v<C, SceneObject>) {
    using L = std::vector<Ref<C>>;
    v.Field(name, ComponentRefListField{
                      &field, [](void* l) { return static_cast<L*>(l)->size(); },
                      [](void* l, size_t n) { static_cast<L*>(l)->resize(n); },
                      [](void* l, size_t i) { return (*static_cast<L*>(l))[i].Id(); },
                      [](void* l, size_t i, HandleId id) { (*static_cast<L*>(l))[i].SetId(id); },
                      [](Component* c) { return dynamic_cast<C*>(c) != nullptr; }, C::TypeName});
}

template <class A>
void Describe(FieldVisitor& v, std::string_view name,
              std::vector<std::shared_ptr<const A>>& field) requires std::is_base_of_v<Asset, A> {
    using L = std::vector<std::shared_ptr<const A>>;
    v.Field(name, AssetListField{&field, detail::KindOf<A>(),
                                 [](void* l) { return static_cast<L*>(l)->size(); },
                                 [](void* l, size_t n) { static_cast<L*>(l)->resize(n); },
                                 [](void* l, size_t i) -> std::shared_ptr<const Asset> {
                                     return (*static_cast<L*>(l))[i];
                                 },
                                 [](void* l, size_t i, std::shared_ptr<const Asset> a) {
                                     (*static_cast<L*>(l))[i] =
                                         std::dynamic_pointer_cast<const A>(a);
                                 }});
}

}  // namespace Platform
