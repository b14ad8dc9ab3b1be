/*
 * Checks the melting sound and the optional particles of the ice as it arrives, leaves and heals.
 * The sound is a one-shot played on contact, so nothing has to stop it, while the particles last
 * as long as a heal is going on and only if the tool's flag asks for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/tools/Ice.h"
#include "stage/ToolScene.h"

using namespace Platform;
using Quenby::MainStage::Item::Ice;
using Testing::ToolScene;

namespace {

using Events = std::vector<std::string>;

// Runs the same steps with the flag on and off. Each pass builds its own scene, so progress and
// events from the first cannot reach the second.
TEST(IceTest, MeltsWithASoundOnArrivalAndItsParticlesOnlyWhenTheSceneAsksForThem) {
    for (bool particlesOverInjury : {true, false}) {
        SCOPED_TRACE(particlesOverInjury ? "particles over the injury" : "no particles");
        LogCapture logs;
        ToolScene s;
        auto& ice = s.MakeTool<Ice>(0, {0}, [&](Ice& i) {
            i.healingTime = 0.5f;
            i.itemParticlePlayWhenOverItem = particlesOverInjury;
        });
        auto* effect = ice.Object().FindChild("ParticleHolder")->GetComponent<ParticleEffect>();
        s.Events();

        s.PlaceOn(ice, 0);
        s.t.Frames(3);
        // Loops are read as well, so the test would fail if the melting sound were looped. The
        // sound is expected with either setting of the flag.
        EXPECT_EQ(s.Events({"once:", "loop:"}), Events{"once:IceMelting"});
        EXPECT_EQ(effect->IsEmitting(), particlesOverInjury);

        s.PlaceAway(ice);
        s.t.Frames(3);
        EXPECT_FALSE(effect->IsEmitting()) << "stopped when the ice leaves";

        s.PlaceOn(ice, 0);
        Ref<SceneObject> wound = s.wounds[0].object;
        EXPECT_GT(s.FramesUntil([&] { return !ice.IsInjuryToMaintain(*wound); }), 0);
        EXPECT_FALSE(effect->IsEmitting()) << "stopped when the injury heals";
        // Coming back is a new arrival and plays the melting sound again; the healed sound follows
        // once the injury leaves the list.
        EXPECT_EQ(s.Events({"once:"}), (Events{"once:IceMelting", "once:SmallParticle"}));
        s.t.Seconds(0.6);
        EXPECT_EQ(s.Operations(), 1);
    }
}

// Two injuries under the ice heal together. Leaving one of them keeps the ice's
// particles going, and nothing stops the sound.
TEST(IceTest, LeavingOneOfTwoInjuriesKeepsTheParticlesGoing) {
    LogCapture logs;
    ToolScene s(ToolScene::SideBySide());
    auto& ice = s.MakeTool<Ice>(0, {0, 1}, [](Ice& i) {
        i.healingTime = 1;
        i.itemParticlePlayWhenOverItem = true;
    });
    auto* effect = ice.Object().FindChild("ParticleHolder")->GetComponent<ParticleEffect>();
    s.LeaveOneOfTwo(ice);
    EXPECT_TRUE(effect->IsEmitting());
    EXPECT_TRUE(s.Events({"stop"}).empty());
    EXPECT_TRUE(ice.IsHealing());

    Ref<SceneObject> second = s.wounds[1].object;
    EXPECT_GT(s.FramesUntil([&] { return !ice.IsInjuryToMaintain(*second); }), 0);
    EXPECT_FALSE(effect->IsEmitting()) << "stopped when the last injury under it heals";
    // No second melting sound is expected: the ice stayed on the second injury throughout, so
    // leaving the first is not a new arrival.
    EXPECT_EQ(s.Events({"once:"}), Events{"once:SmallParticle"});
}

}  // namespace
