#pragma once
// Moves its object back and forth between two points at a steady speed (the demo's moving tool).

#include "platform/core/Object.h"

namespace App {

class Glider : public Platform::Component {
    CLINIC_COMPONENT(Glider)
public:
    Platform::Vec3 from{};
    Platform::Vec3 to{};
    float speed = 400;  // world units per second

    void VisitFields(Platform::FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void EachFrame() override;

private:
    void Place();
    float _along = 0;  // distance travelled from `from`, 0..length
    bool _forward = true;
};

}  // namespace App
