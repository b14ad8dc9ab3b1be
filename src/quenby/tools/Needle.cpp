/*
 * Moves each cut from this tool's list to the plaster's. A contact opens the popup and remembers
 * the cut; InjurySewed later swaps the cut's pictures and hands it over. Membership in
 * injuriesToMaintain is the state that tells an unsewn cut from a sewn one, so both entry points
 * test it before anything else. SetUp has to run before InjurySewed, because it finds the healing
 * component that receives the cut.
 */
#include "quenby/tools/Needle.h"

#include "platform/core/Log.h"

namespace Quenby::MainStage::Item::Needle {

using Common::MainStage::Item::Base::HealingItem;
using Common::MainStage::Item::Base::ItemDrag;
using Platform::ChildOf;
using Platform::SceneObject;

void Needle::SetUp() {
    HealingItem::SetUp();
    _plasterItemScript = plasterItem ? plasterItem->GetComponent<HealingItem>() : nullptr;
}

void Needle::ContactBegins(SceneObject& other) {
    if (!IsInjuryToMaintain(other))
        return;
    // The cut is recorded only once the popup has opened, so a refused touch cannot replace the
    // cut that is already being sewn.
    if (!OpenPopupForContact(miniGamePopup.Get()))
        return;  // another popup is open: this touch is ignored
    _injuryCurrentlySewing = other;
    HideInjuryIndicators();
    if (ItemDrag* drag = ItemDragScript.Get())
        drag->ReleaseHoldingItem();
}

void Needle::InjurySewed() {
    SceneObject* cut = _injuryCurrentlySewing.Get();
    // Sewn once already (or never opened): the plaster must not get the cut twice.
    if (!cut || !IsInjuryToMaintain(*cut)) {
        Platform::Log::Warning(Where() + "InjurySewed without a cut being sewn");
        return;
    }
    SceneObject* holder = ChildOf(cut, 0);
    if (SceneObject* open = ChildOf(holder, 0))
        open->SetActive(false);
    if (SceneObject* sewn = ChildOf(holder, 1))
        sewn->SetActive(true);
    // Removal comes before the test below, so sewing the last cut empties the list and starts the
    // finish in this same call.
    RemoveFromInjuries(*cut);
    if (AreAllInjuriesSewed())
        StartRoutine(ItemFinishedHealing());
    if (HealingItem* plaster = _plasterItemScript.Get())
        plaster->injuriesToMaintain.push_back(cut);
    else
        Platform::Log::Warning(Where() + "no plaster tool, the sewn cut is handed to nobody");
}

void Needle::VisitFields(Platform::FieldVisitor& v) {
    HealingItem::VisitFields(v);
    Describe(v, "miniGamePopup", miniGamePopup);
    Describe(v, "plasterItem", plasterItem);
}

void Needle::VisitOperations(Platform::OperationVisitor& v) {
    HealingItem::VisitOperations(v);
    Platform::Operation(v, "InjurySewed", [this] { InjurySewed(); });
}

void Needle::CheckLayout(std::vector<std::string>& problems) const {
    HealingItem::CheckLayout(problems);
    CheckContactAreas(problems);
    if (!miniGamePopup)
        problems.push_back("miniGamePopup is not set");
    if (!plasterItem)
        problems.push_back("plasterItem is not set");
    else if (!plasterItem->GetComponent<HealingItem>())
        problems.push_back("plasterItem has no healing tool");
    for (const auto& cut : injuriesToMaintain) {
        // Index 2 exists only if the holder has at least three children, so one lookup covers all
        // the pictures.
        const SceneObject* holder = ChildOf(cut.Get(), 0);
        if (cut && !ChildOf(holder, 2))
            problems.push_back("cut \"" + cut->Path() +
                               "\" has no holder (child 0) with three pictures");
    }
}

}  // namespace Quenby::MainStage::Item::Needle
