#pragma once
// Box-shaped 2D contact areas and the contact step.
//
// An area has a size and an offset in its object's local units, follows the object's world
// position and scale and stays axis-aligned. Every pair of live areas on different objects that
// overlap is a contact: both objects' components get ContactBegins in the step the overlap
// starts, ContactContinues in each later step, ContactEnds in the step it stops or when an area
// is disabled, its object deactivated or destroyed. A step reports its ends first, then its
// continues and begins; within each, pairs come in creation order.

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"

namespace Platform {

class ContactArea : public Component {
    CLINIC_COMPONENT(ContactArea)
public:
    Vec2 size{100, 100};
    Vec2 offset{};

    void VisitFields(FieldVisitor& v) override;
    // The area's world-space box.
    Rect WorldBox() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

class ContactSystem {
public:
    void Add(ContactArea* area);
    void Remove(ContactArea* area);
    // One contact step: finds overlapping pairs and delivers begins / continues / ends.
    void Step();
    // Ends every contact of areas on objects that are being destroyed (before they are freed).
    void EndContactsOfDestroyed();
    size_t AreaCount() const { return _areas.size(); }
    size_t ContactCount() const { return _pairs.size(); }
    // The objects currently in contact with `object` (any of its areas).
    std::vector<SceneObject*> ContactsOf(const SceneObject& object) const;

private:
    struct Pair {
        uint64_t serialA, serialB;  // ordering key: creation order of the two areas
        HandleId a, b;
        bool operator<(const Pair& o) const {
            return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB;
        }
        bool operator==(const Pair& o) const {
            return serialA == o.serialA && serialB == o.serialB;
        }
    };
    enum class Phase { Begins, Continues, Ends };
    void Deliver(const Pair& p, Phase phase);

    std::vector<ContactArea*> _areas;
    std::vector<Pair> _pairs;  // sorted
    // Scratch, reused every step.
    struct Box {
        float minX, maxX, minY, maxY;
        uint64_t serial;
        ContactArea* area;
    };
    std::vector<Box> _boxes;
    std::vector<uint64_t> _cells;  // grid cell and box index in one sortable number
    std::vector<uint32_t> _large;  // boxes too big for the grid, tested against every box
    std::vector<Pair> _current, _previous;
    std::vector<HandleId> _ids;
    void AddPair(const Box& p, const Box& q);
};

}  // namespace Platform
