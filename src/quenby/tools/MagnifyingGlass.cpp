#include "quenby/tools/MagnifyingGlass.h"

#include "platform/core/Log.h"

namespace Quenby::MainStage::Item {

void MagnifyingGlass::ContactBegins(Platform::SceneObject& other) {
    // Both eyes are clean: the glass is finishing or done, and opens nothing any more (it may
    // still glide home over an eye).
    if (_operationsToBeDone <= 0 || IsFinishing() || ItemDone())
        return;
    // Only the first two entries are eyes with a popup; CheckLayout reports a shorter list.
    for (size_t i = 0; i < injuriesToMaintain.size() && i < 2; ++i) {
        if (injuriesToMaintain[i] != &other)
            continue;
        OpenPopupForContact(i == 0 ? leftEyeMiniGame.Get() : rightEyeMiniGame.Get());
        return;
    }
}

void MagnifyingGlass::EyeHealed() {
    if (_operationsToBeDone <= 0)
        return;  // already finished
    // The count goes 2, 1, 0 and the routine starts only on reaching 0; a third call returns at
    // the test above, so the tool cannot finish twice.
    if (--_operationsToBeDone == 0)
        StartRoutine(ItemFinishedHealing());
}

void MagnifyingGlass::VisitFields(Platform::FieldVisitor& v) {
    HealingItem::VisitFields(v);
    Describe(v, "leftEyeMiniGame", leftEyeMiniGame);
    Describe(v, "rightEyeMiniGame", rightEyeMiniGame);
}

void MagnifyingGlass::VisitOperations(Platform::OperationVisitor& v) {
    HealingItem::VisitOperations(v);
    Platform::Operation(v, "EyeHealed", [this] { EyeHealed(); });
}

void MagnifyingGlass::CheckLayout(std::vector<std::string>& problems) const {
    // These two checks stand in for HealingItem::CheckLayout, which is not called here.
    CheckToolParts(problems);
    CheckContactAreas(problems);
    if (injuriesToMaintain.size() != 2)
        problems.push_back("injuriesToMaintain holds " + std::to_string(injuriesToMaintain.size()) +
                           " entries, the two eyes (left first) are expected");
    // Separate from the size check: a list of two with the second unset has the right size but
    // still reports injuriesToMaintain[1].
    for (size_t i = 0; i < injuriesToMaintain.size(); ++i)
        if (!injuriesToMaintain[i])
            problems.push_back("injuriesToMaintain[" + std::to_string(i) + "] is not set");
    if (!leftEyeMiniGame)
        problems.push_back("leftEyeMiniGame is not set");
    if (!rightEyeMiniGame)
        problems.push_back("rightEyeMiniGame is not set");
}

}  // namespace Quenby::MainStage::Item
