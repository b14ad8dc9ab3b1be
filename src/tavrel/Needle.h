#pragma once
// The Tavrel needle: part of the tool set scenes may name, with no fields and no behaviour.

#include "platform/core/Object.h"

namespace Tavrel::Items {

class Needle : public Platform::Component {
    CLINIC_COMPONENT(Needle)
};

}  // namespace Tavrel::Items
