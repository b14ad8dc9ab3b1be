#pragma once
// One pool of worker threads for the backend's slow jobs (rasterising pictures): started once and
// kept for the program's life, each worker taking the most urgent job queued (the lowest
// priority number; among equals the oldest). The workers keep the program's own scheduling
// priority: a frame may wait for a job they run, and a lowered priority would let other programs
// on a busy machine hold it up. With no workers (the browser build has no threads) a job runs
// only when it is waited for or in a RunUntil slice, on the caller's thread.
//
// A job may be made in steps: it is given a time to stop by and returns whether it has ended.
// A worker or a wait gives it all the time it needs at once; a slice gives it what is left of
// the slice, and a job that has not ended goes back to the head of its priority's queue, to be
// taken up again where it stopped. Standard library only.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

class WorkerPool {
public:
    using Clock = std::chrono::steady_clock;
    // Runs until it ends or `until` has passed (then at least a step); true once it has ended.
    using Steps = std::function<bool(Clock::time_point until)>;

    explicit WorkerPool(unsigned workers);
    // Drops the queued jobs and waits for the running ones.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The backend's pool: the machine's cores but one, at most four; none without threads.
    static WorkerPool& Shared();
    unsigned Workers() const { return static_cast<unsigned>(_threads.size()); }

    // Queues a job made in steps; returns its id (never 0).
    uint64_t Add(int priority, Steps job);
    // Queues a job made in one go.
    uint64_t Add(int priority, std::function<void()> job);
    // Gives a queued job a more urgent priority (nothing once it has started).
    void Raise(uint64_t id, int priority);
    // Returns once the job has run: a queued one runs (to its end) here and now, a running one
    // is waited for.
    void Wait(uint64_t id);
    // As Wait, but only until `until`: a queued job runs here in steps meanwhile. True once it has
    // ended (or was never queued).
    bool WaitUntil(uint64_t id, Clock::time_point until);
    // Takes a job out of the queue; false when it has started or ended (it then runs to its end).
    bool Drop(uint64_t id);
    // Runs queued jobs here, the most urgent first, until none is left or `until` has passed
    // (nothing when it has already); returns how many steps ran.
    size_t RunUntil(Clock::time_point until);
    size_t Queued() const;

private:
    struct Entry {
        uint64_t id;
        int priority;
        Steps job;
    };
    // Moves the most urgent queued job to the running ones; under the lock, the queue not empty.
    Entry TakeNext();
    // Runs a step of a job taken from the queue, marked running; the lock is not held. A job that
    // has not ended goes back to the head of the queue.
    bool Run(Entry& taken, Clock::time_point until);
    void Work();

    mutable std::mutex _mutex;
    std::condition_variable _queued;    // a job was queued, or the pool stops
    std::condition_variable _finished;  // a job ended
    std::vector<Entry> _queue;
    std::vector<uint64_t> _running;
    uint64_t _lastId = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace Platform
