/*
 * Picks the component that will own a finishing routine, preferring an active stage other than the
 * tool, and plays an injury's particles only where they can be seen.
 */
#include "tavrel/TreatmentRoutine.h"

#include <utility>

#include "platform/core/Particles.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"

namespace Tavrel::Items {

Platform::RoutineHandle TreatmentRoutine::Start(Platform::Component& tool,
                                                Platform::Routine routine) {
    auto* stage =
        dynamic_cast<Platform::Component*>(Common::MainStage::TreatmentStage::Of(tool.GetWorld()));
    if (stage && stage != &tool && stage->IsActiveAndEnabled())
        return stage->StartRoutine(std::move(routine), &tool);
    return tool.StartRoutine(std::move(routine));
}

void TreatmentRoutine::PlayParticles(Platform::SceneObject* holder) {
    if (!holder)
        return;
    // Activated first, so that a holder still inactive in the hierarchy must have an inactive
    // ancestor.
    holder->SetActive(true);
    if (!holder->ActiveInHierarchy())
        return;
    if (auto* particles = holder->GetComponent<Platform::ParticleEffect>())
        particles->Play();
}

}  // namespace Tavrel::Items
