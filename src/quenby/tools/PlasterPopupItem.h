#pragma once
// One plaster button of the plaster picker: its click tells the first picker of the scene which
// plaster was picked.

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace Quenby::Popups {

namespace PlasterDialog {
class PlasterDialogManager;
}

class PlasterPopupItem : public Platform::Component {
    CLINIC_COMPONENT(PlasterPopupItem)
    Platform::Ref<PlasterDialog::PlasterDialogManager> _plasterDialogManager;

public:
    // The click of this plaster's button.
    void ThisPlasterPicked();

    // "ThisPlasterPicked".
    void VisitOperations(Platform::OperationVisitor& v) override;
    // A button on the plaster and a picker in the scene.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void BeforeFirstFrame() override;
};

}  // namespace Quenby::Popups
