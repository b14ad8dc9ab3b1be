#include "platform/sdl/ResidentHeap.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#if CLINIC_THREADS
#include <thread>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace Platform {

#if CLINIC_THREADS && defined(__GLIBC__)
namespace {

// Under glibc's least threshold for mapping a block of its own: from the heap, whatever the
// threshold is now.
constexpr size_t kPiece = size_t{64} << 10;
constexpr int kMapThreshold = 32 << 20;
constexpr int kTrimThreshold = 64 << 20;

}  // namespace

struct ResidentHeap::Room {
    std::vector<char*> pieces;  // of kPiece bytes each, but the last
    size_t bytes = 0;
    std::thread toucher;
};

ResidentHeap::ResidentHeap() = default;

ResidentHeap::~ResidentHeap() {
    Release();
}

void ResidentHeap::Start(size_t bytes) {
    Release();
    bytes = std::min(bytes, kMostBytes);
    if (bytes == 0)
        return;
    auto room = std::make_unique<Room>();
    for (size_t left = bytes; left > 0;) {
        size_t size = std::min(left, kPiece);
        char* piece = static_cast<char*>(std::malloc(size));
        if (!piece)
            break;
        room->pieces.push_back(piece);
        room->bytes += size;
        left -= size;
    }
    const long page = sysconf(_SC_PAGESIZE);
    const size_t step = page > 0 ? static_cast<size_t>(page) : 4096;
    // The room stays as it is until Release has joined the worker.
    room->toucher = std::thread([room = room.get(), step] {
        // A write to each page (a read would map the shared zero page only).
        for (size_t i = 0; i < room->pieces.size(); ++i)
            for (size_t at = 0; at < std::min(kPiece, room->bytes - i * kPiece); at += step)
                *static_cast<volatile char*>(room->pieces[i] + at) = 0;
    });
    _room = std::move(room);
}

void ResidentHeap::Release() {
    if (!_room)
        return;
    if (_room->toucher.joinable())
        _room->toucher.join();
    // From now on blocks as big as a texture come from the heap, and the heap keeps what is
    // freed, this room first. (Set only now: what the start's workers allocate before is
    // mapped and unmapped as before, not kept in their heaps.)
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    // Last first: they join again into one free block.
    for (auto it = _room->pieces.rbegin(); it != _room->pieces.rend(); ++it)
        std::free(*it);
    _room.reset();
}

size_t ResidentHeap::Bytes() const {
    return _room ? _room->bytes : 0;
}

#else

struct ResidentHeap::Room {};
ResidentHeap::ResidentHeap() = default;
ResidentHeap::~ResidentHeap() = default;
void ResidentHeap::Start(size_t) {}
void ResidentHeap::Release() {}
size_t ResidentHeap::Bytes() const {
    return 0;
}

#endif

}  // namespace Platform
