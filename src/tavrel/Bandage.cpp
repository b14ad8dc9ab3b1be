/*
 * Treats bites by contact: a held bandage touching a bite of its own list marks it as in
 * treatment, is let go, and leaves the rest to a timed routine. Several such routines can overlap,
 * each on its own bite, while the list of bites and the finished flag are shared. Bites still on
 * the sprinkle's list only set the sprinkle's animation, blinking on contact and idle again
 * afterwards.
 */
#include "tavrel/Bandage.h"

#include "platform/core/Particles.h"
#include "platform/core/World.h"
#include "stage/TreatmentStage.h"
#include "tavrel/Sprinkle.h"
#include "tavrel/TreatmentRoutine.h"

namespace Tavrel::Items {

using Platform::Ref;
using Platform::Routine;
using Platform::SceneObject;

void Bandage::SetUp() {
    HealingItem::SetUp();
    _sprinkleItemScript = sprinkleItem ? sprinkleItem->GetComponent<Sprinkle>() : nullptr;
}

Platform::AnimationController* Bandage::SprinkleAnimator() const {
    return ComponentOfChild<Platform::AnimationController>(sprinkleItem.Get(), 0);
}

bool Bandage::SprinkleHas(const SceneObject& bite) const {
    const Sprinkle* sprinkle = _sprinkleItemScript.Get();
    return sprinkle && sprinkle->IsInjuryToMaintain(bite);
}

void Bandage::HandleContactBegins(SceneObject& other) {
    if (SprinkleHas(other))
        if (Platform::AnimationController* animator = SprinkleAnimator())
            animator->Play("ItemBlinking");
    // The bite stays on the list until its routine is nearly done, so without the second test
    // another touch would start a second routine and count it twice.
    if (!IsInjuryToMaintain(other) || IsInTreatment(other))
        return;
    if (auto* pictures = ComponentOfChild<Platform::AnimationController>(&other, 0))
        pictures->Play("BandagePlaceActive");
    PlaySound("BandageSound");
    // Must be set before the routine starts, which takes its bite from this field.
    _currentlyHealingInjury = other;
    BeginTreatment(other);
    Release();
    TreatmentRoutine::Start(*this, ItemFinishedHealing());
}

void Bandage::HandleContactEnds(SceneObject& other) {
    if (SprinkleHas(other))
        if (Platform::AnimationController* animator = SprinkleAnimator())
            animator->Play("Idle");
}

Routine Bandage::ItemFinishedHealing() {
    // This routine keeps its own bite, whatever the next contact dresses.
    const Ref<SceneObject> bite = _currentlyHealingInjury;
    co_await Platform::WaitSeconds{PlaceSeconds};
    if (auto* stage = Common::MainStage::TreatmentStage::Of(GetWorld()))
        stage->PlayClockTimerAnimation();
    co_await Platform::WaitSeconds{SetSeconds};
    // The bite may have left the scene during a wait. Passing nullptr then clears the entries
    // whose injury is gone, and no operation is counted.
    if (!bite) {
        EndTreatment(nullptr);
        co_return;
    }
    if (SceneObject* pictures = Platform::ChildOf(bite.Get(), 0))
        GetWorld().Destroy(*pictures);
    co_await Platform::WaitSeconds{ParticlesDelay};
    if (!bite) {
        EndTreatment(nullptr);
        co_return;
    }
    // The bite's pictures are gone; its first remaining child is its particle effect.
    SceneObject* particles = nullptr;
    // The pictures destroyed above can still be listed among the children, hence the test for
    // children being destroyed.
    for (const auto& child : bite->Children())
        if (!child->IsDestroying()) {
            particles = child.get();
            break;
        }
    TreatmentRoutine::PlayParticles(particles);
    PlaySound("SmallParticle");
    // Has to come before AreAllInjuriesHealed, which looks at this list. A second bite still in
    // treatment remains listed and keeps the tool unfinished.
    RemoveFromInjuries(*bite);
    EndTreatment(bite.Get());
    GetWorld().Destroy(*bite, HealedInjuryLifetime);
    // Set before ReleaseAndCount, which takes a finished tool out of the player's hand even after
    // a new press.
    if (AreAllInjuriesHealed())
        _itemFinishedHealing = true;
    // Let go at its contact: a press since then is the player's own.
    co_await ReleaseAndCount(true);
}

bool Bandage::AreAllInjuriesHealed() const {
    // An empty list is not enough while the sprinkle has bites left; without a sprinkle, the
    // bandage's own list decides.
    const Sprinkle* sprinkle = _sprinkleItemScript.Get();
    return injuriesToMaintain.empty() && (!sprinkle || sprinkle->AreAllInjuriesHealed());
}

void Bandage::VisitFields(Platform::FieldVisitor& v) {
    DressingItem::VisitFields(v);
    Describe(v, "sprinkleItem", sprinkleItem);
}

void Bandage::CheckLayout(std::vector<std::string>& problems) const {
    DressingItem::CheckLayout(problems);
    if (sprinkleItem && !sprinkleItem->GetComponent<Sprinkle>())
        problems.push_back("sprinkleItem has no Tavrel Sprinkle");
}

}  // namespace Tavrel::Items
