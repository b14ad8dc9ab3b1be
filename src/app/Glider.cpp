#include "app/Glider.h"

#include <algorithm>

#include "platform/core/World.h"

namespace App {

void Glider::VisitFields(Platform::FieldVisitor& v) {
    Platform::Describe(v, "from", from);
    Platform::Describe(v, "to", to);
    Platform::Describe(v, "speed", speed);
}

void Glider::OnEnabled() {
    Place();
}

void Glider::EachFrame() {
    float length = Platform::Distance(from, to);
    if (length <= 0)
        return;
    _along += (_forward ? 1 : -1) * speed * static_cast<float>(GetWorld().DeltaTime());
    // Turn at either end; the overshoot is folded back so the period does not drift.
    if (_along >= length) {
        _along = 2 * length - _along;
        _forward = false;
    } else if (_along <= 0) {
        _along = -_along;
        _forward = true;
    }
    _along = std::clamp(_along, 0.0f, length);  // a step longer than the whole way
    Place();
}

void Glider::Place() {
    float length = Platform::Distance(from, to);
    Object().SetLocalPosition(length > 0 ? Platform::Lerp(from, to, _along / length) : from);
}

}  // namespace App
