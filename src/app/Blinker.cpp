#include "app/Blinker.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace App {

// A routine must wait between switches, or it would never hand control back to the frame.
constexpr float kShortestInterval = 1.0f / 60.0f;

void Blinker::VisitFields(Platform::FieldVisitor& v) {
    Platform::Describe(v, "target", target);
    Platform::Describe(v, "interval", interval);
}

void Blinker::OnEnabled() {
    if (!target) {
        Platform::Log::Warning("the blinker on \"" + Object().Path() + "\" has no target");
        return;
    }
    // Deactivation stops the routine; each activation starts a fresh one.
    StartRoutine(Blink());
}

Platform::Routine Blinker::Blink() {
    for (;;) {
        co_await Platform::WaitSeconds{std::max(interval, kShortestInterval)};
        if (!target)
            co_return;
        target->SetActive(!target->ActiveSelf());
        ++_switches;
    }
}

}  // namespace App
