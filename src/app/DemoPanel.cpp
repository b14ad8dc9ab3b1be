/*
 * Two demo components: one flips an animation controller's flag through a named operation, the
 * other plays its effects when a contact begins. At run time a reference that is not set only
 * skips its own effect, while CheckLayout reports the ones a scene is expected to fill in.
 */
#include "app/DemoPanel.h"

#include "platform/core/Contacts.h"
#include "platform/core/Log.h"
#include "platform/core/Particles.h"

namespace App {

void DemoPanel::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "panel", panel);
    Describe(v, "sound", sound);
    Describe(v, "clickSound", clickSound);
}

void DemoPanel::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "Toggle", [this] { Toggle(); });
}

void DemoPanel::CheckLayout(std::vector<std::string>& problems) const {
    if (!panel)
        problems.push_back("panel: needs the panel's animation controller");
}

void DemoPanel::Toggle() {
    // Comes before the panel check, so the click is heard even when there is no panel to open.
    if (sound && clickSound)
        sound->PlayOnce(clickSound);
    if (!panel) {
        Platform::Log::Warning("DemoPanel has no panel to open");
        return;
    }
    // The open state lives in the controller alone; no copy is kept here that could disagree with
    // it.
    panel->SetBool("IsOpen", !panel->GetBool("IsOpen"));
}

void DemoTarget::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "burst", burst);
    Describe(v, "sound", sound);
    Describe(v, "touchSound", touchSound);
}

void DemoTarget::CheckLayout(std::vector<std::string>& problems) const {
    if (!burst)
        problems.push_back("burst: needs a particle effect");
    if (!Object().GetComponent<Platform::ContactArea>())
        problems.push_back("needs a ContactArea on its object");
}

void DemoTarget::ContactBegins(Platform::SceneObject&) {
    if (burst)
        burst->Play();
    if (sound && touchSound)
        sound->PlayOnce(touchSound);
}

}  // namespace App
