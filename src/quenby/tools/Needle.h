#pragma once
// The needle: touching a cut of its list (held or not) opens the sewing popup for that cut and
// sends the needle back to the tray. When the popup reports the cut sewn, the cut shows its sewn
// picture, leaves the needle's list and joins the plaster's; the needle finishes after its last
// cut.
//
// A cut: child 0 a holder with child 0 the open-cut picture, child 1 the sewn-cut picture and
// child 2 the picture that will show the plaster; child 2 of the cut is its indicator.

#include <string>
#include <vector>

#include "platform/core/Ui.h"
#include "stage/HealingItem.h"

namespace Quenby::MainStage::Item::Needle {

class Needle : public Common::MainStage::Item::Base::HealingItem {
    CLINIC_COMPONENT(Needle)
public:
    // The sewing popup.
    Platform::Ref<Platform::PanelGroup> miniGamePopup;
    // The plaster tool of the stage, which covers each cut once it is sewn.
    Platform::Ref<Platform::SceneObject> plasterItem;

private:
    // The cut whose popup was opened last.
    Platform::Ref<Platform::SceneObject> _injuryCurrentlySewing;
    // The plaster's healing component; only its list is used.
    Platform::Ref<Common::MainStage::Item::Base::HealingItem> _plasterItemScript;

public:
    // Base set-up, then the plaster's healing component.
    void SetUp() override;
    // The popup reports the last thread of the current cut sewn.
    void InjurySewed();
    bool AreAllInjuriesSewed() const { return injuriesToMaintain.empty(); }
    Platform::SceneObject* InjuryCurrentlySewing() const { return _injuryCurrentlySewing.Get(); }

    void VisitFields(Platform::FieldVisitor& v) override;
    // "InjurySewed" and those of the base.
    void VisitOperations(Platform::OperationVisitor& v) override;
    // Adds the popup, the plaster and each cut's three pictures.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void ContactBegins(Platform::SceneObject& other) override;
};

}  // namespace Quenby::MainStage::Item::Needle
