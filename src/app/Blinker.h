#pragma once
// Switches a target object on and off at a fixed interval from a routine (the demo's lamp).

#include "platform/core/Object.h"

namespace App {

class Blinker : public Platform::Component {
    CLINIC_COMPONENT(Blinker)
public:
    Platform::Ref<Platform::SceneObject> target;
    float interval = 0.5f;  // seconds between switches

    void VisitFields(Platform::FieldVisitor& v) override;
    int SwitchCount() const { return _switches; }

protected:
    void OnEnabled() override;

private:
    Platform::Routine Blink();
    int _switches = 0;
};

}  // namespace App
