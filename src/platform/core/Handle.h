#pragma once
// Safe handles. Every scene object and component is registered in one table of slots with a
// generation; a handle is (slot, generation) and reads as none once its target is gone.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Platform {

struct HandleId {
    uint32_t slot = 0;  // 0 means none
    uint32_t generation = 0;
    constexpr bool IsNone() const { return slot == 0; }
    constexpr bool operator==(const HandleId&) const = default;
    constexpr auto operator<=>(const HandleId&) const = default;
};

class Trackable;

// The process-wide slot table (main thread only).
class HandleTable {
public:
    static HandleId Register(Trackable* target);
    static void Release(HandleId id);
    static Trackable* Resolve(HandleId id);
    static size_t LiveCount();
};

// Base of everything a handle can point to. Not copyable: a copy is a new, separate thing.
class Trackable {
public:
    Trackable() : _handle(HandleTable::Register(this)) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() { HandleTable::Release(_handle); }
    HandleId Handle() const { return _handle; }
    // Creation sequence number: later-made things have larger numbers (deterministic ordering).
    uint64_t Serial() const { return _serial; }

private:
    HandleId _handle;
    uint64_t _serial = NextSerial();
    static uint64_t NextSerial();
};

// A safe, copyable reference to a T (a SceneObject or a component type). Reads as none once the
// target is destroyed. Get() returns nullptr then; operator-> on none is a programming error.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _id(target ? static_cast<const Trackable*>(target)->Handle() : HandleId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return static_cast<T*>(HandleTable::Resolve(_id)); }
    T* operator->() const {
        T* p = Get();
        if (!p)
            __builtin_trap();  // a call through a none handle: check first
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNone() const { return Get() == nullptr; }
    HandleId Id() const { return _id; }
    void SetId(HandleId id) { _id = id; }
    HandleId* RawId() { return &_id; }
    bool operator==(const Ref& o) const { return _id == o._id; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    HandleId _id;
};

}  // namespace Platform
