// Links: only web addresses, and only after the parental gate.

#include <gtest/gtest.h>

#include "SdlTestSupport.h"
#include "TestWorld.h"
#include "platform/core/Log.h"
#include "platform/sdl/DesktopBackend.h"
#include "platform/sdl/LinkOpener.h"

using namespace Platform;

namespace {

TEST(SdlLinks, OnlyHttpAndHttpsAddressesWithAHostOpen) {
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/Rate?id=3#top", true},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"ftp://example.org", false},
        {"market://details?id=x", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {" https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\"; rm -rf ~", false},
        {"https://example.org/\n", false},
        {"", false},
    };
    // The scheme may be in either case, but it must begin the string and be followed by a host, so
    // a leading space or a third slash fails. A space, quote or line break later in the address
    // fails it as well.
    for (const Case& c : cases)
        EXPECT_EQ(LinkOpener::IsWebAddress(c.address), c.opens) << c.address;

    LogCapture log;
    // A refusal is reported twice: by the false result and by a warning that names the address.
    // The capture has to exist before the call to see that warning.
    EXPECT_FALSE(LinkOpener::Open("file:///etc/passwd"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "file:///etc/passwd"));
}

class SdlGate : public ::testing::Test {
protected:
    void SetUp() override {
        SdlTesting::UseDummyDrivers();
        DesktopOptions options;
        options.headless = true;
        ASSERT_TRUE(backend.Init(options));
        // Stands in for the system's browser: addresses the backend launches are kept in order in
        // `opened`, and true reports success. An empty list therefore means that nothing was
        // launched.
        backend.SetLinkLauncher([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    Testing::TestWorld t;
    DesktopBackend backend{t.world};
    std::vector<std::string> opened;
};

TEST_F(SdlGate, AWebAddressOpensOnlyAfterTheRightProduct) {
    t.world.OpenUrl("https://example.org/rate");
    ParentalGate& gate = backend.Gate();
    ASSERT_TRUE(gate.IsOpen());
    EXPECT_TRUE(opened.empty());
    const auto& choices = gate.Choices();
    // CorrectChoice is an index into the choices, not the product itself. The loops below check
    // that the numbers all differ, so the right product appears on one button only.
    EXPECT_EQ(choices[static_cast<size_t>(gate.CorrectChoice())], gate.Left() * gate.Right());
    for (size_t i = 0; i < choices.size(); ++i)
        for (size_t j = i + 1; j < choices.size(); ++j)
            EXPECT_NE(choices[i], choices[j]);

    // Adding one modulo 4 gives a wrong button whichever is right: 3 wraps round to 0.
    gate.Choose((gate.CorrectChoice() + 1) % 4);
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_TRUE(opened.empty()) << "a wrong pick opens nothing";

    // The wrong pick closed the gate, so the address must be asked for again. The correct index is
    // read after reopening and does not rely on the earlier question.
    t.world.OpenUrl("https://example.org/rate");
    gate.Choose(gate.CorrectChoice());
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/rate"});
}

TEST_F(SdlGate, HoldingTheButtonForThreeSecondsPassesLettingGoStartsOver) {
    const Vec2 screen{1280, 720};
    ParentalGate::Layout l = ParentalGate::LayoutFor(screen);
    Vec2 hold = l.hold.Center();
    ParentalGate& gate = backend.Gate();
    t.world.OpenUrl("https://example.org/privacy");

    EXPECT_TRUE(gate.Pointer(InputEventKind::PointerDown, hold, screen));
    // 120 updates of 1/60 second make 2 seconds, short of the 3 needed. The gate's time comes from
    // the backend's Update; no world frame runs here.
    for (int i = 0; i < 120; ++i)
        backend.Update(1.0 / 60);
    gate.Pointer(InputEventKind::PointerUp, hold, screen);
    EXPECT_EQ(gate.HeldSeconds(), 0);
    gate.Pointer(InputEventKind::PointerDown, hold, screen);
    // 179 updates come to about 2.98 seconds and the next one completes 3. Had the first 2 seconds
    // been kept after the release, the gate would have passed after some 60 updates, and the
    // checks that it is still open would fail.
    for (int i = 0; i < 179; ++i)
        backend.Update(1.0 / 60);
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_TRUE(opened.empty());
    backend.Update(1.0 / 60);
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/privacy"});
}

TEST_F(SdlGate, TapsBesideThePanelOrOnCloseOpenNothingAndOtherAddressesNeverReachTheGate) {
    const Vec2 screen{1280, 720};
    ParentalGate::Layout l = ParentalGate::LayoutFor(screen);
    ParentalGate& gate = backend.Gate();
    // The press alone closes the gate, with no release needed, so each pass opens it afresh. The
    // first tap is near a corner of the screen, outside the panel.
    for (Vec2 tap : {Vec2{5, 5}, l.close.Center()}) {
        t.world.OpenUrl("https://example.org");
        gate.Pointer(InputEventKind::PointerDown, tap, screen);
        EXPECT_FALSE(gate.IsOpen());
    }
    LogCapture log;
    // An address of another kind is turned down before the gate opens, so no question is shown for
    // it and a warning is logged instead.
    t.world.OpenUrl("file:///etc/passwd");
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "only http and https"));
    EXPECT_TRUE(opened.empty());
}

TEST_F(SdlGate, TheGateIsDrawnOverTheScene) {
    t.world.OpenUrl("https://example.org");
    std::string file = (SdlTesting::ScratchFolder() / "gate.png").string();
    ASSERT_TRUE(backend.Screenshot(file, 640, 360));
    SdlTesting::Picture shot(file);
    ASSERT_TRUE(shot.Ok());
    // The layout depends on the screen size, so it is worked out for the same 640 x 360 as the
    // screenshot; otherwise the sampled point could miss the button.
    ParentalGate::Layout l = ParentalGate::LayoutFor({640, 360});
    Vec2 choice = l.choices[0].Min() + Vec2{4, 4};  // inside the button, off its number
    SdlTesting::Rgb sky = shot.At(static_cast<int>(choice.x), 360 - 1 - static_cast<int>(choice.y));
    EXPECT_TRUE(SdlTesting::Near(sky, {79, 179, 255}, 8)) << SdlTesting::Show(sky);
    // The world holds no objects, so this corner would show the plain light background, whose red
    // is 255. A value under 150 shows that a dark layer covers it.
    SdlTesting::Rgb shade = shot.At(3, 3);
    EXPECT_LT(shade.r, 150) << "the scene behind is shaded";
}

}  // namespace
