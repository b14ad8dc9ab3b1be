#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TavrelTools.h"
#include "tavrel/IceBag.h"

using namespace Platform;
using Testing::TavrelInjury;
using Testing::TavrelTools;

namespace {

using Events = std::vector<std::string>;

TEST(TavrelIceBagTest, HeldStillItHealsNothingRubbedItHealsOnceAndCountsOneSecondLater) {
    LogCapture logs;
    TavrelTools s;
    // Something else under the bag, met on the way, keeps a contact going after the bruise's
    // area is off.
    s.Flat("Freckle", {-400, -60});
    TavrelInjury bruise = s.Flat("Bruise", {-350, 0});
    auto& ice = s.MakeTool<Tavrel::Items::IceBag>("IceBag", {-700, -500}, [&](auto& i) {
        i.healingTime = 0.5f;
        i.injuriesToMaintain.push_back(bruise.object);
    });
    s.Ready();
    s.Press(ice);
    s.DragOnto(*bruise.object);
    s.t.Seconds(1);
    EXPECT_EQ(bruise.picture->color.a, 1) << "held still";

    // Rubbing: small strokes to the right and back.
    const Vec2 at = s.ScreenAt(bruise.object->Position());
    double healed = -1;
    for (int i = 0; i < 120 && healed < 0; ++i) {
        s.t.world.GetInput().QueuePointerMove(at + Vec2{i % 2 ? -6.0f : 6.0f, 0});
        s.t.Frames(1);
        if (!ice.IsInjuryToMaintain(*bruise.object))
            healed = s.t.world.Time();
    }
    ASSERT_GE(healed, 0);
    EXPECT_EQ(s.Events({"once:SmallParticle"}), (Events{"once:SmallParticle"}));
    EXPECT_TRUE(bruise.particles->Object().ActiveSelf());
    EXPECT_FALSE(bruise.object->GetComponent<ContactArea>()->Enabled());
    // The rub goes on over the healed bruise: it heals nothing again.
    for (int i = 0; i < 20; ++i) {
        s.t.world.GetInput().QueuePointerMove(at + Vec2{i % 2 ? -6.0f : 6.0f, 0});
        s.t.Frames(1);
    }
    EXPECT_TRUE(s.Events({"once:SmallParticle"}).empty());
    s.Release();
    s.t.Seconds(healed + 0.95 - s.t.world.Time());
    EXPECT_EQ(s.Operations(), 0);
    s.t.Seconds(0.1);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_TRUE(ice.ItemFinished());
    s.t.Seconds(2);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_EQ(TavrelTools::Problems(logs), "");
}

}  // namespace
