#include "platform/core/Contacts.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace Platform {

void ContactArea::VisitFields(FieldVisitor& v) {
    Describe(v, "size", size);
    Describe(v, "offset", offset);
}

Rect ContactArea::WorldBox() const {
    const SceneObject& o = Object();
    Vec3 scale = o.LossyScale();
    Vec3 centre = o.LocalToWorld({offset.x, offset.y, 0});
    float w = std::abs(size.x * scale.x), h = std::abs(size.y * scale.y);
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

void ContactArea::OnEnabled() {
    GetWorld().Contacts().Add(this);
}
void ContactArea::OnDisabled() {
    GetWorld().Contacts().Remove(this);
}

void ContactSystem::Add(ContactArea* area) {
    if (std::find(_areas.begin(), _areas.end(), area) == _areas.end())
        _areas.push_back(area);
}

void ContactSystem::Remove(ContactArea* area) {
    std::erase(_areas, area);
}

namespace {

constexpr int kLargeBoxCells = 64;  // a box over more cells than this skips the grid

// Cell coordinates in 20 bits each (the grid wraps beyond a million cells a side, which only
// costs extra tests), the box index in the low 24 bits: one integer sorts cell and box at once.
constexpr int kBoxBits = 24;
uint64_t CellKey(int64_t x, int64_t y) {
    return ((static_cast<uint64_t>(x) & 0xFFFFF) << 20 | (static_cast<uint64_t>(y) & 0xFFFFF))
           << kBoxBits;
}

}  // namespace

void ContactSystem::AddPair(const Box& p, const Box& q) {
    if (q.minX >= p.maxX || p.minX >= q.maxX || q.minY >= p.maxY || p.minY >= q.maxY)
        return;
    if (&p.area->Object() == &q.area->Object())
        return;
    const Box& a = p.serial < q.serial ? p : q;
    const Box& b = p.serial < q.serial ? q : p;
    _current.push_back({a.serial, b.serial, a.area->Handle(), b.area->Handle()});
}

void ContactSystem::Step() {
    // Broadphase: a uniform grid of cells about twice the average box. Each box is filed under
    // the cells it covers, the filing is sorted, and boxes sharing a cell are tested; a pair is
    // kept only in the cell that holds the lower-left corner of their overlap, so it is found
    // once. With boxes spread over the screen the work stays near n log n (the sorts).
    _boxes.clear();
    double extent = 0;
    for (ContactArea* a : _areas) {
        Rect r = a->WorldBox();
        _boxes.push_back({r.x, r.x + r.width, r.y, r.y + r.height, a->Serial(), a});
        extent += std::max(r.width, r.height);
    }
    _current.clear();
    _cells.clear();
    _large.clear();
    if (!_boxes.empty()) {
        const float cell =
            std::max(1.0f, static_cast<float>(2 * extent / static_cast<double>(_boxes.size())));
        auto index = [cell](float v) { return static_cast<int64_t>(std::floor(v / cell)); };
        for (uint32_t i = 0; i < _boxes.size() && i < (1u << kBoxBits); ++i) {
            const Box& b = _boxes[i];
            int64_t x0 = index(b.minX), x1 = index(b.maxX), y0 = index(b.minY), y1 = index(b.maxY);
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > kLargeBoxCells) {
                _large.push_back(i);
                continue;
            }
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t y = y0; y <= y1; ++y)
                    _cells.push_back(CellKey(x, y) | i);
        }
        std::sort(_cells.begin(), _cells.end());
        constexpr uint64_t kBoxMask = (uint64_t{1} << kBoxBits) - 1;
        for (size_t runStart = 0; runStart < _cells.size();) {
            const uint64_t cellOf = _cells[runStart] & ~kBoxMask;
            size_t runEnd = runStart + 1;
            while (runEnd < _cells.size() && (_cells[runEnd] & ~kBoxMask) == cellOf)
                ++runEnd;
            for (size_t i = runStart; i + 1 < runEnd; ++i) {
                const Box& p = _boxes[_cells[i] & kBoxMask];
                for (size_t j = i + 1; j < runEnd; ++j) {
                    const Box& q = _boxes[_cells[j] & kBoxMask];
                    if (q.minX >= p.maxX || p.minX >= q.maxX || q.minY >= p.maxY ||
                        p.minY >= q.maxY)
                        continue;
                    if (CellKey(index(std::max(p.minX, q.minX)), index(std::max(p.minY, q.minY))) ==
                        cellOf)
                        AddPair(p, q);
                }
            }
            runStart = runEnd;
        }
        // Large boxes meet everything directly (each such pair once).
        for (size_t k = 0; k < _large.size(); ++k) {
            const Box& big = _boxes[_large[k]];
            for (uint32_t i = 0; i < _boxes.size(); ++i) {
                if (i == _large[k])
                    continue;
                bool otherLarge = std::find(_large.begin(), _large.end(), i) != _large.end();
                if (otherLarge && i < _large[k])
                    continue;
                AddPair(big, _boxes[i]);
            }
        }
    }
    std::sort(_current.begin(), _current.end());

    // Merge the sorted old and new pair lists into ends, continues and begins. Every end of the
    // step comes first, then the continues and begins in pair order, so that a handler sees the
    // step's overlaps as they now are: a tool that leaves one object as it reaches another ends
    // with the other, whatever the order the two areas were made in.
    _previous.swap(_pairs);
    _pairs = _current;
    const std::vector<Pair>& previous = _previous;
    for (int pass = 0; pass < 2; ++pass) {
        size_t i = 0, j = 0;
        while (i < previous.size() || j < _current.size()) {
            if (j == _current.size() || (i < previous.size() && previous[i] < _current[j])) {
                if (pass == 0)
                    Deliver(previous[i], Phase::Ends);
                ++i;
            } else if (i == previous.size() || _current[j] < previous[i]) {
                if (pass == 1)
                    Deliver(_current[j], Phase::Begins);
                ++j;
            } else {
                if (pass == 1)
                    Deliver(_current[j], Phase::Continues);
                ++i;
                ++j;
            }
        }
    }
}

void ContactSystem::Deliver(const Pair& p, Phase phase) {
    auto* a = static_cast<ContactArea*>(HandleTable::Resolve(p.a));
    auto* b = static_cast<ContactArea*>(HandleTable::Resolve(p.b));
    if (!a || !b)
        return;
    auto notify = [this, phase](SceneObject& self, SceneObject& other) {
        // By handle: a handler may add or destroy components.
        std::vector<HandleId>& ids = _ids;
        ids.clear();
        for (auto& c : self.Components())
            ids.push_back(c->Handle());
        for (size_t k = 0, n = ids.size(); k < n; ++k) {
            HandleId id = ids[k];
            auto* c = static_cast<Component*>(HandleTable::Resolve(id));
            if (!c || !c->IsActiveAndEnabled())
                continue;
            switch (phase) {
                case Phase::Begins:
                    c->ContactBegins(other);
                    break;
                case Phase::Continues:
                    c->ContactContinues(other);
                    break;
                case Phase::Ends:
                    c->ContactEnds(other);
                    break;
            }
        }
    };
    SceneObject& oa = a->Object();
    SceneObject& ob = b->Object();
    notify(oa, ob);
    notify(ob, oa);
}

void ContactSystem::EndContactsOfDestroyed() {
    std::vector<Pair> ended;
    std::erase_if(_pairs, [&](const Pair& p) {
        auto* a = static_cast<ContactArea*>(HandleTable::Resolve(p.a));
        auto* b = static_cast<ContactArea*>(HandleTable::Resolve(p.b));
        bool gone = !a || !b || a->_destroying || b->_destroying || a->Object().IsDestroying() ||
                    b->Object().IsDestroying();
        if (gone)
            ended.push_back(p);
        return gone;
    });
    for (const Pair& p : ended)
        Deliver(p, Phase::Ends);
}

std::vector<SceneObject*> ContactSystem::ContactsOf(const SceneObject& object) const {
    std::vector<SceneObject*> out;
    for (const Pair& p : _pairs) {
        auto* a = static_cast<ContactArea*>(HandleTable::Resolve(p.a));
        auto* b = static_cast<ContactArea*>(HandleTable::Resolve(p.b));
        if (!a || !b)
            continue;
        if (&a->Object() == &object)
            out.push_back(&b->Object());
        if (&b->Object() == &object)
            out.push_back(&a->Object());
    }
    return out;
}

}  // namespace Platform
