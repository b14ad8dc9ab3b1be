#pragma once
// The Tavrel dressing tools' injuries in treatment, for the stage invariants: each bandage,
// plaster and tweezers routine, with the longest it takes.

#include <vector>

#include "StageInvariants.h"
#include "platform/core/World.h"
#include "tavrel/Bandage.h"
#include "tavrel/DressingItem.h"
#include "tavrel/Plaster.h"
#include "tavrel/Tweezers.h"

namespace Testing {

inline std::vector<StageInvariants::InTreatment> TavrelInTreatment(Platform::World& world) {
    using namespace Tavrel::Items;
    std::vector<StageInvariants::InTreatment> out;
    for (DressingItem* tool : world.FindAll<DressingItem>(true)) {
        double limit = 0;
        if (dynamic_cast<Bandage*>(tool))
            limit = Bandage::PlaceSeconds + Bandage::SetSeconds + Bandage::ParticlesDelay;
        else if (dynamic_cast<Plaster*>(tool))
            limit = Plaster::PlaceSeconds + Plaster::SetSeconds;
        else if (dynamic_cast<Tweezers*>(tool))
            limit = Tweezers::PullSeconds;
        for (Platform::SceneObject* injury : tool->InjuriesInTreatment())
            out.push_back({tool->Object().Path() + " on " + injury->Path(),
                           limit + StageInvariants::kHealMargin});
    }
    return out;
}

}  // namespace Testing
