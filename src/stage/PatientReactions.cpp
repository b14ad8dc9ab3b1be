/*
 * Makes the patient react by playing a state on one named layer of its animation controller. Three
 * sources lead to Play: a sound effect whose key is listed, a press on the patient with no tool in
 * hand, and other code calling React. Play looks the controller up on each call and does nothing
 * when there is none to use. Sounds arrive only after BeforeFirstFrame has registered this object
 * with the audio manager, while touches are polled in EachFrame.
 */
#include "stage/PatientReactions.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "stage/ItemDrag.h"
#include "stage/TreatmentStage.h"

namespace Common::MainStage {

using Platform::AnimationController;
using Platform::SceneObject;

namespace {

// Gives the index of the first layer with the reaction name, or -1 if the component has no
// controller or the controller has no such layer. Controller and Layer both build on that -1.
int ReactionLayerOf(const AnimationController& c) {
    if (!c.controller)
        return -1;
    const auto& layers = c.controller->layers;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == PatientReactions::LayerName)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

// Callers need not know whether the scene has reactions: without a PatientReactions the call does
// nothing.
void PatientReactions::React(Platform::World& world, Kind kind) {
    if (PatientReactions* reactions = world.FindFirst<PatientReactions>())
        reactions->Play(kind);
}

AnimationController* PatientReactions::Controller() const {
    SceneObject* p = patient.Get();
    if (!p)
        return nullptr;
    AnimationController* found = nullptr;
    // The Quenby patient is placed under its holder when the stage starts: look each time.
    p->ForEachInSubtree([&](SceneObject& o) {
        if (found)
            return false;
        // The patient may carry several animation controllers; those without the reaction layer
        // are passed over and the search goes on below them.
        if (auto* c = o.GetComponent<AnimationController>(); c && ReactionLayerOf(*c) >= 0)
            found = c;
        return found == nullptr;
    });
    return found;
}

int PatientReactions::Layer() const {
    const AnimationController* c = Controller();
    return c ? ReactionLayerOf(*c) : -1;
}

bool PatientReactions::Play(Kind kind) {
    AnimationController* c = Controller();
    // Returns false when no reaction could be started. Past this test the layer index is valid,
    // because Controller returns only controllers that have the layer.
    if (!c || !c->Enabled() || !c->Object().ActiveInHierarchy())
        return false;
    // Any kind other than Wince and Relief plays touchedState.
    const std::string& state = kind == Kind::Wince    ? winceState
                               : kind == Kind::Relief ? reliefState
                                                      : touchedState;
    c->Play(state, ReactionLayerOf(*c), 0);
    return true;
}

// Keys must match a list entry exactly. A key in both lists only winces, and one in neither does
// nothing.
void PatientReactions::EffectPlayed(std::string_view key) {
    auto listed = [&](const std::vector<std::string>& keys) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    if (listed(winceSounds))
        Play(Kind::Wince);
    else if (listed(reliefSounds))
        Play(Kind::Relief);
}

void PatientReactions::BeforeFirstFrame() {
    // Without an audio manager no sound brings a reaction, but touches and React still work.
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->AddEffectListener(*this);
}

bool PatientReactions::TouchedWithoutTool() const {
    Platform::World& world = GetWorld();
    const Platform::Input& input = world.GetInput();
    // Tested first because it is false on most frames, which spares the search through the drags
    // and the patient's subtree.
    if (!input.PointerPressedThisFrame())
        return false;
    if (PopupHost* host = PopupHost::Of(world); host && host->CurrentlyOpenPopup())
        return false;
    // A press while a tool is held belongs to the tool, even if it lands on the patient.
    for (const auto* drag : world.FindAll<Item::Base::ItemDrag>())
        if (drag->isHoldingItem)
            return false;
    const AnimationController* c = Controller();
    const Platform::Image* picture =
        c ? c->Object().GetComponentInChildren<Platform::Image>() : nullptr;
    if (!picture)
        return false;
    const Platform::Vec3 at =
        world.GetCamera().ScreenToWorld({input.PointerPosition().x, input.PointerPosition().y, 0});
    // The touch area is the bounding box of the first image found from the controller's object, so
    // empty corners of the picture count as the patient too. Only x and y are compared; depth
    // plays no part.
    const Platform::Rect box = picture->WorldBounds();
    return box.Contains({at.x, at.y});
}

void PatientReactions::EachFrame() {
    if (TouchedWithoutTool())
        Play(Kind::Touched);
}

void PatientReactions::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "patient", patient);
    Describe(v, "winceState", winceState);
    Describe(v, "reliefState", reliefState);
    Describe(v, "touchedState", touchedState);
    Describe(v, "winceSounds", winceSounds);
    Describe(v, "reliefSounds", reliefSounds);
}

void PatientReactions::CheckLayout(std::vector<std::string>& problems) const {
    if (!patient)
        problems.push_back("patient is not set");
}

}  // namespace Common::MainStage
