#pragma once
// The shared part of the Tavrel tools held on an injury until it fades (creme, sprinkle, rasp,
// laser). They replace the hold base's heal with a linear fade of their own: while the tool is on
// an injury of its list, each continuing contact lowers the injury picture's alpha by the step's
// duration / healingTime; once the alpha is below 0.27 the injury is healed. A full picture thus
// heals after 0.73 x healingTime of contact, and a tool taken away leaves the alpha where it is.
// Of the hold base only healingTime and the set-up are used.
//
// While held, the tool fills the stage's tutorial hint; its finishing routine counts one
// operation on the stage 0.5 s after sending the tool back to its tray. A finished tool stays
// draggable and its hint then shows the check icon.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/HoldHealingItem.h"

namespace Tavrel::Items {

class FadingHoldItem : public Common::MainStage::Item::Base::HoldHealingItem {
public:
    // The picture the hint panel shows while this tool is held.
    std::shared_ptr<const Platform::Picture> tutorialImage;

protected:
    // The tool has done all its work; the hint's check icon shows it.
    bool _itemFinishedHealing = false;
    // The picture being faded and its injury (the contact that began last).
    Platform::Ref<Platform::Image> _currentlyHealingImage;
    Platform::Ref<Platform::SceneObject> _currentlyHealingInjury;
    // The tool is on an injury of its list.
    bool _isHoldOnInjury = false;

private:
    bool _finishingStarted = false;

public:
    // Below this alpha the injury is healed.
    static constexpr float HealedAlpha = 0.27f;

    void SetUp() override;
    // The hint panel with this tool's picture and check icon; the injuries' own indicators are
    // not used in this game.
    void ShowInjuryIndicators() override;
    void HideInjuryIndicators() override;
    // An injury of the list becomes the one faded and the tool's effect starts.
    void HandleContactBegins(Platform::SceneObject& other) override;
    // The effect stops and the tool is off its injury (see EndsOnlyWithListed).
    void HandleContactEnds(Platform::SceneObject& other) override;
    // Particles, sounds stopped, "SmallParticle", out of the list, the finishing routine when the
    // list is empty, then the hand-over (HandOver).
    void RemoveHealedInjury(Platform::SceneObject& healedInjury) override;
    // Sets the finished flag, sends the tool back, 0.5 s later counts one operation.
    Platform::Routine ItemFinishedHealing() override;

    bool ItemFinished() const { return _itemFinishedHealing; }
    bool IsHoldOnInjury() const { return _isHoldOnInjury; }

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // One fading step per continuing contact, every physics step.
    void ContactContinues(Platform::SceneObject& other) override;

    // --- what each tool adds ---
    // The picture of `injury` that fades, or nullptr.
    virtual Platform::Image* FadingImageOf(Platform::SceneObject& injury) const = 0;
    // The particle effect shown when `injury` heals: its child index.
    virtual size_t HealParticlesChild() const = 0;
    // The tool's effect when it arrives on an injury, and its end.
    virtual void StartEffect() = 0;
    virtual void StopEffect() = 0;
    // The tool's own steps when an injury heals (its animation back to rest).
    virtual void HealedEffect() {}
    // Where a healed injury goes: by default it leaves the scene 1 s later.
    virtual void HandOver(Platform::SceneObject& healedInjury);
    // Only contacts with an injury of the list fade (the laser, the sprinkle).
    virtual bool ContinuesOnlyWithListed() const { return false; }
    // Only the end of a contact with an injury of the list stops the effect (the sprinkle).
    virtual bool EndsOnlyWithListed() const { return false; }

    // The injury's particle effect child, shown and played.
    void PlayParticlesOf(Platform::SceneObject& injury) const;
};

}  // namespace Tavrel::Items
