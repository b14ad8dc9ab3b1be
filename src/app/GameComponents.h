#pragma once
// Every component type that scene files may name.

#include "platform/core/ComponentRegistry.h"

namespace App {

void RegisterGameComponents(Platform::ComponentRegistry& registry);

}  // namespace App
