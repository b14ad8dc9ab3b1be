#include "platform/sdl/WorkerPool.h"

#include <algorithm>
#include <chrono>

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
        _finished.wait(lock, [&] { return _running.empty(); });
    }
    for (std::thread& t : _threads)
        t.join();
}

WorkerPool& WorkerPool::Shared() {
#if CLINIC_THREADS
    static WorkerPool pool(std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1);
#else
    static WorkerPool pool(0);
#endif
    return pool;
}

uint64_t WorkerPool::Add(int priority, Job job) {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back({++_lastId, priority, std::move(job)});
    _queued.notify_one();
    return _lastId;
}

void WorkerPool::Raise(uint64_t id, int priority) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (Entry& q : _queue)
        if (q.id == id)
            q.priority = std::min(q.priority, priority);
}

void WorkerPool::Wait(uint64_t id) {
    std::unique_lock<std::mutex> lock(_mutex);
    auto queued =
        std::find_if(_queue.begin(), _queue.end(), [&](const Entry& q) { return q.id == id; });
    if (queued != _queue.end()) {
        Job job = std::move(queued->job);
        _queue.erase(queued);
        _running.push_back(id);
        lock.unlock();
        Run(id, job);
        return;
    }
    _finished.wait(
        lock, [&] { return std::find(_running.begin(), _running.end(), id) == _running.end(); });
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

size_t WorkerPool::RunFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    size_t ran = 0;
    for (;;) {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_queue.empty() || (ran > 0 && std::chrono::steady_clock::now() >= end))
            return ran;
        Entry taken = TakeNext();
        lock.unlock();
        Run(taken.id, taken.job);
        ++ran;
    }
}

size_t WorkerPool::Queued() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _queue.size();
}

WorkerPool::Entry WorkerPool::TakeNext() {
    size_t best = 0;
    for (size_t i = 1; i < _queue.size(); ++i)
        if (_queue[i].priority < _queue[best].priority)
            best = i;
    Entry taken = std::move(_queue[best]);
    _queue.erase(_queue.begin() + static_cast<std::ptrdiff_t>(best));
    _running.push_back(taken.id);
    return taken;
}

void WorkerPool::Run(uint64_t id, Job& job) {
    job();
    std::lock_guard<std::mutex> lock(_mutex);
    _running.erase(std::find(_running.begin(), _running.end(), id));
    _finished.notify_all();
}

void WorkerPool::Work() {
    for (;;) {
        std::unique_lock<std::mutex> lock(_mutex);
        _queued.wait(lock, [&] { return _stopping || !_queue.empty(); });
        if (_stopping)
            return;
        Entry taken = TakeNext();
        lock.unlock();
        Run(taken.id, taken.job);
    }
}

}  // namespace Platform
