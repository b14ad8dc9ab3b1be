// The backend's worker pool: jobs taken most urgent first, a waited-for job run by the waiter if
// no worker has it, dropped jobs never run, and a pool that ends with jobs queued and running.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/WorkerPool.h"

using namespace Platform;

namespace {

WorkerPool::Clock::time_point In(double seconds) {
    return WorkerPool::Clock::now() + std::chrono::duration_cast<WorkerPool::Clock::duration>(
                                          std::chrono::duration<double>(seconds));
}

// Without workers (as in the browser) nothing runs until asked: RunUntil takes the queue in
// priority order, the oldest first among equals, with raised and dropped jobs in their new place.
TEST(WorkerPool, WithoutWorkersJobsRunWhenAskedMostUrgentFirst) {
    WorkerPool pool(0);
    std::vector<std::string> ran;
    auto job = [&](const char* name) { return [&ran, name] { ran.push_back(name); }; };
    pool.Add(2, job("off-screen"));
    pool.Add(1, job("coming"));
    const uint64_t late = pool.Add(2, job("raised"));
    const uint64_t dropped = pool.Add(0, job("dropped"));
    pool.Add(1, job("coming later"));
    const uint64_t waited = pool.Add(2, job("waited for"));
    EXPECT_EQ(pool.Queued(), 6u);
    EXPECT_TRUE(ran.empty());

    pool.Raise(late, 0);
    EXPECT_TRUE(pool.Drop(dropped));
    EXPECT_FALSE(pool.Drop(dropped));
    pool.Wait(waited);
    EXPECT_EQ(ran, (std::vector<std::string>{"waited for"})) << "run by the waiter at once";
    EXPECT_EQ(pool.RunUntil(In(1.0)), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{"waited for", "raised", "coming", "coming later",
                                             "off-screen"}));
    EXPECT_EQ(pool.RunUntil(In(1.0)), 0u);
    // A slice whose time is up runs nothing; one with time left stops once it is up.
    for (int i = 0; i < 3; ++i)
        pool.Add(0, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    EXPECT_EQ(pool.RunUntil(WorkerPool::Clock::now()), 0u);
    EXPECT_EQ(pool.RunUntil(In(0.001)), 1u);
    EXPECT_EQ(pool.Queued(), 2u);
}

// A job made in steps that runs out of a slice's time goes on where it stopped, first of its
// priority, at the next slice; a more urgent job still comes before it, and a wait finishes it
// in one go.
TEST(WorkerPool, AJobInStepsGoesOnWhereItStopped) {
    WorkerPool pool(0);
    std::vector<std::string> ran;
    int steps = 0;
    const uint64_t stepped = pool.Add(1, [&](WorkerPool::Clock::time_point until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (until == WorkerPool::Clock::time_point::max()) {
            ran.push_back("the rest");
            return true;
        }
        ran.push_back("step " + std::to_string(++steps));
        return false;
    });
    pool.Add(1, [&] { ran.push_back("next"); });
    EXPECT_EQ(pool.RunUntil(In(0.001)), 1u);
    EXPECT_EQ(pool.RunUntil(In(0.001)), 1u);
    pool.Add(0, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ran.push_back("urgent");
    });
    EXPECT_EQ(pool.RunUntil(In(0.001)), 1u);
    EXPECT_FALSE(pool.WaitUntil(stepped, In(0.001))) << "not ended within the wait";
    pool.Wait(stepped);
    EXPECT_EQ(pool.Queued(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"step 1", "step 2", "urgent", "step 3", "the rest"}));
}

// With workers every job runs once; Wait returns only after its job has run, whoever ran it.
TEST(WorkerPool, WorkersRunEveryJobOnceAndWaitSeesItDone) {
    WorkerPool pool(3);
    EXPECT_EQ(pool.Workers(), 3u);
    constexpr int kJobs = 200;
    std::vector<std::atomic<int>> runs(kJobs);
    std::vector<uint64_t> ids;
    for (int i = 0; i < kJobs; ++i)
        ids.push_back(pool.Add(i % 3, [&runs, i] { runs[static_cast<size_t>(i)].fetch_add(1); }));
    for (int i = kJobs - 1; i >= 0; --i) {
        pool.Wait(ids[static_cast<size_t>(i)]);
        EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 1) << i;
    }
    EXPECT_EQ(pool.Queued(), 0u);
    for (const auto& r : runs)
        EXPECT_EQ(r.load(), 1);
}

// A pool that ends drops what is queued and waits for what runs (the jobs' data stays theirs
// until then).
TEST(WorkerPool, EndingDropsQueuedJobsAndWaitsForRunningOnes) {
    std::atomic<bool> started{false}, finished{false};
    std::atomic<int> others{0};
    {
        WorkerPool pool(1);
        pool.Add(0, [&] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
        while (!started)
            std::this_thread::yield();
        for (int i = 0; i < 10; ++i)
            pool.Add(1, [&] { others.fetch_add(1); });
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(others.load(), 0);
}

}  // namespace
