/*
 * Jobs move between two lists guarded by one mutex: _queue holds those waiting, _running the ids
 * of those a thread is working on. Workers, WaitUntil and RunUntil each move an entry from the
 * first to the second, release the mutex and call Run, which removes the id and requeues a job
 * that has not ended. An id in neither list therefore counts as ended, and WaitUntil relies on
 * that.
 */
#include "platform/sdl/WorkerPool.h"

#include <algorithm>

namespace Platform {

WorkerPool::WorkerPool(unsigned workers) {
#if CLINIC_THREADS
    for (unsigned i = 0; i < workers; ++i)
        _threads.emplace_back([this] { Work(); });
#else
    (void)workers;
#endif
}

WorkerPool::~WorkerPool() {
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _stopping = true;
        _queue.clear();
        _queued.notify_all();
        // Waiting releases the mutex, which Run needs to take its id off the list. This also
        // covers jobs run by callers of WaitUntil or RunUntil, which the joins below would not.
        _finished.wait(lock, [&] { return _running.empty(); });
    }
    for (std::thread& t : _threads)
        t.join();
}

WorkerPool& WorkerPool::Shared() {
#if CLINIC_THREADS
    // 8 cores give 5 - 1 = 4 workers, 3 cores give 2, and an unknown count, reported as 0, gives
    // 1.
    static WorkerPool pool(std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1);
#else
    static WorkerPool pool(0);
#endif
    return pool;
}

uint64_t WorkerPool::Add(int priority, Steps job) {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back({++_lastId, priority, std::move(job)});
    _queued.notify_one();
    return _lastId;
}

uint64_t WorkerPool::Add(int priority, std::function<void()> job) {
    // Ignores the time limit and reports an end at once, so such a job is never requeued.
    return Add(priority, [job = std::move(job)](Clock::time_point) {
        job();
        return true;
    });
}

void WorkerPool::Raise(uint64_t id, int priority) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (Entry& q : _queue)
        if (q.id == id)
            q.priority = std::min(q.priority, priority);
}

void WorkerPool::Wait(uint64_t id) {
    WaitUntil(id, Clock::time_point::max());
}

bool WorkerPool::WaitUntil(uint64_t id, Clock::time_point until) {
    std::unique_lock<std::mutex> lock(_mutex);
    auto running = [&] {
        return std::find(_running.begin(), _running.end(), id) != _running.end();
    };
    for (;;) {
        auto queued =
            std::find_if(_queue.begin(), _queue.end(), [&](const Entry& q) { return q.id == id; });
        if (queued != _queue.end()) {
            // Taken whatever its priority. Erasing it and marking it running happen under the same
            // lock, so no other thread can take it as well.
            Entry taken = std::move(*queued);
            _queue.erase(queued);
            _running.push_back(id);
            lock.unlock();
            if (Run(taken, until))
                return true;
            if (Clock::now() >= until)
                return false;
            // While the mutex was free a worker may have picked the requeued job up, so both lists
            // are searched again.
            lock.lock();
            continue;
        }
        if (!running())
            return true;  // ended (or never queued)
        // Running on another thread: until it ends, or a slice there puts it back.
        if (until == Clock::time_point::max())
            _finished.wait(lock, [&] { return !running(); });
        else if (!_finished.wait_until(lock, until, [&] { return !running(); }))
            return false;
    }
}

bool WorkerPool::Drop(uint64_t id) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto queued =
        std::find_if(_queue.begin(), _queue.end(), [&](const Entry& q) { return q.id == id; });
    if (queued == _queue.end())
        return false;
    _queue.erase(queued);
    return true;
}

size_t WorkerPool::RunUntil(Clock::time_point until) {
    size_t ran = 0;
    for (;;) {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_queue.empty() || Clock::now() >= until)
            return ran;
        // A job that did not end is back at the head, so the next turn may take it again; each
        // turn counts as a step.
        Entry taken = TakeNext();
        lock.unlock();
        Run(taken, until);
        ++ran;
    }
}

size_t WorkerPool::Queued() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _queue.size();
}

WorkerPool::Entry WorkerPool::TakeNext() {
    size_t best = 0;
    // The strict comparison keeps the earliest among equals: priorities 3, 1, 1 give the second
    // entry.
    for (size_t i = 1; i < _queue.size(); ++i)
        if (_queue[i].priority < _queue[best].priority)
            best = i;
    Entry taken = std::move(_queue[best]);
    _queue.erase(_queue.begin() + static_cast<std::ptrdiff_t>(best));
    _running.push_back(taken.id);
    return taken;
}

bool WorkerPool::Run(Entry& taken, Clock::time_point until) {
    const bool ended = taken.job(until);
    std::lock_guard<std::mutex> lock(_mutex);
    // Removal and requeueing share one lock; between two, a waiter could find the id in neither
    // list and take the job as ended.
    _running.erase(std::find(_running.begin(), _running.end(), taken.id));
    // Not ended: first of its priority again, where it stopped (unless the pool is stopping).
    if (!ended && !_stopping) {
        _queue.insert(_queue.begin(), std::move(taken));
        _queued.notify_one();
    }
    // Waiters may be after different ids, so all of them must look again.
    _finished.notify_all();
    return ended;
}

void WorkerPool::Work() {
    for (;;) {
        std::unique_lock<std::mutex> lock(_mutex);
        // The queue is checked again on waking, since a waiting caller may have taken the job
        // first.
        _queued.wait(lock, [&] { return _stopping || !_queue.empty(); });
        if (_stopping)
            return;
        Entry taken = TakeNext();
        lock.unlock();
        Run(taken, Clock::time_point::max());
    }
}

}  // namespace Platform
