#pragma once
// Logs each contact of its object as it begins and ends (the demo's patient).

#include "platform/core/Object.h"

namespace App {

class ContactLogger : public Platform::Component {
    CLINIC_COMPONENT(ContactLogger)
public:
    int BeginCount() const { return _begins; }
    int EndCount() const { return _ends; }

protected:
    void ContactBegins(Platform::SceneObject& other) override;
    void ContactEnds(Platform::SceneObject& other) override;

private:
    int _begins = 0, _ends = 0;
};

}  // namespace App
