#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolScene.h"
#include "platform/core/Log.h"
#include "stage/RubHealingItem.h"

using namespace Platform;
using Common::MainStage::Item::Base::RubHealingItem;
using Testing::ToolScene;

namespace {

constexpr double kStep = World::kPhysicsStep;

// The rub tool of slot 0 on injury 0, not held: the pointer moves on its own, as the axes only
// look at the pointer.
struct RubScene : ToolScene {
    RubHealingItem* tool = nullptr;
    explicit RubScene(float healingTime = 1) {
        tool = &MakeTool<RubHealingItem>(0, {0},
                                         [&](RubHealingItem& r) { r.healingTime = healingTime; });
        // The pointer's first move is a jump; it happens before the tool touches anything.
        MovePointer({400, 300}, 2);
    }
    ParticleEffect* ToolParticles() const {
        return tool->Object().FindChild("ParticleHolder")->GetComponent<ParticleEffect>();
    }
    bool Healed() const { return !tool->IsInjuryToMaintain(*wounds[0].object); }
    // Moves the pointer by `delta` pixels each frame until healed; the seconds it took, or -1.
    double RubUntilHealed(Vec2 delta, double limit = 3) {
        for (double elapsed = 0; elapsed < limit; elapsed += 1.0 / 60) {
            MovePointer(t.world.GetInput().PointerPosition() + delta);
            if (Healed())
                return elapsed;
        }
        return -1;
    }
};

TEST(RubHealingItemTest, OnlyRightwardOrUpwardRubbingHealsIn70PercentOfTheHealingTime) {
    struct Case {
        const char* name;
        Vec2 delta;  // pixels a frame
        bool heals;
    };
    const Case cases[] = {
        {"right", {3, 0}, true},  {"up", {0, 3}, true},           {"left", {-3, 0}, false},
        {"down", {0, -3}, false}, {"down-left", {-3, -3}, false}, {"too slow", {0.1f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        RubScene s(1.5f);
        s.PlaceOn(*s.tool, 0);
        s.t.Frames(3);
        double seconds = s.RubUntilHealed(c.delta, 3);
        if (!c.heals) {
            EXPECT_EQ(seconds, -1);
            EXPECT_EQ(s.wounds[0].picture->color.a, 1) << "not even a little";
            continue;
        }
        // 0.7 of alpha at 1 / 1.5 a second, then the step that finds it below 0.3.
        EXPECT_GE(seconds, 0.7 * 1.5);
        EXPECT_LE(seconds, 0.7 * 1.5 + 3 * kStep);
        EXPECT_TRUE(s.wounds[0].particles->IsPlaying());
        EXPECT_FALSE(s.wounds[0].area->Enabled());
    }
}

TEST(RubHealingItemTest, StillnessPausesLeavingCancelsAndTheReachedAlphaCarriesOver) {
    LogCapture logs;
    RubScene s(1);
    s.PlaceOn(*s.tool, 0);
    s.t.Frames(3);
    s.RubUntilHealed({3, 0}, 0.3);
    EXPECT_TRUE(s.ToolParticles()->IsEmitting());
    const float rubbed = s.wounds[0].picture->color.a;
    EXPECT_LT(rubbed, 0.8f);
    std::vector<std::string> events = s.Events({"once:"});
    ASSERT_FALSE(events.empty());
    for (const std::string& e : events)
        EXPECT_EQ(e, "once:CottonWool");

    s.t.Frames(10);  // held still
    EXPECT_EQ(s.wounds[0].picture->color.a, rubbed);
    EXPECT_FALSE(s.ToolParticles()->IsEmitting());

    s.PlaceAway(*s.tool);
    s.t.Frames(3);
    EXPECT_EQ(s.Events({"log:Healing", "stop"}),
              (std::vector<std::string>{"log:Healing Canceled!", "stop"}));
    s.RubUntilHealed({3, 0}, 0.3);
    EXPECT_EQ(s.wounds[0].picture->color.a, rubbed) << "no rubbing away from the injury";

    s.PlaceOn(*s.tool, 0);
    s.t.Frames(3);
    double more = s.RubUntilHealed({0, 3});
    EXPECT_NEAR(more, rubbed - 0.3f, 3 * kStep) << "continues from the reached alpha";
}

TEST(RubHealingItemTest, AnAlreadyFaintInjuryHealsAtTheFirstRubbingStep) {
    LogCapture logs;
    RubScene s(1);
    s.wounds[0].picture->color.a = 0.25f;
    s.PlaceOn(*s.tool, 0);
    s.t.Frames(3);
    EXPECT_LE(s.RubUntilHealed({3, 0}), 2 * kStep);
    EXPECT_EQ(s.Events({"once:", "stop"}),
              (std::vector<std::string>{"once:CottonWool", "stop", "once:SmallParticle"}));
}

// The tool also lies on the patient's cheek, touched before the injury: every physics step
// rubs twice, and the step that heals the injury is followed by the cheek's step.
TEST(RubHealingItemTest, AHealedInjuryIsNoLongerRubbedAndTheToolCountsOnce) {
    LogCapture logs;
    RubScene s(0.5f);
    SceneObject& cheek = s.t.Make("Cheek", s.face);
    cheek.SetLocalPosition({-200, 200, 0});
    cheek.AddComponent<ContactArea>().size = {600, 400};
    s.Place(*s.tool, {-200, 400});  // on the cheek only
    s.t.Frames(3);
    s.PlaceOn(*s.tool, 0);
    s.t.Frames(3);
    double seconds = s.RubUntilHealed({3, 0});
    EXPECT_LE(seconds, 0.7 * 0.5 / 2 + 3 * kStep) << "twice as fast over two objects";

    // Rubbing goes on over the cheek while the healed injury plays out and is destroyed.
    Ref<SceneObject> wound = s.wounds[0].object;
    for (int i = 0; i < 150; ++i)
        s.MovePointer(s.t.world.GetInput().PointerPosition() + Vec2{2, 0});
    EXPECT_FALSE(wound);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_EQ(s.Events({"once:SmallParticle"}).size(), 1u);
}

// Each injury in a group of its own, the two groups behind a third: touching an injury draws its
// group over its siblings; touching an object off the list moves nothing.
TEST(RubHealingItemTest, TouchingAnInjuryBringsItsGroupToTheFront) {
    LogCapture logs;
    ToolScene s;
    SceneObject& first = s.t.Make("Group1", s.face);
    SceneObject& second = s.t.Make("Group2", s.face);
    SceneObject& third = s.t.Make("Group3", s.face);
    s.wounds[0].object->SetParent(&first, true);
    s.wounds[1].object->SetParent(&second, true);
    SceneObject& other = s.t.Make("OtherInjury", &third);
    other.SetPosition({500, -200, 0});  // where PlaceAway puts the tool
    other.AddComponent<ContactArea>();
    auto& tool = s.MakeTool<RubHealingItem>(0, {0, 1});
    auto order = [&] {
        std::vector<std::string> names;
        for (size_t i = 0; i < s.face->ChildCount(); ++i)
            names.push_back(s.face->Child(i)->Name());
        return names;
    };
    ASSERT_EQ(order(), (std::vector<std::string>{"Group1", "Group2", "Group3"}));

    s.PlaceOn(tool, 0);
    s.t.Frames(3);
    EXPECT_EQ(order(), (std::vector<std::string>{"Group2", "Group3", "Group1"}));
    s.PlaceOn(tool, 1);
    s.t.Frames(3);
    EXPECT_EQ(order(), (std::vector<std::string>{"Group3", "Group1", "Group2"}));
    s.PlaceAway(tool);  // onto the injury of another tool
    s.t.Frames(3);
    ASSERT_EQ(s.t.world.Contacts().ContactsOf(tool.Object()), std::vector<SceneObject*>{&other});
    EXPECT_EQ(order(), (std::vector<std::string>{"Group3", "Group1", "Group2"}));
}

TEST(RubHealingItemTest, DraggedAndRubbedWithThePointerHealsAndFinishes) {
    LogCapture logs;
    ToolScene s;
    auto& tool =
        s.MakeTool<RubHealingItem>(1, {1}, [](RubHealingItem& r) { r.healingTime = 0.5f; });
    s.Press(tool);
    s.DragOnto(1);
    ASSERT_TRUE(s.DragOf(tool).isHoldingItem);
    const Vec2 centre = s.t.world.GetInput().PointerPosition();
    // Right and left strokes of 20 pixels: only the right ones rub.
    int strokes = 0;
    while (tool.IsInjuryToMaintain(*s.wounds[1].object) && strokes < 40) {
        for (int i = 1; i <= 5; ++i)
            s.MovePointer(centre + Vec2{4.0f * i, 0});
        for (int i = 4; i >= 0; --i)
            s.MovePointer(centre + Vec2{4.0f * i, 0});
        ++strokes;
    }
    // About 0.35 s of rightward rubbing, in strokes of 5 frames.
    EXPECT_NEAR(strokes, 5, 1);
    EXPECT_FALSE(s.DragOf(tool).isHoldingItem) << "the finished tool leaves the finger";
    s.Release();
    s.t.Seconds(0.6);
    EXPECT_EQ(s.Operations(), 1);
    EXPECT_FALSE(s.DragOf(tool).Enabled());
}

}  // namespace
