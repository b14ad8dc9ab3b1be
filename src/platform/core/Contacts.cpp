#include "platform/core/Contacts.h"

#include <algorithm>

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

void ContactArea::OnEnabled() { GetWorld().Contacts().Add(this); }
void ContactArea::OnDisabled() { GetWorld().Contacts().Remove(this); }

void ContactSystem::Add(ContactArea* area) {
    if (std::find(_areas.begin(), _areas.end(), area) == _areas.end()) _areas.push_back(area);
}

void ContactSystem::Remove(ContactArea* area) { std::erase(_areas, area); }

void ContactSystem::Step() {
    // Broadphase: sort boxes by their left edge and sweep; only boxes whose x ranges overlap are
    // tested, so the step stays near n log n for scenes spread out on the screen.
    _boxes.clear();
    for (ContactArea* a : _areas) {
        Rect r = a->WorldBox();
        _boxes.push_back({r.x, r.x + r.width, r.y, r.y + r.height, a});
    }
    std::sort(_boxes.begin(), _boxes.end(), [](const Box& p, const Box& q) {
        return p.minX != q.minX ? p.minX < q.minX : p.area->Serial() < q.area->Serial();
    });
    _current.clear();
    for (size_t i = 0; i < _boxes.size(); ++i) {
        const Box& bi = _boxes[i];
        for (size_t j = i + 1; j < _boxes.size() && _boxes[j].minX < bi.maxX; ++j) {
            const Box& bj = _boxes[j];
            if (bj.minY >= bi.maxY || bi.minY >= bj.maxY) continue;
            if (&bi.area->Object() == &bj.area->Object()) continue;
            ContactArea* a = bi.area;
            ContactArea* b = bj.area;
            if (a->Serial() > b->Serial()) std::swap(a, b);
            _current.push_back({a->Serial(), b->Serial(), a->Handle(), b->Handle()});
        }
    }
    std::sort(_current.begin(), _current.end());

    // Merge the sorted old and new pair lists into ends, continues and begins.
    std::vector<Pair> previous;
    previous.swap(_pairs);
    _pairs = _current;
    size_t i = 0, j = 0;
    while (i < previous.size() || j < _current.size()) {
        if (j == _current.size() || (i < previous.size() && previous[i] < _current[j])) {
            Deliver(previous[i++], Phase::Ends);
        } else if (i == previous.size() || _current[j] < previous[i]) {
            Deliver(_current[j++], Phase::Begins);
        } else {
            Deliver(_current[j], Phase::Continues);
            ++i;
            ++j;
        }
    }
}

void ContactSystem::Deliver(const Pair& p, Phase phase) {
    auto* a = static_cast<ContactArea*>(HandleTable::Resolve(p.a));
    auto* b = static_cast<ContactArea*>(HandleTable::Resolve(p.b));
    if (!a || !b) return;
    auto notify = [phase](SceneObject& self, SceneObject& other) {
        // Copy: a handler may add components.
        std::vector<HandleId> ids;
        for (auto& c : self.Components()) ids.push_back(c->Handle());
        for (HandleId id : ids) {
            auto* c = static_cast<Component*>(HandleTable::Resolve(id));
            if (!c || !c->IsActiveAndEnabled()) continue;
            switch (phase) {
                case Phase::Begins: c->ContactBegins(other); break;
                case Phase::Continues: c->ContactContinues(other); break;
                case Phase::Ends: c->ContactEnds(other); break;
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
        if (gone) ended.push_back(p);
        return gone;
    });
    for (const Pair& p : ended) Deliver(p, Phase::Ends);
}

std::vector<SceneObject*> ContactSystem::ContactsOf(const SceneObject& object) const {
    std::vector<SceneObject*> out;
    for (const Pair& p : _pairs) {
        auto* a = static_cast<ContactArea*>(HandleTable::Resolve(p.a));
        auto* b = static_cast<ContactArea*>(HandleTable::Resolve(p.b));
        if (!a || !b) continue;
        if (&a->Object() == &object) out.push_back(&b->Object());
        if (&b->Object() == &object) out.push_back(&a->Object());
    }
    return out;
}

}  // namespace Platform
