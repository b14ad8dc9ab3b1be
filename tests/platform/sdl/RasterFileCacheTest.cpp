// Rasters kept between runs: the run-length coding, a second picture cache drawing from the first
// one's files, the same pixels, with an edited or damaged file rasterised afresh, and a cache that
// has stopped storing (the browser's, after its first frame).

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "SdlTestSupport.h"
#include "TestWorld.h"
#include "platform/core/Ui.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/RasterFileCache.h"
#include "platform/sdl/SceneRenderer.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

TEST(RasterFileCache, RunLengthCodingRoundTripsAndRefusesDamagedRuns) {
    // Three rows of four pixels in rows of five (the fifth is padding the coding skips).
    const uint32_t pixels[15] = {1, 1, 1, 2, 99, 2, 2, 3, 3, 99, 3, 3, 3, 3, 99};
    std::vector<uint32_t> runs = RasterFileCache::Encode(pixels, 4, 3, 5);
    EXPECT_EQ(runs, (std::vector<uint32_t>{3, 1, 3, 2, 6, 3}));
    std::vector<uint32_t> out;
    ASSERT_TRUE(RasterFileCache::Decode(runs, 12, out));
    EXPECT_EQ(out, (std::vector<uint32_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3}));
    const std::vector<uint32_t> damaged[] = {
        {3, 1, 3, 2, 5, 3},  // too few pixels
        {3, 1, 3, 2, 7, 3},  // too many
        {3, 1, 0, 2, 9, 3},  // an empty run
        {3, 1, 3},           // half a run
    };
    for (const auto& d : damaged)
        EXPECT_FALSE(RasterFileCache::Decode(d, 12, out)) << ::testing::PrintToString(d);
}

struct Drawn {
    size_t rasterised = 0;
    std::vector<uint32_t> pixels;
};

// One frame of the picture on a 64 x 64 software renderer with a picture cache over `folder`.
Drawn DrawWith(const std::string& folder, const std::shared_ptr<Picture>& picture,
               const std::string& rasteriser = "SDL_image") {
    Testing::TestWorld t;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    Drawn drawn;
    {
        t.world.GetScreen() = {64, 64, 96};
        SceneRenderer scene(renderer, "");
        if (!folder.empty())
            scene.Pictures().UseFileCache(std::make_shared<RasterFileCache>(folder, rasteriser));
        Image& image = t.Make("Picture").AddComponent<Image>();
        image.picture = picture;
        image.size = {1400, 1400};  // the whole screen
        t.world.Step(1.0 / 60);
        scene.Draw(t.world);
        SDL_RenderFlush(renderer);
        drawn.rasterised = fs::is_directory(folder)
                               ? static_cast<size_t>(std::distance(fs::directory_iterator(folder),
                                                                   fs::directory_iterator()))
                               : 0;
        const auto* p = static_cast<const uint32_t*>(surface->pixels);
        drawn.pixels.assign(p, p + 64 * 64);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return drawn;
}

TEST(RasterFileCache, ASecondCacheDrawsTheSamePixelsFromTheFilesUntilThePictureChanges) {
    fs::path folder = SdlTesting::ScratchFolder() / "rasters";
    fs::remove_all(folder);
    auto picture = std::make_shared<Picture>();
    picture->width = picture->height = 100;
    auto write = [&](const char* fill) {
        picture->file = SdlTesting::WriteFile(
            "kept.svg", std::string("<svg xmlns='http://www.w3.org/2000/svg' width='100' "
                                    "height='100'><circle cx='50' cy='50' r='40' fill='") +
                            fill + "'/></svg>");
    };
    write("#ff0000");
    Drawn first = DrawWith(folder.string(), picture);
    ASSERT_EQ(first.rasterised, 1u) << "one raster file";
    Drawn plain = DrawWith("", picture);
    EXPECT_EQ(first.pixels, plain.pixels);

    // Read back, not rasterised again: still the one file, the same pixels.
    Drawn again = DrawWith(folder.string(), picture);
    EXPECT_EQ(again.rasterised, 1u);
    EXPECT_EQ(again.pixels, first.pixels);

    // An edited picture is another key.
    write("#0000ff");
    Drawn edited = DrawWith(folder.string(), picture);
    EXPECT_EQ(edited.rasterised, 2u);
    EXPECT_NE(edited.pixels, first.pixels);

    // So is another rasteriser's raster.
    Drawn other = DrawWith(folder.string(), picture, "SDL_image, a later version");
    EXPECT_EQ(other.rasterised, 3u);
    EXPECT_EQ(other.pixels, edited.pixels);

    // A damaged file is rasterised afresh (and written again).
    for (const auto& f : fs::directory_iterator(folder))
        fs::resize_file(f.path(), 30);
    Drawn repaired = DrawWith(folder.string(), picture);
    EXPECT_EQ(repaired.pixels, edited.pixels);
    fs::remove_all(folder);
}

TEST(RasterFileCache, OnceStoppedItStoresNothingAndStillReadsAndDatesWhatItHas) {
    fs::path folder = SdlTesting::ScratchFolder() / "stopped";
    fs::remove_all(folder);
    RasterFileCache cache(folder.string(), "SDL_image");
    const uint32_t pixels[4] = {1, 2, 3, 4};
    ASSERT_TRUE(cache.Store(7, 2, 2, SDL_PIXELFORMAT_ARGB8888, pixels, 2));
    const fs::path kept = fs::directory_iterator(folder)->path();
    fs::last_write_time(kept, fs::file_time_type::clock::now() - std::chrono::hours(24));
    const auto before = fs::last_write_time(kept);

    cache.StopStoring();
    EXPECT_FALSE(cache.Store(8, 2, 2, SDL_PIXELFORMAT_ARGB8888, pixels, 2));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    std::vector<uint32_t> read;
    uint32_t format = 0;
    ASSERT_TRUE(cache.Load(7, 2, 2, read, format));
    EXPECT_EQ(read, (std::vector<uint32_t>{1, 2, 3, 4}));
    // A raster read is dated anew: the page keeps those its first frame read.
    EXPECT_GT(fs::last_write_time(kept), before);
    fs::remove_all(folder);
}

}  // namespace
