#pragma once

#include <cstddef>
#include <memory>

namespace Platform {

// Room in this thread's heap, its pages made resident on a worker thread, for memory this thread
// is about to fill: the graphics driver's textures of a start's first frame. A page the kernel
// hands out for the first time costs a fault and a clear of its own; made resident beside the
// window's opening, the first frame's uploads are copies only.
//
// glibc keeps what is freed below its thresholds in the heap for later allocations; on release they
// are set to the values it would reach by itself once a block of 32 MiB has been freed, and stay.
// Elsewhere (other C libraries, the browser build) this does nothing.
class ResidentHeap {
public:
    ResidentHeap();
    ~ResidentHeap();
    ResidentHeap(const ResidentHeap&) = delete;
    ResidentHeap& operator=(const ResidentHeap&) = delete;

    // On the thread that will allocate: takes the room (at most kMostBytes) and starts making it
    // resident.
    void Start(size_t bytes);
    // On the same thread: waits for the worker and gives the room back to the heap, for the
    // allocations to come. Called by the destructor too.
    void Release();
    // The bytes taken (0 when nothing is, or on a C library this cannot work with).
    size_t Bytes() const;

    static constexpr size_t kMostBytes = size_t{64} << 20;

private:
    struct Room;
    std::unique_ptr<Room> _room;
};

}  // namespace Platform
