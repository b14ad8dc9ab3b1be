#pragma once
// The patient answers what happens to it, in both games: a short wince while an injection, a
// stitch or a pull happens, a moment of relief when an injury heals, a giggle or a wiggle when it
// is touched with no tool in hand. Each reaction is a state of the layer named "Reaction" of the
// patient's animation controller, so the states of its other layers (the zoom, the turn) and its
// blink are left as they are; a reaction state returns to the layer's resting state by itself.
//
// The causes come from the treatment's sounds (the effect keys named in the lists below, told by
// the sound service as they are asked for) and from React, for a cause that has no sound of its
// own. A patient whose controller is switched off (holding still) does not react.

#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioManager.h"
#include "platform/core/Animation.h"
#include "platform/core/Object.h"

namespace Common::MainStage {

class PatientReactions : public Platform::Component, public AudioManager::EffectListener {
    CLINIC_COMPONENT(PatientReactions)
public:
    enum class Kind { Wince, Relief, Touched };

    // The patient: the first controller at or under it with a "Reaction" layer plays the
    // reactions; the first picture showing under that controller is where a touch counts.
    Platform::Ref<Platform::SceneObject> patient;
    // The reaction states.
    std::string winceState = "Wince";
    std::string reliefState = "Relief";
    std::string touchedState = "Giggle";
    // Effect keys that make the patient wince, and those that bring relief.
    std::vector<std::string> winceSounds{"TweezersSound", "WoundSewed"};
    std::vector<std::string> reliefSounds{"SmallParticle"};

    static constexpr const char* LayerName = "Reaction";

    // The scene's patient reacts (nothing when the scene has none).
    static void React(Platform::World& world, Kind kind);
    // Plays the reaction now; false when there is no patient to play it or it holds still.
    bool Play(Kind kind);
    // The controller that plays the reactions and its layer, or nullptr / -1.
    Platform::AnimationController* Controller() const;
    int Layer() const;

    void EffectPlayed(std::string_view key) override;

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void BeforeFirstFrame() override;
    void EachFrame() override;

private:
    // The pointer went down on the patient with no tool held and no popup open.
    bool TouchedWithoutTool() const;
};

}  // namespace Common::MainStage
