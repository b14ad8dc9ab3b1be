/*
 * Runs one shared check on two rubbing tools. The tool is put on its injury, the pointer is moved
 * a little at a time until the injury leaves the tool's list, and the recorded sounds must then
 * end with the stop followed by the healed sound. The type name is checked too, so each tool is
 * known to be its own component.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/tools/Towel.h"
#include "quenby/tools/TweezersWithCottonWool.h"
#include "stage/ToolScene.h"

using namespace Platform;
using Quenby::MainStage::Item::Towel;
using Quenby::MainStage::Item::TweezersWithCottonWool;
using Testing::ToolScene;

namespace {

// The towel and the tweezers differ only by scene data: both rub with "CottonWool" and their
// particles, and stop the sound before the healed injury's "SmallParticle".
template <class Tool>
void RubsLikeItsBase(const std::string& typeName) {
    SCOPED_TRACE(typeName);
    LogCapture logs;
    ToolScene s;
    auto& tool = s.MakeTool<Tool>(1, {1}, [](Tool& t) { t.healingTime = 0.5f; });
    EXPECT_EQ(tool.ComponentTypeName(), typeName);
    auto* particles =
        tool.Object().FindChild("ParticleHolder")->template GetComponent<ParticleEffect>();
    s.MovePointer({300, 300}, 2);
    s.PlaceOn(tool, 1);
    s.t.Frames(3);
    s.Events();

    Ref<SceneObject> wound = s.wounds[1].object;
    bool emitted = false;
    // Each pass moves the pointer by 3 units to keep the rubbing going. The limit of 60 ends the
    // loop if the injury never heals.
    for (int i = 0; i < 60 && tool.IsInjuryToMaintain(*wound); ++i) {
        s.MovePointer(s.t.world.GetInput().PointerPosition() + Vec2{0, 3});
        // Remembered during the rubbing, because the particles have stopped by the time the loop
        // is over.
        emitted = emitted || particles->IsEmitting();
    }
    EXPECT_TRUE(emitted);
    EXPECT_FALSE(tool.IsInjuryToMaintain(*wound));
    std::vector<std::string> events = s.Events({"once:", "stop"});
    // The checks below read the first event and the last two, so a shorter list has to end the
    // test here.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "once:CottonWool");
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"stop", "once:SmallParticle"}));
    EXPECT_FALSE(particles->IsEmitting());
    s.t.Seconds(0.6);
    EXPECT_EQ(s.Operations(), 1);
}

TEST(RubToolsTest, TowelAndTweezersRubWithCottonWoolAndFinish) {
    RubsLikeItsBase<Towel>("Towel");
    RubsLikeItsBase<TweezersWithCottonWool>("TweezersWithCottonWool");
}

}  // namespace
