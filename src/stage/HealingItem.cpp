/*
 * Carries a tool from set-up to its counted end. Before the first frame the layout is checked and
 * set-up caches the drag and the done mark's controller. Pointer presses and releases then switch
 * the indicators of the injuries still listed, and derived tools shorten that list as injuries
 * heal. ItemFinishedHealing takes the tool out of play and reports one operation to the stage. The
 * remaining code serves derived tools with list lookups, sound, particles, popups and layout
 * checks.
 */
#include "stage/HealingItem.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "platform/core/Contacts.h"
#include "platform/core/Log.h"
#include "platform/core/Particles.h"
#include "platform/core/World.h"
#include "stage/InjuryNeighbours.h"
#include "stage/TreatmentStage.h"
#include "state/GameManager.h"

namespace Common::MainStage::Item::Base {

using Platform::ChildOf;
using Platform::Log;
using Platform::Routine;
using Platform::SceneObject;

// ---------------------------------------------------------------------------------------------
// Set-up

void HealingItem::BeforeFirstFrame() {
    // The check must run before SetUp, which erases unset entries: the messages give an entry's
    // index in the scene's own list. With the entries A, unset, B the report names
    // injuriesToMaintain[1]. Problems are only logged, and set-up runs regardless.
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& problem : problems)
        Log::Warning(Where() + problem);
    SetUp();
}

void HealingItem::SetUp() {
    // An entry the scene left unset can never be treated and would keep the tool from ever
    // finishing; it has been reported, and goes.
    std::erase_if(injuriesToMaintain, [](const Platform::Ref<SceneObject>& i) { return !i; });
    ItemDragScript = GetComponent<ItemDrag>();
    // Without a mark the controller reference stays empty, and the finishing routine skips the
    // mark.
    if (SceneObject* mark = itemFinishedHealingMark.Get())
        ItemFinishedHealingMarkAnimator = mark->GetComponent<Platform::AnimationController>();
}

// ---------------------------------------------------------------------------------------------
// Indicators

void HealingItem::ShowInjuryIndicators() {
    ItemDrag* drag = ItemDragScript.Get();
    if (!drag || !drag->Enabled())
        return;
    for (const auto& injury : injuriesToMaintain)
        if (SceneObject* i = injury.Get())
            ToggleInjuryIndicator(*i, true);
}

void HealingItem::HideInjuryIndicators() {
    // Indicators must be hidden while the drag is still enabled. Once it is disabled this returns
    // early and leaves them as they are.
    ItemDrag* drag = ItemDragScript.Get();
    if (!drag || !drag->Enabled())
        return;
    for (const auto& injury : injuriesToMaintain)
        if (SceneObject* i = injury.Get())
            ToggleInjuryIndicator(*i, false);
}

void HealingItem::HandlePointerPressed(const Platform::PointerEvent&) {
    Log::Info("Show Indicators");
    ShowInjuryIndicators();
}

void HealingItem::HandlePointerReleased(const Platform::PointerEvent&) {
    Log::Info("Hide Indicators");
    HideInjuryIndicators();
}

void HealingItem::OnPointerPressed(const Platform::PointerEvent& e) {
    HandlePointerPressed(e);
}

void HealingItem::OnPointerReleased(const Platform::PointerEvent& e) {
    HandlePointerReleased(e);
}

void HealingItem::ToggleInjuryIndicator(SceneObject& injury, bool state) {
    // An injury without this child is passed over quietly, so a missing indicator does not stop
    // the loops that call this.
    if (SceneObject* indicator = ChildOf(&injury, IndicatorChild))
        indicator->SetActive(state);
}

// ---------------------------------------------------------------------------------------------
// The end of the tool's life

Routine HealingItem::ItemFinishedHealing() {
    // Set before the wait, so IsFinishing() is already true during the delay, while ItemDone()
    // turns true only near the end.
    MarkFinishing();
    if (ItemDrag* drag = ItemDragScript.Get())
        drag->ReleaseHoldingItem();
    co_await Platform::WaitSeconds{DoneMarkDelay};

    // The mark and the drag are resolved again after the wait, because either may have been
    // destroyed during it.
    if (SceneObject* mark = itemFinishedHealingMark.Get()) {
        mark->SetActive(true);
        if (Platform::AnimationController* animator = ItemFinishedHealingMarkAnimator.Get())
            animator->Play("ItemDoneAnimation");
    }
    if (ItemDrag* drag = ItemDragScript.Get()) {
        // A player who grabbed the tool again during the wait lets go of it here; otherwise the
        // drag, enabled again later by the stage, would follow the pointer unasked.
        drag->isHoldingItem = false;
        drag->SetEnabled(false);
    }
    // The done flag is set before the report, so ItemDone() already holds while the stage counts
    // the operation.
    MarkDone();
    ReportOperationFinished();
}

void HealingItem::ReportOperationFinished() {
    const Quenby::GameManager* state = Quenby::GameManager::Instance.Get();
    if (!state) {
        Log::Warning(Where() + "no GameManager, the finished operation is not counted");
        return;
    }
    const Common::Game game = state->SelectedGameToPlay();
    if (game != Common::Game::Quenby && game != Common::Game::Tavrel)
        return;  // a game without a stage counts nothing
    auto* stage = Common::MainStage::TreatmentStage::Of(GetWorld());
    // The stage found in this world must belong to the selected game. With Quenby selected and a
    // Tavrel stage in the world, the operation is logged and not counted.
    if (!stage || stage->StageGame() != game) {
        Log::Warning(Where() +
                     "the selected game has no stage, the finished operation is not counted");
        return;
    }
    stage->NewOperationFinished();
}

bool HealingItem::AreAllInjuriesHealed() const {
    // Injuries leave the list as they heal, so emptiness is the whole test. A list that was empty
    // from the start passes it too.
    return injuriesToMaintain.empty();
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool HealingItem::IsInjuryToMaintain(const SceneObject& object) const {
    // Identity decides: a child of a listed injury does not match, so callers must pass the injury
    // object itself.
    return std::any_of(injuriesToMaintain.begin(), injuriesToMaintain.end(),
                       [&](const Platform::Ref<SceneObject>& injury) { return injury == &object; });
}

void HealingItem::RemoveFromInjuries(const SceneObject& injury) {
    auto it = std::find_if(injuriesToMaintain.begin(), injuriesToMaintain.end(),
                           [&](const Platform::Ref<SceneObject>& i) { return i == &injury; });
    // An injury that is not listed changes nothing. One listed twice keeps its second entry, so
    // the list is not yet empty after this call.
    if (it != injuriesToMaintain.end())
        injuriesToMaintain.erase(it);
}

std::string HealingItem::Where() const {
    return std::string(ComponentTypeName()) + " on \"" + Object().Path() + "\": ";
}

void HealingItem::PlaySound(std::string_view key, bool loop) {
    AudioManager::PlayEffect(key, loop);
}

void HealingItem::StopSound() {
    // The call names no key, so a tool cannot choose here which sound stops.
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->StopPlayAudio();
}

void HealingItem::PlayHealedParticles(SceneObject& injury) {
    SceneObject* holder = ChildOf(&injury, ParticlesChild);
    if (!holder)
        return;
    // The holder may have been inactive until now, so it is activated before its effect is played.
    holder->SetActive(true);
    if (auto* particles = holder->GetComponent<Platform::ParticleEffect>())
        particles->Play();
}

bool HealingItem::OpenPopupForContact(Platform::PanelGroup* popup) {
    // The host belongs to the scene, not to the tool, and this class's layout check does not cover
    // it. It is therefore looked up, and its absence logged, at each attempt.
    Common::MainStage::PopupHost* host = Common::MainStage::PopupHost::Of(GetWorld());
    if (!host) {
        Log::Warning(Where() + "the scene has no popup host, no popup opens");
        return false;
    }
    if (!popup)
        return false;  // reported by the tool's layout check
    if (host->CurrentlyOpenPopup())
        return false;
    host->OpenPopup(popup);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Scene interface

void HealingItem::VisitFields(Platform::FieldVisitor& v) {
    Component::VisitFields(v);
    Describe(v, "injuriesToMaintain", injuriesToMaintain);
    Describe(v, "itemFinishedHealingMark", itemFinishedHealingMark);
}

void HealingItem::VisitOperations(Platform::OperationVisitor& v) {
    // The lambdas call virtual methods, so a derived tool's override is reached through the
    // operation as well.
    Platform::Operation(v, "ShowInjuryIndicators", [this] { ShowInjuryIndicators(); });
    Platform::Operation(v, "HideInjuryIndicators", [this] { HideInjuryIndicators(); });
}

void HealingItem::CheckToolParts(std::vector<std::string>& problems) const {
    // The component is looked up afresh because this check runs before SetUp has filled
    // ItemDragScript.
    if (!GetComponent<ItemDrag>())
        problems.push_back("the tool has no ItemDrag");
    if (const SceneObject* mark = itemFinishedHealingMark.Get();
        mark && !mark->GetComponent<Platform::AnimationController>())
        problems.push_back(
            "itemFinishedHealingMark has no AnimationController "
            "(\"ItemDoneAnimation\")");
}

void HealingItem::CheckLayout(std::vector<std::string>& problems) const {
    CheckToolParts(problems);
    for (size_t i = 0; i < injuriesToMaintain.size(); ++i) {
        const SceneObject* injury = injuriesToMaintain[i].Get();
        // An unset entry has no path, so it is named by its index; a set one is named by its path.
        if (!injury)
            problems.push_back("injuriesToMaintain[" + std::to_string(i) + "] is not set");
        else if (!ChildOf(injury, IndicatorChild))
            problems.push_back("injury \"" + injury->Path() + "\" has no child 2 (indicator)");
    }
}

void HealingItem::CheckContactAreas(std::vector<std::string>& problems) const {
    if (!GetComponent<Platform::ContactArea>())
        problems.push_back("the tool has no ContactArea");
    // Unset entries are passed over here, since CheckLayout has its own line for them.
    for (const auto& injury : injuriesToMaintain)
        if (injury && !injury->GetComponent<Platform::ContactArea>())
            problems.push_back("injury \"" + injury->Path() + "\" has no ContactArea");
    InjuryNeighbours::Check(*this, problems);
}

}  // namespace Common::MainStage::Item::Base
