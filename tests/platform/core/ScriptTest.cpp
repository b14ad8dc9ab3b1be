/*
 * Checks scripts that play pointer and key input into a world. Parsing is tested on its own,
 * through the error text for malformed lines. The other tests parse a script, then alternate
 * Update and Step on a small world, so each step runs with the input the script has given so far.
 * A probe component in that world logs what the input model reports, and the log is compared with
 * expected pixel positions.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/core/Log.h"
#include "platform/core/ScriptPlayer.h"

using namespace Platform;
using Testing::TestWorld;

namespace {

// Notes what the input model says each frame.
class InputProbe : public Component {
    CLINIC_COMPONENT(InputProbe)
public:
    std::vector<std::string> log;
    float rightOrUp = 0;

protected:
    void EachFrame() override {
        const Input& in = GetWorld().GetInput();
        // The order of these checks fixes the order of entries within one frame, whatever order
        // the input came in.
        if (in.PointerPressedThisFrame())
            log.push_back("down " + Where(in));
        if (in.PointerReleasedThisFrame())
            log.push_back("up " + Where(in));
        if (in.KeyDownThisFrame("n"))
            log.push_back("key n");
        // Only positive movement is added, so strokes back and forth can't cancel out to zero.
        if (in.PointerHeld())
            rightOrUp +=
                std::max(0.0f, in.GetAxis("Mouse X")) + std::max(0.0f, in.GetAxis("Mouse Y"));
    }
    static std::string Where(const Input& in) {
        return std::to_string(static_cast<int>(in.PointerPosition().x)) + "," +
               std::to_string(static_cast<int>(in.PointerPosition().y));
    }
};

TEST(ScriptTest, BadLinesNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait 1\ntapp Button", "s.txt:2: unknown command \"tapp\""},
        {"wait soon", "s.txt:1: usage: wait SECONDS"},
        {"# fine\n\ndrag A B", "s.txt:3: usage: drag PATH to PATH"},
        {"drag A to B over", "s.txt:1: usage: drag"},
        {"rub A on B for -1", "s.txt:1: usage: rub PATH on PATH for SECONDS"},
        {"release now", "s.txt:1: usage: release"},
    };
    for (auto [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(ScriptPlayer::Parse(text, "s.txt", error)) << text;
        // Searching backwards from position 0 can only match at the start, so a case may give just
        // the beginning of the message.
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

TEST(ScriptTest, CommandsBecomePointerInputAtObjectsScreenPositions) {
    TestWorld t;  // 1280 x 720: 1400 units high, so 100 units = 51.43 px
    SceneObject& a = t.Make("A");
    a.SetLocalPosition({-700, 0, 0});
    SceneObject& b = t.Make("Panel").CreateChild("B");
    // Right of and above the centre: 640 + 360 = 1000 and 360 + 180 = 540 pixels, so y grows
    // upwards.
    b.SetLocalPosition({700, 350, 0});
    InputProbe& probe = a.AddComponent<InputProbe>();
    std::string error;
    auto script = ScriptPlayer::Parse(
        "tap A\nkey n\ndrag A to Panel/B over 0.5 hold 0.1\nrub A on Panel/B for 1\nscreenshot "
        "x.png\n",
        "s.txt", error);
    ASSERT_TRUE(script) << error;
    std::vector<std::string> shots;
    script->SetScreenshotHandler([&](const std::string& f) {
        shots.push_back(f);
        return true;
    });
    // The cap keeps a script that never finishes from hanging the test.
    for (int i = 0; i < 300 && !script->Finished(); ++i) {
        script->Update(t.world, Testing::kFrame);
        t.world.Step(Testing::kFrame);
    }
    EXPECT_TRUE(script->Finished());
    // "key n" is instant, so the drag presses in the same frame (the probe notes presses first).
    EXPECT_EQ(probe.log,
              (std::vector<std::string>{"down 280,360", "up 280,360", "down 280,360", "key n",
                                        "up 1000,540", "down 280,360", "up 1013,553"}));
    EXPECT_GT(probe.rightOrUp, 20) << "rubbing keeps moving right and up";
    EXPECT_EQ(shots, std::vector<std::string>{"x.png"});
}

TEST(ScriptTest, AMissingObjectStopsTheScriptWithTheLine) {
    TestWorld t;
    std::string error;
    auto script = ScriptPlayer::Parse("wait 0.1\ntap Nowhere\n", "s.txt", error);
    // Parsing succeeds because object paths are looked up only when their command runs.
    ASSERT_TRUE(script);
    LogCapture log;
    for (int i = 0; i < 20; ++i) {
        script->Update(t.world, Testing::kFrame);
        t.world.Step(Testing::kFrame);
    }
    EXPECT_EQ(script->Failure(), "s.txt:2: no object at \"Nowhere\"");
    EXPECT_TRUE(script->Finished());
}

}  // namespace
