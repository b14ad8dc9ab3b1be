#include "platform/core/Ui.h"

namespace Platform {

void UiSystem::Deliver(const std::vector<InputEvent>&) {}

}  // namespace Platform
