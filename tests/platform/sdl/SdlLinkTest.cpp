// Links: only web addresses, and only after the parental gate.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "SdlTestSupport.h"
#include "TestWorld.h"
#include "platform/adverts/SimulatedAdNetwork.h"
#include "platform/core/Adverts.h"
#include "platform/core/Log.h"
#include "platform/sdl/AdvertOverlay.h"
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
    for (const Case& c : cases)
        EXPECT_EQ(LinkOpener::IsWebAddress(c.address), c.opens) << c.address;

    LogCapture log;
    // A refused address returns false and leaves a warning that names it.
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
        // The launcher is replaced by one that only records the address, so the tests can see what
        // would have opened without starting a browser.
        backend.SetLinkLauncher([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    Testing::TestWorld t;
    DesktopBackend backend{t.world};
    std::vector<std::string> opened;
};

// Enters an answer on the gate's keypad by tapping its keys, as an adult would.
void TapAnswer(ParentalGate& gate, const std::string& digits, Vec2 screen) {
    // The layout is worked out from the same screen size that goes with each tap; with another
    // size the taps would miss the keys.
    ParentalGate::Layout l = ParentalGate::LayoutFor(screen);
    for (char c : digits) {
        // Keys 0 to 8 carry the digits 1 to 9, so '7' is key 6, while zero has an index of its
        // own.
        int key = c == '0' ? ParentalGate::kZeroKey : c - '1';
        Vec2 at = l.keys[static_cast<size_t>(key)].Center();
        gate.Pointer(InputEventKind::PointerDown, at, screen);
        gate.Pointer(InputEventKind::PointerUp, at, screen);
    }
    Vec2 ok = l.keys[ParentalGate::kOkKey].Center();
    gate.Pointer(InputEventKind::PointerDown, ok, screen);
    gate.Pointer(InputEventKind::PointerUp, ok, screen);
}

TEST_F(SdlGate, TheRightProductOnTheKeypadShowsTheLinkAndAWrongOneClosesItForTenSeconds) {
    const Vec2 screen{1280, 720};
    ParentalGate& gate = backend.Gate();
    t.world.OpenUrl("https://example.org/rate");
    ASSERT_TRUE(gate.IsOpen());
    // With a product of at least 10, a single digit can't be the right answer.
    EXPECT_GE(gate.Left() * gate.Right(), 10) << "every answer is two digits";
    std::string answer = std::to_string(gate.Left() * gate.Right());
    std::string wrong = std::to_string(gate.Left() * gate.Right() + 1);
    TapAnswer(gate, wrong, screen);
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_TRUE(opened.empty()) << "a wrong answer opens nothing";

    // Asked again and again (a child tapping the banner), the gate stays shut for 10 s.
    LogCapture log;
    // 599 frames of 1/60 s come to about 9.98 s, just short of the cool-down. The update after the
    // loop is the 600th and completes the ten seconds.
    for (int i = 0; i < 599; ++i) {
        t.world.OpenUrl("https://example.org/rate");
        EXPECT_FALSE(gate.IsOpen()) << "frame " << i;
        backend.Update(1.0 / 60);
    }
    // 599 refused openings share one log line, so repeated tapping doesn't flood the log.
    EXPECT_EQ(log.Count("opens again"), 1u) << "said once";
    backend.Update(1.0 / 60);
    t.world.OpenUrl("https://example.org/rate");
    ASSERT_TRUE(gate.IsOpen());

    // Clear starts the entry over; the right answer then opens the link.
    answer = std::to_string(gate.Left() * gate.Right());
    ParentalGate::Layout l = ParentalGate::LayoutFor(screen);
    // A press alone enters the digit, without a release. The entry holds "1" until the press on
    // Clear empties it.
    gate.Pointer(InputEventKind::PointerDown, l.keys[0].Center(), screen);
    gate.Pointer(InputEventKind::PointerDown, l.keys[ParentalGate::kClearKey].Center(), screen);
    EXPECT_EQ(gate.Entered(), "");
    TapAnswer(gate, answer, screen);
    // The address shows first; Open opens it.
    EXPECT_TRUE(gate.Answered());
    EXPECT_TRUE(opened.empty());
    gate.Pointer(InputEventKind::PointerDown, l.open.Center(), screen);
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/rate"});
    t.world.OpenUrl("https://example.org/privacy");
    EXPECT_TRUE(gate.IsOpen()) << "a pass leaves no cool-down";
    // Answered, then Back: nothing opens, and the gate may open again at once.
    TapAnswer(gate, std::to_string(gate.Left() * gate.Right()), screen);
    gate.Pointer(InputEventKind::PointerDown, l.back.Center(), screen);
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_EQ(opened.size(), 1u);
    // Going back after a right answer is not a failure, so it starts no cool-down, unlike a wrong
    // answer.
    EXPECT_EQ(gate.CoolingFor(), 0);
}

TEST_F(SdlGate, ATapBesideThePanelAThirdDigitOrAnEarlyOkCloseItWithTheCoolDown) {
    const Vec2 screen{1280, 720};
    ParentalGate::Layout l = ParentalGate::LayoutFor(screen);
    ParentalGate& gate = backend.Gate();
    Vec2 one = l.keys[0].Center(), ok = l.keys[ParentalGate::kOkKey].Center();
    // In turn: a tap near the screen's corner, the close button, OK with nothing entered, OK after
    // one digit, and a third digit. The last closes the gate without OK being pressed.
    std::vector<std::vector<Vec2>> attempts = {
        {{5, 5}}, {l.close.Center()}, {ok}, {one, ok}, {one, one, one}};
    for (const auto& taps : attempts) {
        // Lets the cool-down left by the attempt before run out; otherwise OpenUrl would be
        // refused and the gate would not open.
        backend.Update(ParentalGate::kCoolDownSeconds);
        t.world.OpenUrl("https://example.org");
        ASSERT_TRUE(gate.IsOpen());
        for (Vec2 tap : taps)
            gate.Pointer(InputEventKind::PointerDown, tap, screen);
        EXPECT_FALSE(gate.IsOpen()) << taps.size() << " taps";
        // No time passes between the closing and this check, so the full cool-down is still to
        // run.
        EXPECT_DOUBLE_EQ(gate.CoolingFor(), ParentalGate::kCoolDownSeconds);
    }
    // Holding or dragging does nothing, and a tap on the panel between the keys neither.
    backend.Update(ParentalGate::kCoolDownSeconds);
    t.world.OpenUrl("https://example.org");
    // Two pixels to the right of the first key and level with its centre, which is on the panel
    // but on no key.
    Vec2 between{l.keys[0].x + l.keys[0].width + 2, l.keys[0].Center().y};
    gate.Pointer(InputEventKind::PointerDown, between, screen);
    gate.Pointer(InputEventKind::PointerMove, one, screen);
    // Ten seconds of holding, then a release over the first key. The gate must neither time out
    // nor take the digit, since the press didn't start on a key.
    for (int i = 0; i < 600; ++i)
        backend.Update(1.0 / 60);
    gate.Pointer(InputEventKind::PointerUp, one, screen);
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_EQ(gate.Entered(), "");

    LogCapture log;
    gate.Close();
    t.world.OpenUrl("file:///etc/passwd");
    EXPECT_FALSE(gate.IsOpen());
    // The address is checked before the gate opens, so no sum is asked for a link that could not
    // be opened anyway.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "only http and https"));
    EXPECT_TRUE(opened.empty());
}

// A child tapping at random, over many openings of the gate's own code: quick taps anywhere,
// presses dragged about, and taps only on the coloured keys (the worst case). Each opening is
// tapped until it closes, or for at most 100 taps.
TEST(SdlGateChance, RandomTappingPassesFarLessThanOnceInAThousandOpenings) {
    const Vec2 screen{1280, 720};
    const ParentalGate::Layout l = ParentalGate::LayoutFor(screen);
    enum Model { Anywhere, Dragged, KeysOnly };
    // Indexed by Model, so the names have to stay in the order of the enum.
    const char* names[] = {"quick taps anywhere", "presses dragged about", "taps on the keys only"};
    const int kOpenings = 200000;
    // Fixed seeds here and for each gate make the run repeatable, so a failure can be reproduced.
    std::mt19937 child(26);
    std::uniform_real_distribution<float> x(0, screen.x), y(0, screen.y);
    std::uniform_int_distribution<int> key(0, ParentalGate::kKeyCount - 1);
    for (Model model : {Anywhere, Dragged, KeysOnly}) {
        ParentalGate gate(static_cast<uint32_t>(model) + 1);
        LogCapture log;
        int passes = 0;
        for (int opening = 0; opening < kOpenings; ++opening) {
            // Runs out the cool-down from the opening before. Without it most openings would be
            // refused, and the measured rate would come out far too low.
            gate.Update(ParentalGate::kCoolDownSeconds);
            gate.Open("https://example.org", [&](const std::string&) { ++passes; });
            for (int tap = 0; tap < 100 && gate.IsOpen(); ++tap) {
                Vec2 at{x(child), y(child)};
                if (model == KeysOnly) {
                    const Rect& k = l.keys[static_cast<size_t>(key(child))];
                    // Dividing by the screen size turns the random position into a fraction from 0
                    // to 1, which is then spread over the key: 640 of 1280 is 0.5, the middle of
                    // its width.
                    at = {k.x + k.width * x(child) / screen.x,
                          k.y + k.height * y(child) / screen.y};
                }
                gate.Pointer(InputEventKind::PointerDown, at, screen);
                if (model == Dragged)
                    gate.Pointer(InputEventKind::PointerMove, {x(child), y(child)}, screen);
                gate.Pointer(InputEventKind::PointerUp, at, screen);
            }
            // Closes a gate that is still open after 100 taps. The log is cleared as well, so that
            // it doesn't grow over 200000 openings.
            gate.Close();
            log.Clear();
        }
        double rate = static_cast<double>(passes) / kOpenings;
        std::printf("parental gate, %s: %d passes in %d openings (%.4f %%)\n", names[model], passes,
                    kOpenings, rate * 100);
        // The limit of 0.001 means fewer than 200 passes in 200000 openings, for each way of
        // tapping separately.
        EXPECT_LT(rate, 0.001) << names[model];
    }
}

TEST_F(SdlGate, TheGateIsDrawnOverTheScene) {
    t.world.OpenUrl("https://example.org");
    std::string file = (SdlTesting::ScratchFolder() / "gate.png").string();
    ASSERT_TRUE(backend.Screenshot(file, 640, 360));
    SdlTesting::Picture shot(file);
    ASSERT_TRUE(shot.Ok());
    ParentalGate::Layout l = ParentalGate::LayoutFor({640, 360});
    Vec2 choice = l.keys[0].Min() + Vec2{4, 4};  // inside the key, off its number
    // The layout counts y from the top and Picture from the bottom, so y = 0 in the layout is row
    // 359 of the picture.
    SdlTesting::Rgb sky = shot.At(static_cast<int>(choice.x), 360 - 1 - static_cast<int>(choice.y));
    EXPECT_TRUE(SdlTesting::Near(sky, {79, 179, 255}, 8)) << SdlTesting::Show(sky);
    SdlTesting::Rgb shade = shot.At(3, 3);
    EXPECT_LT(shade.r, 150) << "the scene behind is shaded";

    // Answered: the address and the green Open button.
    TapAnswer(backend.Gate(), std::to_string(backend.Gate().Left() * backend.Gate().Right()),
              {640, 360});
    ASSERT_TRUE(backend.Screenshot(file, 640, 360));
    SdlTesting::Picture answered(file);
    ASSERT_TRUE(answered.Ok());
    Vec2 open = l.open.Min() + Vec2{4, 4};
    SdlTesting::Rgb leaf =
        answered.At(static_cast<int>(open.x), 360 - 1 - static_cast<int>(open.y));
    EXPECT_TRUE(SdlTesting::Near(leaf, {92, 194, 92}, 8)) << SdlTesting::Show(leaf);
}

// The banner's white text keeps off its "Ad" badge and inside the screen, wide or narrow.
TEST_F(SdlGate, TheBannerTextFitsBesideItsAdBadge) {
    SimulatedAdNetwork network;
    network.Connect(t.world);
    backend.SetAdverts(&network);
    for (Vec2 size : {Vec2{640, 480}, Vec2{1280, 720}, Vec2{400, 480}}) {
        int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        // GetScreen gives the screen itself, so assigning to it resizes the world without a window
        // event.
        t.world.GetScreen() = {w, h, 96};
        BannerView banner(t.world, "banner");
        banner.Load({});
        t.world.Run(1);
        SimulatedAdNetwork::Display shown = network.Current();
        ASSERT_TRUE(shown.banner);
        std::string file = (SdlTesting::ScratchFolder() / "banner.png").string();
        ASSERT_TRUE(backend.Screenshot(file, w, h));
        SdlTesting::Picture shot(file);
        ASSERT_TRUE(shot.Ok());
        Rect badge = AdvertOverlay::BannerBadge(shown.bannerHeight);
        int inBadge = 0, atEdge = 0, text = 0;
        // Only the banner's rows are scanned, counted from the top of the screen, so white
        // elsewhere in the scene doesn't matter.
        for (int y = 0; y < static_cast<int>(shown.bannerHeight); ++y)
            for (int x = 0; x < w; ++x) {
                // Picture rows run from the bottom.
                bool white = SdlTesting::Near(shot.At(x, h - 1 - y), {255, 255, 255}, 40);
                text += white;
                inBadge += white && badge.Contains({static_cast<float>(x), static_cast<float>(y)});
                // White in the last two columns is taken as text cut off by the right edge.
                atEdge += white && x >= w - 2;
            }
        EXPECT_EQ(inBadge, 0) << w << "x" << h << ": the text runs over the badge";
        EXPECT_EQ(atEdge, 0) << w << "x" << h << ": the text runs off the screen";
        // Without this check a banner with no text at all would pass the two tests for zero.
        EXPECT_GT(text, 50) << w << "x" << h << ": some text shows";
    }
    // The network is a local and is destroyed before the fixture's backend, so the backend has to
    // let go of it first.
    backend.SetAdverts(nullptr);
    network.Disconnect();
}

}  // namespace
