/*
 * Walks one thorn removal from press to tally, with a second thorn left in place throughout.
 * Simulated frames and drags move the tweezers, and the checks read the panel group's alpha, the
 * drag's return flag, the event log and the operation count. The steps share one clock and one
 * event log, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TavrelTools.h"
#include "tavrel/Tweezers.h"

using namespace Platform;
using Testing::TavrelInjury;
using Testing::TavrelTools;

namespace {

using Events = std::vector<std::string>;

TEST(TavrelTweezersTest, AThornPulledMakesTheTweezersVanishForItsAnimationAndCountsOnce) {
    LogCapture logs;
    TavrelTools s;
    TavrelInjury thorn = s.Layered("Thorn", {-350, 0}, {"ThornActive"});
    TavrelInjury other = s.Layered("OtherThorn", {-350, 300}, {"ThornActive"});
    auto& tweezers = s.MakeTool<Tavrel::Items::Tweezers>("Tweezers", {-700, -500}, [&](auto& t) {
        t.injuriesToMaintain = {thorn.object, other.object};
    });
    s.Ready();
    auto* group = tweezers.GetComponent<PanelGroup>();
    auto& drag = TavrelTools::DragOf(tweezers);

    // Not held, gliding over a thorn: nothing.
    s.Place(tweezers, *other.object);
    s.t.Frames(5);
    EXPECT_TRUE(s.Events({"once:Tweezers"}).empty());
    // Moved off the second thorn first, so the press below starts clear of both and the drag makes
    // the first contact.
    s.PlaceAway(tweezers);
    s.t.Seconds(1);

    s.Press(tweezers);
    const double touched = s.DragUntil(*thorn.object, [&] { return group->alpha == 0; });
    // The filters match by prefix, and the sound read here must not show up again in the later
    // check.
    EXPECT_EQ(s.Events({"anim:ThornActive", "once:Tweezers"}),
              (Events{"anim:ThornActive", "once:TweezersSound"}));
    EXPECT_FALSE(drag.returnToStartPosition);
    // Let go while invisible: they stay where they are; touching the same thorn again starts
    // nothing.
    s.Release();
    const Vec3 where = tweezers.Object().Position();
    s.t.Seconds(0.5);
    EXPECT_EQ(tweezers.Object().Position(), where);
    s.Press(tweezers);
    s.t.Frames(5);
    EXPECT_TRUE(s.Events({"once:Tweezers"}).empty());
    s.Release();

    // Subtracting the current time discounts what the release and second press used up, so the
    // checks fall 1.72 and 1.80 seconds after the touch, on either side of the reappearance.
    s.t.Seconds(touched + 1.72 - s.t.world.Time());
    EXPECT_EQ(group->alpha, 0);
    EXPECT_TRUE(tweezers.IsInjuryToMaintain(*thorn.object));
    s.t.Seconds(0.08);
    EXPECT_EQ(group->alpha, 1);
    EXPECT_TRUE(drag.returnToStartPosition);
    EXPECT_FALSE(tweezers.IsInjuryToMaintain(*thorn.object));
    EXPECT_TRUE(thorn.particles->Object().ActiveSelf());
    EXPECT_TRUE(tweezers.ItemFinished()) << "the check shows from the first thorn on";
    // The count lags behind the tweezers' return, and the longer wait afterwards shows it is not
    // raised twice.
    EXPECT_EQ(s.Operations(), 0);
    s.t.Seconds(0.5);
    EXPECT_EQ(s.Operations(), 1);
    s.t.Seconds(3);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_EQ(TavrelTools::Problems(logs), "");
}

}  // namespace
