#pragma once
// The routine and scheduled-call machinery behind Component::StartRoutine and Schedule. The world
// calls the Resume* functions at their places in the frame.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace Platform {

class RoutineSystem {
public:
    ~RoutineSystem();
    // Takes the routine, runs it at once up to its first wait and files it. Returns none if it
    // finished at once.
    RoutineHandle Start(Routine routine, HandleId owner, HandleId runsOn, uint64_t frame,
                        double time);
    void Stop(RoutineHandle handle);
    // Stops every routine owned by the component; with alsoRunFor, also those run for it.
    void StopAllOf(HandleId component, bool alsoRunFor);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;
    // The routines still running whose owner (the component that started them) `counts`.
    size_t RunningCountWhere(const std::function<bool(HandleId owner)>& counts) const;

    void ResumeFrame(uint64_t frame, double time);  // next frame, seconds, until
    void ResumeEndOfFrame(uint64_t frame, double time);
    void ResumePhysics(uint64_t frame, double time);
    void StopAll();

private:
    struct Entry {
        uint64_t id;
        std::vector<Routine::Handle> stack;  // nested routines, innermost last
        HandleId owner, runsOn;
        WaitRequest wait;
        uint64_t waitFrame = 0;
        double wakeTime = 0;
        bool dead = false;
        bool running = false;
    };
    void Advance(Entry& e, uint64_t frame, double time);
    static void DestroyFrames(Entry& e);
    void Compact();
    template <class Pred>
    void ResumeWhere(uint64_t frame, double time, Pred due);

    std::vector<Entry*> _entries;
    uint64_t _nextId = 1;
    int _depth = 0;  // > 0 while resuming: entries are only marked dead, never freed
};

class CallScheduler {
public:
    void Schedule(HandleId owner, std::string name, double dueTime, uint64_t frame,
                  std::function<void()> call);
    void Cancel(HandleId owner, std::string_view name);
    void CancelAll(HandleId owner);
    bool IsScheduled(HandleId owner, std::string_view name) const;
    // Runs every call that is due (in due order), skipping calls whose owner is gone.
    void RunDue(uint64_t frame, double time);
    size_t Count() const { return _calls.size(); }

private:
    struct Call {
        HandleId owner;
        std::string name;
        double due;
        uint64_t frame;
        uint64_t seq;
        std::function<void()> call;
    };
    std::vector<Call> _calls;
    uint64_t _seq = 0;
};

}  // namespace Platform
