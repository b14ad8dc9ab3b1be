/*
 * Supplies what the shared fading tool leaves open for cuts: which picture fades, what is heard
 * and played during contact, and where a healed cut goes. The base drives the order, from contact
 * through fading to healing, and calls the hooks below. SetUp has to run first, since the hooks
 * use the references it fetches and skip a step whose reference is empty.
 */
#include "tavrel/Creme.h"

#include "tavrel/Plaster.h"

namespace Tavrel::Items {

using Platform::SceneObject;

void Creme::SetUp() {
    FadingHoldItem::SetUp();
    _animator = ComponentOfChild<Platform::AnimationController>(&Object(), 0);
    _plasterItemScript = plasterItem ? plasterItem->GetComponent<Plaster>() : nullptr;
}

Platform::Image* Creme::FadingImageOf(SceneObject& injury) const {
    return ComponentOfChild<Platform::Image>(Platform::ChildOf(&injury, 0), 0);
}

void Creme::StartEffect() {
    PlaySound("CremeSound", true);
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("CremeActive");
}

void Creme::StopEffect() {
    if (Platform::AnimationController* animator = _animator.Get())
        animator->Play("CremeIdle");
}

void Creme::HealedEffect() {
    StopEffect();
}

// Replaces the base's timed removal, because the plaster still needs the object. The base calls
// this last, when the cut has already left the creme's own list.
void Creme::HandOver(SceneObject& healedInjury) {
    if (Plaster* plaster = _plasterItemScript.Get())
        plaster->injuriesToMaintain.push_back(&healedInjury);
}

void Creme::VisitFields(Platform::FieldVisitor& v) {
    FadingHoldItem::VisitFields(v);
    Describe(v, "plasterItem", plasterItem);
}

void Creme::CheckLayout(std::vector<std::string>& problems) const {
    FadingHoldItem::CheckLayout(problems);
    if (!ComponentOfChild<Platform::AnimationController>(&Object(), 0))
        problems.push_back("the tool has no child 0 with an AnimationController");
    if (plasterItem && !plasterItem->GetComponent<Plaster>())
        problems.push_back("plasterItem has no Tavrel Plaster");
}

}  // namespace Tavrel::Items
