#pragma once
// One pool of worker threads for the backend's slow jobs (rasterising pictures): started once and
// kept for the program's life, each worker taking the most urgent job queued (the lowest
// priority number; among equals the oldest). The workers keep the program's own scheduling
// priority: a frame may wait for a job they run, and a lowered priority would let other programs
// on a busy machine hold it up. With no workers (the browser build has no threads) a job runs
// only when it is waited for or in a RunFor slice, on the caller's thread. Standard library only.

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
    using Job = std::function<void()>;

    explicit WorkerPool(unsigned workers);
    // Drops the queued jobs and waits for the running ones.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The backend's pool: the machine's cores but one, at most four; none without threads.
    static WorkerPool& Shared();
    unsigned Workers() const { return static_cast<unsigned>(_threads.size()); }

    // Queues a job; returns its id (never 0).
    uint64_t Add(int priority, Job job);
    // Gives a queued job a more urgent priority (nothing once it has started).
    void Raise(uint64_t id, int priority);
    // Returns once the job has run: a queued one runs here and now, a running one is waited for.
    void Wait(uint64_t id);
    // Takes a job out of the queue; false when it has started or ended (it then runs to its end).
    bool Drop(uint64_t id);
    // Runs queued jobs here, the most urgent first, until none is left or `seconds` have passed
    // (checked between jobs, so at least one runs); returns how many ran.
    size_t RunFor(double seconds);
    size_t Queued() const;

private:
    struct Entry {
        uint64_t id;
        int priority;
        Job job;
    };
    // Moves the most urgent queued job to the running ones; under the lock, the queue not empty.
    Entry TakeNext();
    // Runs a job taken from the queue, marked running; the lock is not held.
    void Run(uint64_t id, Job& job);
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
