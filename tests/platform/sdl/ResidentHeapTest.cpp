// Room made resident for the first frame's textures: taken up to its most, given back, and what
// this thread allocates next finds its pages already there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__GLIBC__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/sdl/ResidentHeap.h"

using namespace Platform;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedHeap = true;
#else
constexpr bool kSanitizedHeap = false;
#endif
#else
constexpr bool kSanitizedHeap = false;
#endif

constexpr size_t kMiB = size_t{1} << 20;

TEST(ResidentHeap, TakesWhatIsAskedUpToItsMostAndGivesItBack) {
    ResidentHeap probe;
    probe.Start(kMiB);
    if (probe.Bytes() == 0)
        GTEST_SKIP() << "this C library keeps no room";
    probe.Release();
    EXPECT_EQ(probe.Bytes(), 0u);

    struct Case {
        size_t asked, taken;
    } cases[] = {{0, 0},
                 {1, 1},
                 {5 * kMiB + 3, 5 * kMiB + 3},
                 {ResidentHeap::kMostBytes * 3, ResidentHeap::kMostBytes}};
    for (const Case& c : cases) {
        ResidentHeap heap;
        heap.Start(c.asked);
        EXPECT_EQ(heap.Bytes(), c.taken) << c.asked;
        // A second start gives the first room back (the sanitizer sees any piece left behind).
        heap.Start(c.asked);
        EXPECT_EQ(heap.Bytes(), c.taken) << c.asked;
    }  // the destructor waits for the worker before freeing: nothing is written after
}

TEST(ResidentHeap, WhatThisThreadAllocatesNextIsResidentAlready) {
#if defined(__GLIBC__)
    if (kSanitizedHeap)
        GTEST_SKIP() << "a sanitizer's allocator keeps freed memory aside";
    ResidentHeap heap;
    heap.Start(24 * kMiB);
    if (heap.Bytes() == 0)
        GTEST_SKIP() << "this build keeps no room";
    heap.Release();
    const size_t size = 16 * kMiB;
    char* block = static_cast<char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    char* first =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1));
    const size_t pages = (size - (first - block)) / page;
    std::vector<unsigned char> resident(pages);
    ASSERT_EQ(mincore(first, pages * page, resident.data()), 0);
    size_t there = 0;
    for (unsigned char r : resident)
        there += r & 1;
    EXPECT_EQ(there, pages) << "pages of a fresh block already resident";
    std::free(block);
#else
    GTEST_SKIP() << "glibc only";
#endif
}

}  // namespace
