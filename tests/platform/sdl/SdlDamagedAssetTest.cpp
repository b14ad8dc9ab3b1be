// Asset files damaged or gone while the game runs: each is reported once, drawn or played as
// nothing, and the frame goes on.

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SdlTestSupport.h"
#include "TestWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/sdl/DesktopBackend.h"
#include "platform/sdl/MixerOutput.h"

using namespace Platform;

namespace {

// The first half of a real PNG (a screenshot of a one-colour picture).
std::string TruncatedPng() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, 0xFFFF0000);
    const std::string whole = (SdlTesting::ScratchFolder() / "whole.png").string();
    // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function has
    // to return a string.
    EXPECT_EQ(IMG_SavePNG(surface, whole.c_str()), 0);
    SDL_FreeSurface(surface);
    std::ifstream in(whole, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string png = bytes.str();
    return SdlTesting::WriteFile("truncated.png", png.substr(0, png.size() / 2));
}

TEST(SdlDamagedAssets, DamagedOrMissingPicturesAreReportedOnceAndDrawNothing) {
    SdlTesting::UseDummyDrivers();
    Testing::TestWorld t;
    DesktopBackend backend{t.world};
    DesktopOptions options;
    options.headless = true;
    options.width = 320;
    options.height = 180;
    ASSERT_TRUE(backend.Init(options));

    const std::string files[] = {
        TruncatedPng(),
        SdlTesting::WriteFile("not-xml.svg", "this is { not <svg at all"),
        SdlTesting::WriteFile("empty.svg", ""),
        (SdlTesting::ScratchFolder() / "gone.png").string(),
        (SdlTesting::ScratchFolder() / "gone.svg").string(),
    };
    float x = -600;
    for (const std::string& file : files) {
        auto picture = std::make_shared<Picture>();
        picture->file = file;
        picture->width = picture->height = 200;  // as read when the scene was loaded
        SceneObject& o = t.Make(file);
        o.SetLocalPosition({x, 0, 0});
        x += 300;
        Image& image = o.AddComponent<Image>();
        image.picture = picture;
        image.size = {200, 200};
    }

    // Capturing starts after Init and after the scene is built, so the counts below cover what the
    // three frames report.
    LogCapture log;
    const std::string shot = (SdlTesting::ScratchFolder() / "damaged.png").string();
    for (int frame = 0; frame < 3; ++frame) {
        t.Frames(1);
        ASSERT_TRUE(backend.Screenshot(shot)) << "frame " << frame;
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(log.Count(file), 1u) << "reported once over three drawn frames";
    }
    SdlTesting::Picture seen(shot);
    ASSERT_TRUE(seen.Ok());
    // The corner stands for the background colour. The pictures lie within about 13 pixels of row
    // 90, so none would reach row 2 even if it were drawn.
    const SdlTesting::Rgb corner = seen.At(2, 2);
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(files[column]);
        // 180 pixels of height show 1400 units, so a pixel is about 7.78 units. The first picture,
        // at -600, falls at 160 - 77 = 83 and the last, at 600, at 160 + 77 = 237. Each would be
        // about 25 pixels wide, so cutting to a whole pixel stays well inside it.
        const int px = 160 + static_cast<int>((-600 + 300 * column) / (1400.0 / 180));
        EXPECT_TRUE(SdlTesting::Near(seen.At(px, 90), corner))
            << "nothing drawn where the picture is";
    }
}

TEST(SdlDamagedAssets, EmptyTruncatedOrMissingSoundsAreReportedOnceAndPlayNothing) {
    SdlTesting::UseDummyDrivers();
    auto out = MixerOutput::Open();
    ASSERT_NE(out, nullptr);
    // The header needs its length of 16 spelled out because it contains zero bytes: without it the
    // string would end at the first of them, after 5 bytes.
    const std::string files[] = {
        SdlTesting::WriteFile("empty.wav", ""),
        SdlTesting::WriteFile("header-only.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)),
        (SdlTesting::ScratchFolder() / "gone.wav").string(),
    };
    LogCapture log;
    int channel = 1;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        AudioClip clip;
        // The three clips share one key, so a count of 1 for each file shows that reports are told
        // apart by file and not by key.
        clip.key = "Broken";
        clip.file = file;
        out->Play(channel, clip, true, 1);
        out->PlayOnce(channel, clip, 1);
        out->Play(channel, clip, false, 1);
        // The count is taken after this call, so stopping a channel on which nothing could start
        // must not add a report either.
        out->Stop(channel);
        ++channel;
        EXPECT_EQ(log.Count(file), 1u);
    }
    EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace
