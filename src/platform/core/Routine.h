#pragma once
// Timed routines: C++20 coroutines returning Routine. A started routine runs at once up to its
// first wait; the world resumes it when the wait is over (see World for the frame order).
//
//   Routine Blink() {
//       image->SetActive(false);
//       co_await WaitSeconds{0.5};
//       image->SetActive(true);
//   }
//   StartRoutine(Blink());

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/Coroutine.h"

namespace Platform {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, PhysicsStep, Until, SubRoutine };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::function<bool()> until;
    std::coroutine_handle<> sub;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitRequest wait;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine frame to the caller (the scheduler), which then owns it.
    Handle Release() { return std::exchange(_handle, {}); }
    bool Valid() const { return static_cast<bool>(_handle); }

    // co_await on a routine runs it as a nested step and continues when it has finished.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle parent) noexcept {
        parent.promise().wait = {WaitKind::SubRoutine, 0, {}, Release()};
    }
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (_handle)
            _handle.destroy();
        _handle = {};
    }
    Handle _handle;
};

namespace detail {
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes at the first frame whose game time has reached now + seconds (never the same frame).
struct WaitSeconds : detail::WaitBase {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = {WaitKind::Seconds, seconds, {}, {}};
    }
};

// Resumes in the next frame's routine step.
struct NextFrame : detail::WaitBase {
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = {WaitKind::NextFrame, 0, {}, {}};
    }
};

// Resumes after drawing, at the end of this frame (or of the next one if already past it).
struct EndOfFrame : detail::WaitBase {
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = {WaitKind::EndOfFrame, 0, {}, {}};
    }
};

// Resumes after the next physics step's contacts.
struct NextPhysicsStep : detail::WaitBase {
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = {WaitKind::PhysicsStep, 0, {}, {}};
    }
};

// Resumes in the first routine step (from the next frame on) in which the condition holds.
struct WaitUntil : detail::WaitBase {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = {WaitKind::Until, 0, std::move(condition), {}};
    }
};

// Identifies a started routine; a default handle is none. Stopping a finished routine is harmless.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace Platform
