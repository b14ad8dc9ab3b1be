#pragma once
// The towel: a rub-to-heal tool that adds nothing to its base. It is a class of its own so that
// the scene can tell the tools apart; pictures, healingTime, particles and injuries are scene data.

#include "stage/RubHealingItem.h"

namespace Quenby::MainStage::Item {

class Towel : public Common::MainStage::Item::Base::RubHealingItem {
    CLINIC_COMPONENT(Towel)
};

}  // namespace Quenby::MainStage::Item
