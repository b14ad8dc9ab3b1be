#pragma once
// The shared part of the Tavrel tools that treat by placing rather than by holding (bandage,
// plaster, tweezers): the tutorial hint while held, the end of a treatment (the tool back to its
// tray, one operation counted 0.5 s later), and two rules of their own. A dressing tool acts on a
// contact only while the player holds it, so a tool gliding back to the tray treats nothing on
// its way; and an injury whose routine is running is ignored until that routine has ended, each
// routine keeping the injury that started it.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Routine.h"
#include "stage/HealingItem.h"

namespace Tavrel::Items {

class DressingItem : public Common::MainStage::Item::Base::HealingItem {
public:
    // The picture the hint panel shows while this tool is held.
    std::shared_ptr<const Platform::Picture> tutorialImage;

protected:
    // The tool has done all its work; the hint's check icon shows it.
    bool _itemFinishedHealing = false;

private:
    // Injuries whose routine runs.
    std::vector<Platform::Ref<Platform::SceneObject>> _injuriesInTreatment;

public:
    void ShowInjuryIndicators() override;
    void HideInjuryIndicators() override;

    bool ItemFinished() const { return _itemFinishedHealing; }
    // The player holds the tool.
    bool IsHeld() const;
    // A routine of this tool works on `injury`.
    bool IsInTreatment(const Platform::SceneObject& injury) const;
    // The injuries a routine of this tool works on now (transient, do not store).
    std::vector<Platform::SceneObject*> InjuriesInTreatment() const;

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void ContactBegins(Platform::SceneObject& other) override;
    void ContactEnds(Platform::SceneObject& other) override;
    // A contact began while the tool is held.
    virtual void HandleContactBegins(Platform::SceneObject& other) = 0;
    // A contact ended (held or not).
    virtual void HandleContactEnds(Platform::SceneObject& other) { (void)other; }

    void BeginTreatment(Platform::SceneObject& injury);
    // The routine on `injury` has ended; injuries gone meanwhile are forgotten too.
    void EndTreatment(const Platform::SceneObject* injury);
    // Sends the tool back to its tray, waits 0.5 s and counts one operation. With
    // `keepANewPress`, for a tool let go at its contact, a tool the player holds again (carrying
    // it to another injury) stays in hand unless it has no work left.
    Platform::Routine ReleaseAndCount(bool keepANewPress = false);
    void Release();
};

}  // namespace Tavrel::Items
