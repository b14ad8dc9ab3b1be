// Asset files damaged or gone while the game runs: each is reported once, drawn or played as
// nothing, and the frame goes on.

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SdlTestSupport.h"
#include "TestWorld.h"
#include "platform/assets/AssetStore.h"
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
    // A non-fatal EXPECT, because googletest's ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_EQ(IMG_SavePNG(surface, whole.c_str()), 0);
    SDL_FreeSurface(surface);
    std::ifstream in(whole, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string png = bytes.str();
    return SdlTesting::WriteFile("truncated.png", png.substr(0, png.size() / 2));
}

// Eight unusable files stand in one row across the screen. The same backend draws them three
// times, then the log is counted for each path and the last screenshot is sampled at each
// picture's centre.
TEST(SdlDamagedAssets, DamagedOrMissingPicturesAreReportedOnceAndDrawNothing) {
    SdlTesting::UseDummyDrivers();
    Testing::TestWorld t;
    DesktopBackend backend{t.world};
    DesktopOptions options;
    options.headless = true;
    options.width = 320;
    options.height = 180;
    ASSERT_TRUE(backend.Init(options));

    // Well-formed SVG, unlike junk.svg: 300000 circles of 29 bytes each, about 8.7 MB, so only the
    // amount of it is unusual.
    std::string many = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">";
    for (int i = 0; i < 300000; ++i)
        many += "<circle cx=\"5\" cy=\"5\" r=\"1\"/>";
    many += "</svg>";
    // The two "gone" paths are only named here, not written.
    const std::string files[] = {
        TruncatedPng(),
        SdlTesting::WriteFile("not-xml.svg", "this is { not <svg at all"),
        SdlTesting::WriteFile("empty.svg", ""),
        (SdlTesting::ScratchFolder() / "gone.png").string(),
        (SdlTesting::ScratchFolder() / "gone.svg").string(),
        // Documents the rasteriser would fail on (and leak), draw nothing of, or take minutes
        // over: turned away before it sees them.
        SdlTesting::WriteFile("zero.svg", R"(<svg width="0" height="-5" viewBox="0 0 10 10">
                                               <rect width="5" height="5"/></svg>)"),
        SdlTesting::WriteFile("junk.svg", "<svg viewBox=\"0 0 10 10\">\x01\x7f junk <rect/></svg>"),
        SdlTesting::WriteFile("many.svg", many),
    };
    // Eight centres run from -1100 to -1100 + 7 * 280 = 860. At 200 units wide the pictures keep
    // gaps of 80 and span -1200 to 960, inside the roughly 1244 units on either side of the centre
    // that a 320 x 180 screen shows.
    const float kFirst = -1100, kStep = 280;
    float x = kFirst;
    for (const std::string& file : files) {
        auto picture = std::make_shared<Picture>();
        picture->file = file;
        picture->width = picture->height = 200;  // as read when the scene was loaded
        SceneObject& o = t.Make(file);
        o.SetLocalPosition({x, 0, 0});
        x += kStep;
        Image& image = o.AddComponent<Image>();
        image.picture = picture;
        image.size = {200, 200};
    }

    LogCapture log;
    const std::string shot = (SdlTesting::ScratchFolder() / "damaged.png").string();
    // The second and third frames ask for the same files again, so a failure that was not
    // remembered would raise the counts below.
    for (int frame = 0; frame < 3; ++frame) {
        t.Frames(1);
        ASSERT_TRUE(backend.Screenshot(shot)) << "frame " << frame;
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(log.Count(file), 1u) << "reported once over three drawn frames";
    }
    // No other thread's error text (the sound library's, say) is given as the reason.
    EXPECT_EQ(log.Count("cannot rasterise"), 0u);
    SdlTesting::Picture seen(shot);
    ASSERT_TRUE(seen.Ok());
    // The reference for "nothing drawn": the first picture's left edge falls near pixel 5, so this
    // corner lies outside the whole row.
    const SdlTesting::Rgb corner = seen.At(2, 2);
    for (size_t column = 0; column < std::size(files); ++column) {
        SCOPED_TRACE(files[column]);
        // Canvas units to pixels, with 160 as the middle column and 1400 / 180 = 7.78 units a
        // pixel. Column 0 gives 160 - 141 = 19 and column 7 gives 160 + 110 = 270. A picture is
        // about 25 pixels wide, so the truncation stays well inside it.
        const int px =
            160 + static_cast<int>((kFirst + kStep * static_cast<float>(column)) / (1400.0 / 180));
        EXPECT_TRUE(SdlTesting::Near(seen.At(px, 90), corner))
            << "nothing drawn where the picture is";
    }
}

TEST(SdlDamagedAssets, EmptyTruncatedOrMissingSoundsAreReportedOnceAndPlayNothing) {
    SdlTesting::UseDummyDrivers();
    auto out = MixerOutput::Open();
    ASSERT_NE(out, nullptr);
    // The length 16 is passed because the header holds zero bytes: without it the string would end
    // after "RIFF\x24". The size field announces 36 more bytes, but only 8 follow.
    const std::string files[] = {
        SdlTesting::WriteFile("empty.wav", ""),
        SdlTesting::WriteFile("header-only.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)),
        (SdlTesting::ScratchFolder() / "gone.wav").string(),
    };
    LogCapture log;
    // Carried on through both loops, so each file gets a channel of its own: 1 to 3 for the
    // sounds, 4 to 7 for the music.
    int channel = 1;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        AudioClip clip;
        clip.key = "Broken";
        clip.file = file;
        // Both ways of playing are asked for the same file, and the single report has to cover all
        // three requests.
        out->Play(channel, clip, true, 1);
        out->PlayOnce(channel, clip, 1);
        out->Play(channel, clip, false, 1);
        out->Stop(channel);
        ++channel;
        EXPECT_EQ(log.Count(file), 1u);
    }
    // The music's files are decoded aside: a damaged one is said once it is done, and asked
    // for again plays nothing and is not said again.
    std::ifstream music(AssetStore(AssetStore::DefaultRoots()).Resolve("sounds/MusicQuenby.ogg"),
                        std::ios::binary);
    std::stringstream bytes;
    bytes << music.rdbuf();
    // Were the music not found, the stream would be empty and headers-cut.ogg would only repeat
    // the empty.ogg case.
    ASSERT_GT(bytes.str().size(), 1000u);
    const std::string musicFiles[] = {
        SdlTesting::WriteFile("empty.ogg", ""),
        SdlTesting::WriteFile("text.ogg", "a text, no music"),
        SdlTesting::WriteFile("headers-cut.ogg", bytes.str().substr(0, 200)),
        (SdlTesting::ScratchFolder() / "gone.ogg").string(),
    };
    for (const std::string& file : musicFiles) {
        SCOPED_TRACE(file);
        AudioClip clip;
        clip.key = "BrokenMusic";
        clip.file = file;
        out->Play(channel, clip, true, 1);
        // Stands between the first request and the repeats, so that these meet a file whose
        // decoding is over and the count is not taken too early.
        out->Finish();
        out->Play(channel, clip, true, 1);
        out->PlayOnce(channel, clip, 1);
        ++channel;
        EXPECT_EQ(log.Count(file), 1u);
    }
    // -1 asks SDL_mixer for the number of channels playing. The music loop stops none of its
    // channels, so a damaged file that had started would show here.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace

namespace {

// A font cut short is said once at start and not used; texts then draw nothing.
TEST(SdlDamagedAssets, ADamagedFontIsSaidOnceAndNotUsed) {
    SdlTesting::UseDummyDrivers();
    std::ifstream in(AssetStore(AssetStore::DefaultRoots()).Resolve(DesktopBackend::kDefaultFont),
                     std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Makes sure a real font was read, so that the third written below is a cut font and not an
    // empty file.
    ASSERT_GT(bytes.str().size(), 10000u);
    const std::filesystem::path folder = SdlTesting::ScratchFolder() / "cut-font";
    // An ofstream does not create folders, so the one the font goes in has to exist first.
    std::filesystem::create_directories(folder / "fonts");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Init looks for it.
    std::ofstream(folder / DesktopBackend::kDefaultFont, std::ios::binary)
        << bytes.str().substr(0, bytes.str().size() / 3);

    Testing::TestWorld t;
    DesktopBackend backend{t.world};
    DesktopOptions options;
    options.headless = true;
    options.assetRoots = {folder.string()};
    // Begun before Init, unlike in the picture test, because the font is reported at start.
    LogCapture log;
    ASSERT_TRUE(backend.Init(options));
    t.world.OpenUrl("https://example.org");  // the gate has texts
    ASSERT_TRUE(
        backend.Screenshot((SdlTesting::ScratchFolder() / "cut-font.png").string(), 320, 180));
    EXPECT_EQ(log.Count("cannot be used"), 1u);
    EXPECT_EQ(log.Count("Comfortaa"), 1u) << "said once, and nothing more of it";
}

}  // namespace
