/*
 * Keeps the process-wide table that turns a handle into a live pointer, or null once the target is
 * gone. Constructing a Trackable takes a slot, and destroying it frees that slot for reuse under a
 * new generation.
 */
#include "platform/core/Handle.h"

#include <cassert>

namespace Platform {
namespace {
struct Slot {
    Trackable* target = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the none slot
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};
Table& TheTable() {
    // Built on first use, so a Trackable made during static initialisation finds it ready.
    static Table table;
    return table;
}
}  // namespace

HandleId HandleTable::Register(Trackable* target) {
    Table& t = TheTable();
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[slot].target = target;
    ++t.live;
    return {slot, t.slots[slot].generation};
}

void HandleTable::Release(HandleId id) {
    Table& t = TheTable();
    if (id.slot == 0 || id.slot >= t.slots.size())
        return;
    Slot& s = t.slots[id.slot];
    assert(s.generation == id.generation);
    s.target = nullptr;
    // Old handles stop matching: once slot 3 goes from generation 1 to 2, {3, 1} resolves to null
    // even after the slot is reused.
    ++s.generation;
    t.freeSlots.push_back(id.slot);
    --t.live;
}

Trackable* HandleTable::Resolve(HandleId id) {
    Table& t = TheTable();
    if (id.slot == 0 || id.slot >= t.slots.size())
        return nullptr;
    const Slot& s = t.slots[id.slot];
    return s.generation == id.generation ? s.target : nullptr;
}

size_t HandleTable::LiveCount() {
    return TheTable().live;
}

uint64_t Trackable::NextSerial() {
    static uint64_t next = 1;
    return next++;
}

}  // namespace Platform
