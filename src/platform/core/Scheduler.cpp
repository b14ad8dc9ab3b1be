/*
 * Runs coroutine routines and delayed calls for the world's frame loop. RoutineSystem keeps an
 * entry per routine with a stack of nested coroutine frames; Start and the Resume functions drive
 * it through Advance until it files a wait, finishes or is stopped. Because resumed code can start
 * or stop routines, stopping marks entries dead and Compact frees them once the outermost call has
 * unwound. CallScheduler keeps a list of calls, from which RunDue takes and runs those that are
 * due.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Math.h"

namespace Platform {

// Small tolerance so that waits that add up frame times land on the frame a person expects.

RoutineSystem::~RoutineSystem() {
    StopAll();
}

void RoutineSystem::DestroyFrames(Entry& e) {
    // Innermost first, since a nested routine may refer to locals of the frames awaiting it.
    for (auto it = e.stack.rbegin(); it != e.stack.rend(); ++it)
        it->destroy();
    e.stack.clear();
}

RoutineHandle RoutineSystem::Start(Routine routine, HandleId owner, HandleId runsOn, uint64_t frame,
                                   double time) {
    if (!routine.Valid())
        return {};
    auto* e = new Entry{_nextId++, {routine.Release()}, owner, runsOn, {}, 0, 0, false, false};
    _entries.push_back(e);
    // The id is copied out because Compact may free the entry; IsRunning then tells by id whether
    // the routine outlived its first run.
    RoutineHandle handle{e->id};
    ++_depth;
    Advance(*e, frame, time);
    --_depth;
    if (_depth == 0)
        Compact();
    return IsRunning(handle) ? handle : RoutineHandle{};
}

// Resumes the innermost routine and files its next wait; finished nested routines hand back to
// their parent at once.
void RoutineSystem::Advance(Entry& e, uint64_t frame, double time) {
    e.running = true;
    while (!e.dead && !e.stack.empty()) {
        Routine::Handle h = e.stack.back();
        h.promise().wait = {};
        h.resume();
        // The routine may have been stopped by its own code during resume; its frames are
        // destroyed below, once control has left them.
        if (e.dead)
            break;
        if (h.done()) {
            h.destroy();
            e.stack.pop_back();
            continue;  // the parent continues after its co_await
        }
        WaitRequest& w = h.promise().wait;
        if (w.kind == WaitKind::SubRoutine) {
            // await_suspend released the nested routine, so the stack owns its frame from here;
            // the next turn of the loop starts it.
            e.stack.push_back(Routine::Handle::from_address(w.sub.address()));
            w.sub = {};
            continue;
        }
        e.wait = std::move(w);
        e.waitFrame = frame;
        // A wait of 0.5 seconds filed at time 2 gives a wake time of 2.5; only Seconds waits read
        // it.
        e.wakeTime = time + e.wait.seconds;
        break;
    }
    e.running = false;
    if (e.stack.empty())
        e.dead = true;
    if (e.dead)
        DestroyFrames(e);
}

void RoutineSystem::Stop(RoutineHandle handle) {
    for (Entry* e : _entries)
        if (e->id == handle.id && !e->dead) {
            e->dead = true;
            // Destroying a coroutine that is not suspended is undefined, so a running entry is
            // left to Advance, which destroys its frames after resume returns.
            if (!e->running)
                DestroyFrames(*e);
        }
    if (_depth == 0)
        Compact();
}

void RoutineSystem::StopAllOf(HandleId component, bool alsoRunFor) {
    for (Entry* e : _entries)
        if (!e->dead && (e->owner == component || (alsoRunFor && e->runsOn == component))) {
            e->dead = true;
            if (!e->running)
                DestroyFrames(*e);
        }
    if (_depth == 0)
        Compact();
}

bool RoutineSystem::IsRunning(RoutineHandle handle) const {
    for (const Entry* e : _entries)
        if (e->id == handle.id)
            return !e->dead;
    return false;
}

size_t RoutineSystem::RunningCount() const {
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const Entry* e) { return !e->dead; }));
}

size_t RoutineSystem::RunningCountWhere(const std::function<bool(HandleId owner)>& counts) const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [&](const Entry* e) {
        return !e->dead && counts(e->owner);
    }));
}

void RoutineSystem::Compact() {
    std::erase_if(_entries, [](Entry* e) {
        if (!e->dead || e->running)
            return false;
        delete e;
        return true;
    });
}

template <class Pred>
void RoutineSystem::ResumeWhere(uint64_t frame, double time, Pred due) {
    ++_depth;
    // Routines started while resuming are not resumed in the same pass.
    size_t count = _entries.size();
    // Start can append to the list and move its storage, so the loop goes by index; entries are
    // separate heap objects and stay put.
    for (size_t i = 0; i < count; ++i) {
        Entry* e = _entries[i];
        if (e->dead || e->running || !due(*e))
            continue;
        Advance(*e, frame, time);
    }
    --_depth;
    if (_depth == 0)
        Compact();
}

void RoutineSystem::ResumeFrame(uint64_t frame, double time) {
    ResumeWhere(frame, time, [&](Entry& e) {
        // A wait filed in frame 7, even one of 0 seconds, is first looked at in frame 8.
        if (e.waitFrame >= frame)
            return false;
        switch (e.wait.kind) {
            case WaitKind::NextFrame:
                return true;
            case WaitKind::Seconds:
                return time + kTimeEpsilon >= e.wakeTime;
            case WaitKind::Until:
                return !e.wait.until || e.wait.until();
            default:
                return false;
        }
    });
}

void RoutineSystem::ResumeEndOfFrame(uint64_t frame, double time) {
    // One pass: a routine that waits for the end of frame again inside this step waits for the
    // next frame's end.
    ResumeWhere(frame, time, [&](Entry& e) { return e.wait.kind == WaitKind::EndOfFrame; });
}

void RoutineSystem::ResumePhysics(uint64_t frame, double time) {
    ResumeWhere(frame, time, [&](Entry& e) { return e.wait.kind == WaitKind::PhysicsStep; });
}

void RoutineSystem::StopAll() {
    for (Entry* e : _entries) {
        e->dead = true;
        if (!e->running)
            DestroyFrames(*e);
    }
    if (_depth == 0)
        Compact();
}

void CallScheduler::Schedule(HandleId owner, std::string name, double dueTime, uint64_t frame,
                             std::function<void()> call) {
    _calls.push_back({owner, std::move(name), dueTime, frame, _seq++, std::move(call)});
}

void CallScheduler::Cancel(HandleId owner, std::string_view name) {
    std::erase_if(_calls, [&](const Call& c) { return c.owner == owner && c.name == name; });
}

void CallScheduler::CancelAll(HandleId owner) {
    std::erase_if(_calls, [&](const Call& c) { return c.owner == owner; });
}

bool CallScheduler::IsScheduled(HandleId owner, std::string_view name) const {
    return std::any_of(_calls.begin(), _calls.end(),
                       [&](const Call& c) { return c.owner == owner && c.name == name; });
}

void CallScheduler::RunDue(uint64_t frame, double time) {
    // Due calls leave the list before any of them runs, so a call can schedule or cancel others
    // without disturbing the loop.
    std::vector<Call> due;
    for (auto it = _calls.begin(); it != _calls.end();) {
        if (it->frame < frame && time + kTimeEpsilon >= it->due) {
            due.push_back(std::move(*it));
            it = _calls.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // The owner is looked up right before each call, as an earlier call in the batch may have
    // destroyed it.
    for (Call& c : due)
        if (HandleTable::Resolve(c.owner))
            c.call();
}

}  // namespace Platform
