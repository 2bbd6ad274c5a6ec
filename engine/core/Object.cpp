/*
 * Keeps the table behind weak handles: construction claims a slot, destruction empties it for
 * reuse, and resolve() turns a stored id back into a pointer or null.
 */
#include "engine/core/Object.h"

#include <cassert>

namespace eng {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
    std::vector<uint32_t> freeSlots;
    int nextInstanceId = 1;
};
ObjectTable& table() {
    static ObjectTable t;
    return t;
}
}  // namespace

Object::Object() {
    auto& t = table();
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = uint32_t(t.slots.size());
        t.slots.push_back({});
    }
    Slot& s = t.slots[slot];
    // Raising the generation on every claim makes old ids stale: after slot 5 is reused, id (5, 1)
    // no longer matches generation 2.
    ++s.generation;
    s.object = this;
    id_ = {slot, s.generation};
    instanceId_ = t.nextInstanceId++;
}

Object::~Object() {
    auto& t = table();
    Slot& s = t.slots[id_.slot];
    assert(s.object == this);
    s.object = nullptr;
    t.freeSlots.push_back(id_.slot);
}

Object* Object::resolve(ObjectId id) {
    auto& t = table();
    if (id.slot == 0 || id.slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.slot];
    return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace eng
