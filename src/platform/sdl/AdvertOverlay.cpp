/*
 * Paints the banner strip and the full-screen advert from the AdvertsOnScreen it is handed, and
 * keeps nothing between calls. Draw paints the banner first and the full-screen advert second, so
 * the latter covers the former when both are showing. Both are built from Box and Badge, in pixels
 * from the top-left, with sizes taken from the banner's height or the screen's height so that they
 * scale together.
 */
#include "platform/sdl/AdvertOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Ui.h"
#include "platform/sdl/Palette.h"
#include "platform/sdl/SceneRenderer.h"

namespace Platform {
namespace {

using namespace Palette;
constexpr Color kPanel = kWarm;

// Rectangles from the network are bottom-left based; SDL draws from the top-left.
Rect TopLeft(const Rect& r, Vec2 screen) {
    // The y of r is its lower edge, so the height comes off too: on a screen 720 high, y 640 with
    // height 60 becomes 20 from the top.
    return {r.x, screen.y - r.y - r.height, r.width, r.height};
}

// The border lies outside `box`: a larger outline rectangle goes down first and the fill covers
// its middle, so the order matters.
void Box(SceneRenderer& r, const Rect& box, Color fill, float border) {
    r.FillRect(box.x - border, box.y - border, box.width + 2 * border, box.height + 2 * border,
               kOutline);
    r.FillRect(box.x, box.y, box.width, box.height, fill);
}

// The "Ad" badge that marks every advert.
void Badge(SceneRenderer& r, float x, float y, float height) {
    // The width of 1.6 heights must match BannerBadge, because Banner passes only the height here
    // but starts its text after that rectangle's width.
    int text = std::max(8, static_cast<int>(height * 0.6f));
    Box(r, {x, y, height * 1.6f, height}, kSunshine, std::max(1.0f, height * 0.06f));
    r.DrawText("Ad", x + height * 0.8f, y + height / 2, text, kOutline, TextAlign::Center);
}

void Banner(SceneRenderer& r, float height, Vec2 screen) {
    float border = std::max(1.0f, height * 0.05f);
    r.FillRect(0, 0, screen.x, height, kSky);
    r.FillRect(0, height - border, screen.x, border, kOutline);
    Rect badge = AdvertOverlay::BannerBadge(height);
    Badge(r, badge.x, badge.y, badge.height);
    // The text fills what the badge leaves, centred there: smaller on a narrow screen, and
    // only the advertiser's name where even that does not fit.
    float left = badge.x + badge.width + height * 0.3f, right = screen.x - height * 0.25f;
    float room = right - left;
    // The strip and its badge are already drawn, so a very narrow screen loses only the text.
    if (room <= 0)
        return;
    int size = std::max(8, static_cast<int>(height * 0.42f));
    int smallest = std::max(8, static_cast<int>(height * 0.28f));
    // Longest text first. With height 100 and screen width 800, room is 624, size 42 and smallest
    // 28: a text 800 wide shrinks to 32 and is drawn, one 1000 wide would need 26 and gives way to
    // the short name. If neither fits, no text is drawn.
    for (const char* text :
         {"Advert - Sunny Crayons: colour the whole rainbow!", "Sunny Crayons"}) {
        float width = r.MeasureText(text, size).x;
        int fitting = size;
        // Text widths grow about in proportion to the size; a step or two settles rounding.
        if (width > room)
            fitting = static_cast<int>(static_cast<float>(size) * room / width);
        while (fitting >= smallest && r.MeasureText(text, fitting).x > room)
            --fitting;
        if (fitting >= smallest) {
            r.DrawText(text, left + room / 2, height / 2, fitting, kWhite, TextAlign::Center);
            return;
        }
    }
}

void FullScreen(SceneRenderer& r, const AdvertsOnScreen& d, Vec2 screen) {
    float unit = screen.y / 100;
    r.FillRect(0, 0, screen.x, screen.y, kNight);
    // What it advertises: a box of crayons.
    float top = screen.y * 0.3f, width = screen.y * 0.09f;
    const Color crayons[] = {kCoral, kSunshine, kLeaf, kSky, kPanel};
    // Five crayons spaced 1.1 widths apart take about 5.5 widths; half of that is 2.75.
    float left = screen.x / 2 - width * 2.75f;
    for (int i = 0; i < 5; ++i) {
        float x = left + static_cast<float>(i) * width * 1.1f;
        Box(r, {x, top + static_cast<float>(i % 2) * unit * 3, width, screen.y * 0.32f}, crayons[i],
            unit * 0.5f);
    }
    // Drawn after the crayons, so it hides their lower ends as a box would.
    Box(r, {left - unit * 2, top + screen.y * 0.2f, width * 5.5f + unit * 4, screen.y * 0.18f},
        kPanel, unit * 0.6f);
    int big = std::max(10, static_cast<int>(unit * 6));
    r.DrawText("Sunny Crayons", screen.x / 2, top + screen.y * 0.29f, big, kOutline,
               TextAlign::Center);
    // Plainly an advert, in words and with the badge.
    Badge(r, unit * 3, unit * 3, unit * 8);
    std::string label = d.kind == AdKind::Rewarded ? "ADVERT - video" : "ADVERT";
    int labelSize = static_cast<int>(unit * 5);
    // An estimate, not a measurement: centring the label half this width past 19 units starts it
    // just right of the badge, which ends at 15.8.
    float labelWidth = static_cast<float>(label.size()) * static_cast<float>(labelSize) * 0.62f;
    r.DrawText(label, unit * 19 + labelWidth / 2, unit * 7, labelSize, kWhite, TextAlign::Center);
    // How far it has played.
    double length = std::max(0.001, d.length);
    // The floor on length avoids dividing by zero, and the clamp keeps the bar full once shownFor
    // passes the length.
    float done = static_cast<float>(std::clamp(d.shownFor / length, 0.0, 1.0));
    Rect bar{unit * 10, screen.y - unit * 10, screen.x - unit * 20, unit * 3};
    Box(r, bar, kPanel, unit * 0.4f);
    r.FillRect(bar.x, bar.y, bar.width * done, bar.height, kSunshine);
    std::string caption;
    if (d.kind == AdKind::Rewarded) {
        // Rounded up, so 4.2 seconds left reads 5. The caption changes on rewardReached, not on
        // this count.
        int left = static_cast<int>(std::ceil(std::max(0.0, d.length - d.shownFor)));
        caption = d.rewardReached
                      ? "Reward earned! You can close the advert."
                      : "Reward in " + std::to_string(left) + " s - closing now means no reward";
    } else {
        caption = "The game goes on when the advert closes";
    }
    r.DrawText(caption, screen.x / 2, screen.y - unit * 15, static_cast<int>(unit * 4), kWhite,
               TextAlign::Center);
    // The close control, there from the first moment.
    Rect close = TopLeft(AdvertScreen::CloseControl(screen), screen);
    Box(r, close, kCoral, unit * 0.6f);
    r.DrawText("x", close.x + close.width / 2, close.y + close.height / 2,
               static_cast<int>(close.height * 0.7f), kWhite, TextAlign::Center);
}

}  // namespace

Rect AdvertOverlay::BannerBadge(float height) {
    // Six tenths of the strip, centred in its height: a banner 50 high gives x 12.5, y 10, width
    // 48, height 30.
    float badge = height * 0.6f;
    return {height * 0.25f, (height - badge) / 2, badge * 1.6f, badge};
}

void AdvertOverlay::Draw(SceneRenderer& renderer, const AdvertsOnScreen& display, Vec2 screen) {
    if (display.banner && display.bannerHeight > 0)
        Banner(renderer, display.bannerHeight, screen);
    if (display.fullScreen)
        FullScreen(renderer, display, screen);
}

}  // namespace Platform
