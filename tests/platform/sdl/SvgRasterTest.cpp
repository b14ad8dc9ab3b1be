// An SVG rasterised a band at a time: the same pixels as in one go, whatever the slices, and a
// document that cannot be read ends at once with no raster.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/SvgRaster.h"

using namespace Platform;

namespace {

// Shapes across many bands: a gradient, a turned stroke, curves and a shape far down alone.
const std::string kPicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='300' viewBox='0 0 200 300'>"
    "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>"
    "<stop offset='0' stop-color='#ff8800'/><stop offset='1' stop-color='#0088ff'/>"
    "</linearGradient></defs>"
    "<rect x='10' y='10' width='180' height='280' rx='30' fill='url(#g)'/>"
    "<path d='M20 40 C 80 -20, 120 200, 180 120' stroke='#222' stroke-width='9' fill='none'"
    " transform='rotate(12 100 100)'/>"
    "<circle cx='100' cy='150' r='60' fill='#ffffff' fill-opacity='0.6'/>"
    "<circle cx='40' cy='285' r='8' fill='#00aa00'/></svg>";

struct Surface {
    SDL_Surface* s;
    explicit Surface(SDL_Surface* made) : s(made) {}
    ~Surface() { SDL_FreeSurface(s); }
    uint8_t At(int x, int y, int channel) const {
        return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + channel];
    }
};

TEST(SvgRaster, BandsMadeInSlicesGiveTheRasterMadeInOneGo) {
    Surface whole(SvgRaster::Make(kPicture, 400, 600));
    ASSERT_NE(whole.s, nullptr);
    ASSERT_EQ(whole.s->w, 400);
    ASSERT_EQ(whole.s->h, 600);

    SvgRaster raster(kPicture, 400, 600);
    int slices = 0;
    while (!raster.Done()) {
        raster.Step(SvgRaster::Clock::now());  // no time left: the least band
        ++slices;
    }
    EXPECT_GT(slices, 20) << "a slice with no time makes a few rows only";
    Surface banded(raster.Take());
    ASSERT_NE(banded.s, nullptr);
    EXPECT_EQ(raster.Take(), nullptr) << "taken once";

    // A band's edges are found afresh, so a smoothed edge pixel may differ a little; the
    // shapes, colours and the lone circle at the bottom are all there.
    int differing = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 400; ++x) {
            if (whole.At(x, y, 3) == 0 && banded.At(x, y, 3) == 0)
                continue;
            for (int c = 0; c < 4; ++c)
                if (std::abs(whole.At(x, y, c) - banded.At(x, y, c)) > 8) {
                    ++differing;
                    break;
                }
        }
    EXPECT_LT(differing, 400 * 600 / 200) << "pixels differing beyond a smoothed edge's";
    EXPECT_EQ(banded.At(80, 570, 1), 0xaa) << "the lone circle's green";
    EXPECT_EQ(banded.At(80, 570, 3), 0xff);
}

TEST(SvgRaster, ADocumentThatCannotBeMadeEndsWithNoRaster) {
    for (const std::string& bytes : {std::string(), std::string("not an svg at all"),
                                     std::string("<svg xmlns='http://www.w3.org/2000/svg'/>")}) {
        SvgRaster raster(bytes, 64, 64);
        EXPECT_TRUE(raster.Done()) << bytes;
        raster.Step(SvgRaster::Clock::now());
        EXPECT_EQ(raster.Take(), nullptr) << bytes;
    }
    SvgRaster none(kPicture, 0, 64);
    EXPECT_TRUE(none.Done());
    EXPECT_EQ(none.Take(), nullptr);
}

}  // namespace
