/*
 * Turns the click of a plaster button into a call to the picker, passing the button's own object
 * as the choice. The picker is looked up at set-up and, while the reference is empty, again at
 * each pick, so neither has to exist before the other.
 */
#include "quenby/tools/PlasterPopupItem.h"

#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "quenby/tools/PlasterDialogManager.h"

namespace Quenby::Popups {

void PlasterPopupItem::BeforeFirstFrame() {
    std::vector<std::string> problems;
    CheckLayout(problems);
    for (const std::string& p : problems)
        Platform::Log::Warning("PlasterPopupItem on \"" + Object().Path() + "\": " + p);
    _plasterDialogManager = GetWorld().FindFirst<PlasterDialog::PlasterDialogManager>(true);
    if (auto* button = GetComponent<Platform::Button>()) {
        // The listener keeps a reference instead of a bare this, so a click that arrives after the
        // item has gone finds nothing and is dropped.
        Platform::Ref<PlasterPopupItem> self = this;
        button->onClick.AddListener([self] {
            if (PlasterPopupItem* item = self.Get())
                item->ThisPlasterPicked();
        });
    }
}

void PlasterPopupItem::ThisPlasterPicked() {
    // A picker made after this plaster's set-up is found now.
    if (!_plasterDialogManager)
        _plasterDialogManager = GetWorld().FindFirst<PlasterDialog::PlasterDialogManager>(true);
    // If the second search finds no picker either, the pick ends here without a message.
    if (PlasterDialog::PlasterDialogManager* picker = _plasterDialogManager.Get())
        picker->PlasterPicked(Object());
}

void PlasterPopupItem::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "ThisPlasterPicked", [this] { ThisPlasterPicked(); });
}

void PlasterPopupItem::CheckLayout(std::vector<std::string>& problems) const {
    if (!GetComponent<Platform::Button>())
        problems.push_back("the plaster has no Button");
    if (!GetWorld().FindFirst<PlasterDialog::PlasterDialogManager>(true))
        problems.push_back("the scene has no PlasterDialogManager");
}

}  // namespace Quenby::Popups
