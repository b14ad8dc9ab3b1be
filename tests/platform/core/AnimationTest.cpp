/*
 * Runs animation controllers frame by frame in a test world and checks their states, the values
 * they write to objects, and the trace lines. AnimWorld makes one object with a controller loaded
 * from JSON; a test may add children, then calls Born, and then alternates controller calls with
 * Frames. A frame lasts 1/60 s, which the expected numbers rely on. Calls such as Play take effect
 * at once, while transitions wait for the next frame.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/assets/AnimationJson.h"
#include "platform/core/Animation.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"

using namespace Platform;
using Testing::TestWorld;

namespace {

// Accepts any path, so loading never fails over a picture. The path kept in the picture is what
// the tests compare to see which key was applied.
std::shared_ptr<const Picture> MakePicture(const std::string& path) {
    auto p = std::make_shared<Picture>();
    p->path = path;
    return p;
}

// A parse error is reported as a failure of the running test together with its text, and null is
// returned.
std::shared_ptr<const AnimationControllerAsset> Load(const std::string& json) {
    std::string error;
    auto a = LoadAnimationController(json, "test.anim.json", MakePicture, error);
    EXPECT_TRUE(a) << error;
    return a;
}

// A world with one controlled object and a trace kept in memory.
struct AnimWorld : TestWorld {
    // Declared before trace, which holds its address: members are built in this order and
    // destroyed in reverse, so the stream outlives its user.
    std::ostringstream traceText;
    Trace trace{&traceText};
    SceneObject* object = nullptr;
    AnimationController* anim = nullptr;

    // The controller asset is set before births are flushed, so it is already there when the
    // component comes to life. The name Popup is what trace lines show as the object.
    explicit AnimWorld(const std::string& json) {
        world.SetTrace(&trace);
        object = &Make("Popup");
        anim = &object->AddComponent<AnimationController>();
        anim->controller = Load(json);
    }
    // Separate from the constructor so that a test can first build the children its tracks refer
    // to. Call it before the first frame or check.
    void Born() { world.FlushBirths(); }
    float X() const { return object->LocalPosition().x; }
    // Returns the trace lines of one event kind, in the order written. The match is on the literal
    // text "ev":"..." with no space after the colon, so it depends on how the trace is formatted.
    std::vector<std::string> TraceLines(const std::string& ev) const {
        std::vector<std::string> out;
        std::istringstream in(traceText.str());
        for (std::string line; std::getline(in, line);)
            if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos)
                out.push_back(line);
        return out;
    }
};

// x goes 0 -> 100 over 0.5 s.
const char* kSlide = R"({
  "layers": [{"states": [{"name": "Idle"}, {"name": "Slide", "clip": "slide"},
                         {"name": "Loop", "clip": "loop"}]}],
  "clips": [
    {"name": "slide", "length": 0.5, "tracks": [{"property": "PositionX", "keys": [[0, 0], [0.5, 100]]}]},
    {"name": "loop", "length": 0.5, "loop": true, "tracks": [{"property": "PositionX", "keys": [[0, 0], [0.5, 100]]}]}
  ]
})";

TEST(AnimationTest, PlayAppliesAtOnceAndTimeAdvancesByFrames) {
    AnimWorld w(kSlide);
    w.Born();
    // No default is named in the JSON, so the first state is the one entered.
    EXPECT_TRUE(w.anim->IsInState("Idle"));
    // Idle has no clip, and its length reads as 0.
    EXPECT_FLOAT_EQ(w.anim->CurrentStateLength(), 0);

    // Puts x at a value the clip does not start with, so that a Play which applied nothing would
    // leave 55 behind.
    w.object->SetLocalPosition({55, 0, 0});
    w.anim->Play("Slide");
    EXPECT_FLOAT_EQ(w.X(), 0);  // before any frame
    EXPECT_EQ(w.anim->CurrentStateName(), "Slide");
    EXPECT_FLOAT_EQ(w.anim->CurrentStateLength(), 0.5f);

    w.Frames(15);
    // 15 frames are 0.25 s, half of the 0.5 s clip, so x is half way to 100.
    EXPECT_NEAR(w.anim->CurrentNormalizedTime(), 0.5, 1e-5);
    EXPECT_NEAR(w.X(), 50, 1e-3);
    w.Frames(45);  // 1 s in: a clip that does not loop holds its last value
    // Normalized time keeps counting past the end: 1 s over a 0.5 s clip is 2.
    EXPECT_NEAR(w.anim->CurrentNormalizedTime(), 2, 1e-5);
    EXPECT_NEAR(w.X(), 100, 1e-3);

    // From a normalized time: the value at 0.25 of the way, now; a loop wraps the value only.
    w.anim->Play("Loop", 0, 0.25f);
    EXPECT_NEAR(w.X(), 25, 1e-3);
    EXPECT_NEAR(w.anim->CurrentNormalizedTime(), 0.25, 1e-6);
    w.Frames(45);
    // 45 frames are 0.75 s, or 1.5 lengths, added to the 0.25 start. The time reads 1.75, while
    // the value is taken at 0.75 of the clip, which is 75.
    EXPECT_NEAR(w.anim->CurrentNormalizedTime(), 1.75, 1e-5);
    EXPECT_NEAR(w.X(), 75, 1e-3);
}

TEST(AnimationTest, TransitionsOnBoolIntTriggerAndExitTime) {
    AnimWorld w(R"({
      "parameters": [{"name": "IsOpen", "type": "bool"}, {"name": "Counter", "type": "int"},
                     {"name": "Go", "type": "trigger"}],
      "layers": [{"default": "Closed",
        "states": [{"name": "Closed"}, {"name": "Open"}, {"name": "Jump", "clip": "jump"},
                   {"name": "Phase2"}],
        "transitions": [
          {"from": "*", "to": "Phase2", "when": ["Counter == 2"]},
          {"from": "Closed", "to": "Open", "when": ["IsOpen"]},
          {"from": "Open", "to": "Closed", "when": ["!IsOpen"]},
          {"from": "Closed", "to": "Jump", "when": ["Go"]},
          {"from": "Jump", "to": "Closed", "exitTime": 1}
        ]}],
      "clips": [{"name": "jump", "length": 0.5, "tracks": []}]
    })");
    w.Born();
    AnimationController& a = *w.anim;

    a.SetBool("IsOpen", true);
    EXPECT_TRUE(a.IsInState("Closed"));  // transitions are checked in the frame's evaluation
    w.Frames(1);
    EXPECT_TRUE(a.IsInState("Open"));
    // The same parameter set through its id; the name and the id must lead to one value.
    a.SetBool(AnimationController::NameToId("IsOpen"), false);
    w.Frames(1);
    EXPECT_TRUE(a.IsInState("Closed"));

    // The trigger fires one transition and is used up; exit time brings the state back.
    a.SetTrigger("Go");
    w.Frames(1);
    EXPECT_TRUE(a.IsInState("Jump"));
    // A trigger can be read like a bool, and reads false once a transition has consumed it.
    EXPECT_FALSE(a.GetBool("Go"));
    // The frame that entered Jump added no time to it, so 29 more give 29/60 s and the thirtieth
    // reaches the exit time of 1, meaning one full clip length.
    w.Frames(29);  // 0.483 s of 0.5
    EXPECT_TRUE(a.IsInState("Jump"));
    w.Frames(1);
    EXPECT_TRUE(a.IsInState("Closed"));
    // Were the trigger still set, Closed would go to Jump again within these frames.
    w.Frames(10);
    EXPECT_TRUE(a.IsInState("Closed"));

    // Any state, checked first, and not re-entered while it already holds.
    a.SetInteger("Counter", 1);
    a.SetBool("IsOpen", true);
    w.Frames(1);
    EXPECT_TRUE(a.IsInState("Open"));
    // Open has no transition of its own to Phase2, so only the "*" entry can lead there.
    a.SetInteger("Counter", 2);
    // Counter stays 2 for all five frames, so the condition keeps holding. The trace must still
    // show Phase2 entered once.
    w.Frames(5);
    EXPECT_TRUE(a.IsInState("Phase2"));
    EXPECT_EQ(a.GetInteger("Counter"), 2);
    size_t phase2 = 0;
    for (const std::string& line : w.TraceLines("anim"))
        phase2 += line.find("\"state\":\"Phase2\"") != std::string::npos;
    EXPECT_EQ(phase2, 1u);
}

TEST(AnimationTest, HigherLayerBlendsOverLowerByItsWeight) {
    AnimWorld w(R"({
      "layers": [
        {"states": [{"name": "Base", "clip": "base"}]},
        {"weight": 0, "states": [{"name": "Over", "clip": "over"}]}
      ],
      "clips": [
        {"name": "base", "length": 1, "tracks": [{"property": "PositionX", "keys": [[0, 100]]}]},
        {"name": "over", "length": 1, "tracks": [{"property": "PositionX", "keys": [[0, 200]]},
                                                  {"property": "ScaleX", "keys": [[0, 3]]}]}
      ]
    })");
    w.Born();
    w.Frames(1);
    EXPECT_FLOAT_EQ(w.X(), 100);
    EXPECT_FLOAT_EQ(w.object->LocalScale().x, 1);  // weight 0 leaves it alone

    // Half weight puts x midway between the layers: 100 + (200 - 100) * 0.5 = 150.
    w.anim->SetLayerWeight(1, 0.5f);
    // Only layer 1 animates the scale: half way from the scale the object had, every frame alike.
    for (int i = 0; i < 3; ++i) {
        w.Frames(1);
        EXPECT_FLOAT_EQ(w.X(), 150);
        // From the original scale 1 towards 3 this is 2. Blending from the previous frame's result
        // instead would creep on to 2.5 and then 2.75.
        EXPECT_FLOAT_EQ(w.object->LocalScale().x, 2);
    }
    // At full weight the upper layer's value replaces the lower one.
    w.anim->SetLayerWeight(1, 1);
    w.Frames(1);
    EXPECT_FLOAT_EQ(w.X(), 200);

    // Layer 0 counts fully whatever its weight says.
    w.anim->SetLayerWeight(0, 0);
    w.anim->SetLayerWeight(1, 0);
    w.Frames(1);
    EXPECT_FLOAT_EQ(w.X(), 100);
}

const char* kPopup = R"({
  "parameters": [{"name": "IsOpen", "type": "bool"}, {"name": "Counter", "type": "int", "default": 3}],
  "layers": [
    {"default": "Hidden", "states": [{"name": "Hidden", "clip": "hide"}, {"name": "Shown", "clip": "show"}],
     "transitions": [{"from": "Hidden", "to": "Shown", "when": ["IsOpen"]}]},
    {"name": "Wrong", "weight": 0, "states": [{"name": "Still"}, {"name": "WrongItem"}]}
  ],
  "clips": [
    {"name": "hide", "length": 1, "tracks": [{"property": "PositionX", "keys": [[0, -10]]}]},
    {"name": "show", "length": 1, "tracks": [{"property": "PositionX", "keys": [[0, 0], [1, 100]]}]}
  ]
})";

TEST(AnimationTest, ResetReturnsStatesParametersAndWeights) {
    AnimWorld w(kPopup);
    w.Born();
    AnimationController& a = *w.anim;
    // Changes something of each kind that a reset has to undo: parameters, a layer weight and the
    // current state of both layers.
    a.SetBool("IsOpen", true);
    a.SetInteger("Counter", 7);
    a.SetLayerWeight(1, 1);
    a.Play("WrongItem", 1);
    w.Frames(30);
    ASSERT_TRUE(a.IsInState("Shown"));

    // Nothing in kPopup leads from Shown back to Hidden, so only the reset can bring that state
    // back.
    a.ResetToDefault();
    EXPECT_TRUE(a.IsInState("Hidden"));
    EXPECT_TRUE(a.IsInState("Still", 1));
    EXPECT_FLOAT_EQ(a.CurrentNormalizedTime(), 0);
    EXPECT_FALSE(a.GetBool("IsOpen"));
    // The value returns to the default in the JSON, which is 3, and not to zero.
    EXPECT_EQ(a.GetInteger("Counter"), 3);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0);
    // Hidden holds x at -10, a value outside the 0 to 100 range of Shown, so it proves which clip
    // was applied.
    EXPECT_FLOAT_EQ(w.X(), -10);  // applied at once
    w.Frames(5);
    EXPECT_TRUE(a.IsInState("Hidden"));  // IsOpen really is false again
}

TEST(AnimationTest, DisabledOrInactiveControllerIsFrozen) {
    AnimWorld w(kSlide);
    w.Born();
    AnimationController& a = *w.anim;
    a.Play("Slide");
    // 6 frames are 0.1 s, which leaves the clip a fifth of the way through, with x near 20.
    w.Frames(6);
    float x = w.X();
    float t = a.CurrentNormalizedTime();
    // Count covers the controllers that are being run. A disabled one, or one on an inactive
    // object, leaves the count without waiting for a frame.
    EXPECT_EQ(w.world.Animation().Count(), 1u);

    a.SetEnabled(false);
    EXPECT_EQ(w.world.Animation().Count(), 0u);
    w.Frames(10);
    EXPECT_FLOAT_EQ(a.CurrentNormalizedTime(), t);
    EXPECT_FLOAT_EQ(w.X(), x);
    w.object->SetLocalPosition({-1, 0, 0});
    a.Play("Slide", 0, 0.5f);  // the state is taken, nothing is applied while frozen
    EXPECT_FLOAT_EQ(w.X(), -1);
    a.SetEnabled(true);
    w.Frames(6);
    // The start at 0.5 was remembered while frozen, and 6 frames add 0.1 s / 0.5 s = 0.2.
    EXPECT_NEAR(a.CurrentNormalizedTime(), 0.7, 1e-5);

    // Deactivating the object must freeze the controller just as disabling the component did.
    w.object->SetActive(false);
    t = a.CurrentNormalizedTime();
    w.Frames(10);
    EXPECT_FLOAT_EQ(a.CurrentNormalizedTime(), t);
    EXPECT_EQ(w.world.Animation().Count(), 0u);
}

// One controller's track switches off a controller after it in the system's list, in the
// middle of the walk: that one is skipped, the ones after it still run.
TEST(AnimationTest, ControllerSwitchedOffDuringEvaluationIsSkipped) {
    TestWorld w;
    SceneObject& holder = w.Make("Holder");
    SceneObject& second = w.Make("Second", &holder);
    SceneObject& third = w.Make("Third");
    // Holder's only track turns its child Second inactive when the clip reaches 0.1 s.
    holder.AddComponent<AnimationController>().controller = Load(R"({
      "layers": [{"states": [{"name": "Go", "clip": "go"}]}],
      "clips": [{"name": "go", "length": 1, "tracks": [
        {"path": "Second", "property": "Active", "keys": [[0, 1], [0.1, 0]]}]}]
    })");
    auto slide = Load(kSlide);
    // Components are added in the order Holder, Second, Third, which puts Second after the
    // controller that switches it off.
    auto& s = second.AddComponent<AnimationController>();
    auto& t = third.AddComponent<AnimationController>();
    // Both controllers share one asset, yet each keeps its own time, as the different results
    // below show.
    s.controller = t.controller = slide;
    w.world.FlushBirths();
    s.Play("Loop");
    t.Play("Loop");

    w.Frames(6);  // the sixth frame reaches 0.1 s
    EXPECT_FALSE(second.ActiveSelf());
    // Holder and Third remain in the list.
    EXPECT_EQ(w.world.Animation().Count(), 2u);
    // Second ran only five frames: 5/60 s over a 0.5 s clip is 5/30. Third, later in the same
    // walk, got its sixth.
    EXPECT_NEAR(s.CurrentNormalizedTime(), 5.0 / 30, 1e-5);
    EXPECT_NEAR(t.CurrentNormalizedTime(), 6.0 / 30, 1e-5);
    w.world.Destroy(third);
    w.Frames(2);
    EXPECT_EQ(w.world.Animation().Count(), 1u);
}

TEST(AnimationTest, TracksOnDescendantsSetActivePictureAndAlphas) {
    AnimWorld w(R"({
      "layers": [{"states": [{"name": "Earn", "clip": "earn"}]}],
      "clips": [{"name": "earn", "length": 1, "tracks": [
        {"path": "Badge/Star", "property": "Active", "keys": [[0, 0], [0.5, 1]]},
        {"path": "Badge/Star", "property": "Picture", "keys": [[0, "pictures/grey.svg"], [0.5, "pictures/gold.svg"]]},
        {"path": "Badge/Star", "property": "ColorA", "keys": [[0, 0], [1, 1]]},
        {"path": "Badge", "property": "GroupAlpha", "step": true, "keys": [[0, 0.25], [0.5, 1]]}
      ]}]
    })");
    // The hierarchy has to match the track paths, which start below the controlled object:
    // Badge/Star is Star inside Badge.
    SceneObject& badge = w.Make("Badge", w.object);
    auto& group = badge.AddComponent<PanelGroup>();
    SceneObject* star = &w.Make("Star", &badge);
    Image* image = &star->AddComponent<Image>();
    w.Born();
    w.Frames(1);
    // The star is inactive from the first frame on, and the other tracks still write to its image.
    EXPECT_FALSE(star->ActiveSelf());
    EXPECT_EQ(image->picture->path, "pictures/grey.svg");
    // This track asks for step, so the alpha stays at 0.25 until the key at 0.5 s instead of
    // rising towards 1.
    EXPECT_FLOAT_EQ(group.alpha, 0.25f);
    w.Frames(29);  // 0.5 s
    EXPECT_TRUE(star->ActiveSelf());
    EXPECT_EQ(image->picture->path, "pictures/gold.svg");
    // The color track is not stepped: half way between the keys at 0 s and 1 s the alpha is 0.5.
    EXPECT_NEAR(image->color.a, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(group.alpha, 1);

    // The star is replaced: its handle reads as none and the path is found again.
    w.world.Destroy(*star);
    // A frame with the target missing must pass without trouble; the clip's time goes on
    // meanwhile.
    w.Frames(1);
    star = &w.Make("Star", &badge);
    image = &star->AddComponent<Image>();
    w.Born();
    w.Frames(6);
    // 30 frames before, 1 without a star and 6 after make 37, so the alpha is 37/60 on the new
    // image.
    EXPECT_NEAR(image->color.a, 37.0 / 60, 1e-4);
    EXPECT_EQ(image->picture->path, "pictures/gold.svg");
}

TEST(AnimationTest, TracesStateAndParameterChanges) {
    AnimWorld w(kPopup);
    w.Born();
    // Starts catching log output here, ahead of the calls on the unknown parameter below.
    LogCapture log;
    AnimationController& a = *w.anim;
    a.SetBool("IsOpen", true);
    a.SetBool("IsOpen", true);  // no change, no line
    w.Frames(1);                // the transition
    a.Play("WrongItem", 1);
    a.SetInteger("Counter", 4);
    a.ResetToDefault();
    // The parameter does not exist, so neither call may write a trace line; the log gets one
    // message for the two of them.
    a.SetBool("Missing", true);
    a.SetBool("Missing", true);

    auto anim = w.TraceLines("anim");
    auto param = w.TraceLines("param");
    // Entering the default states at birth writes no line, so the first one is the transition to
    // Shown. The reset adds one line for each layer, lower layer first.
    ASSERT_EQ(anim.size(), 4u);
    EXPECT_NE(anim[0].find(R"("object":"Popup","layer":0,"state":"Shown")"), std::string::npos)
        << anim[0];
    EXPECT_NE(anim[1].find(R"("layer":1,"state":"WrongItem")"), std::string::npos) << anim[1];
    EXPECT_NE(anim[2].find(R"("layer":0,"state":"Hidden")"), std::string::npos) << anim[2];
    EXPECT_NE(anim[3].find(R"("layer":1,"state":"Still")"), std::string::npos) << anim[3];
    // The repeated SetBool adds nothing. The last two lines come from the reset, which takes the
    // parameters in their declared order.
    ASSERT_EQ(param.size(), 4u);
    EXPECT_NE(param[0].find(R"("object":"Popup","name":"IsOpen","value":1)"), std::string::npos)
        << param[0];
    EXPECT_NE(param[1].find(R"("name":"Counter","value":4)"), std::string::npos) << param[1];
    EXPECT_NE(param[2].find(R"("name":"IsOpen","value":0)"), std::string::npos) << param[2];
    EXPECT_NE(param[3].find(R"("name":"Counter","value":3)"), std::string::npos) << param[3];
    EXPECT_EQ(log.Count("no parameter with id"), 1u);  // logged once
}

TEST(AnimationTest, NameToIdIsFnv1a) {
    // Hashing nothing returns the FNV-1a offset basis unchanged; hashing one letter adds one round
    // of xor and multiply. The casts compare the ids as unsigned 32-bit values.
    EXPECT_EQ(static_cast<uint32_t>(AnimationController::NameToId("")), 2166136261u);
    EXPECT_EQ(static_cast<uint32_t>(AnimationController::NameToId("a")), 0xe40c292cu);
}

}  // namespace
