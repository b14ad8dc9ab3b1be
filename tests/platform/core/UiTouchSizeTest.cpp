// The scene check's touch-size rule: every control a child presses covers at least 164 x 164
// canvas units.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/core/Ui.h"

namespace {

using Platform::SceneObject;

// A draggable tool as the stage's tools are: pressed through its pictures below it.
class Tool : public Platform::Component, public Platform::TouchControl {
    CLINIC_COMPONENT(Tool)
};

// CheckTouchSize adds its findings to the list it is given, so a fresh list per call makes the
// count cover this one check alone.
std::vector<std::string> Problems(const SceneObject& o) {
    std::vector<std::string> out;
    Platform::CheckTouchSize(o, out);
    return out;
}

TEST(TouchSize, ControlsSmallerThanAFingerAreReportedWithTheirSize) {
    Testing::TestWorld t;
    const struct {
        Platform::Vec2 image;
        float scale;
        bool ok;
    } cases[] = {
        {{150, 150}, 1, false},    {{164, 164}, 1, true}, {{374, 160}, 1, false},
        {{200, 200}, 0.8f, false}, {{100, 100}, 2, true},
    };
    // The scale sits on the parent, so the button's size has to be taken through the hierarchy:
    // 200 at 0.8 covers 160 and fails, 100 at 2 covers 200 and passes. 374 x 160 fails on its
    // height alone.
    for (const auto& c : cases) {
        SceneObject& parent = t.Make("Parent");
        parent.SetLocalScale({c.scale, c.scale, 1});
        SceneObject& button = t.Make("Button", &parent);
        button.AddComponent<Platform::Image>().size = c.image;
        button.AddComponent<Platform::Button>();
        std::vector<std::string> problems = Problems(button);
        EXPECT_EQ(problems.empty(), c.ok) << c.image.x << " x " << c.image.y << " at " << c.scale;
        if (!problems.empty()) {
            // The message must name the scaled height cut to whole units: 160 for the 200 x 200
            // image at 0.8, not 200.
            EXPECT_NE(problems[0].find(std::to_string(static_cast<int>(c.image.y * c.scale))),
                      std::string::npos)
                << problems[0];
        }
    }
}

TEST(TouchSize, ATouchAreaSpansThePicturesBelowButNotOtherControlsOrDecorations) {
    Testing::TestWorld t;
    SceneObject& tool = t.Make("Tool");
    tool.AddComponent<Tool>();
    SceneObject& released = t.Make("Released", &tool);
    released.AddComponent<Platform::Image>().size = {240, 240};
    released.SetActive(false);  // resting pictures count whether shown or not
    SceneObject& label = t.Make("Deco", &tool);
    auto& deco = label.AddComponent<Platform::Image>();
    deco.size = {900, 900};
    deco.takesPointerInput = false;
    SceneObject& inner = t.Make("Inner", &tool);
    // Inner covers x 300 to 500 and Released covers -120 to 120. Counting Inner too would give a
    // width of 620, and counting Deco an area of 900 x 900, so 240 x 240 shows that both were left
    // out.
    inner.SetLocalPosition({400, 0, 0});
    inner.AddComponent<Platform::Image>().size = {200, 200};
    inner.AddComponent<Platform::Button>();
    Platform::Rect area = Platform::TouchArea(tool);
    EXPECT_FLOAT_EQ(area.width, 240);
    EXPECT_FLOAT_EQ(area.height, 240);
    EXPECT_TRUE(Problems(tool).empty());

    SceneObject& empty = t.Make("Nothing");
    empty.AddComponent<Platform::Button>();
    EXPECT_EQ(Problems(empty).size(), 1u) << "a button nothing can hit";
}

}  // namespace
