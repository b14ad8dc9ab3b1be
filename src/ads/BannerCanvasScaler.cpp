/*
 * Turns a banner's height in pixels into canvas units and pulls the top edge of the object's
 * rectangle down by that amount. BeforeFirstFrame makes the room if a banner is shown and stores
 * the screen height in _roomMadeFor; EachFrame compares later heights with it and repeats the
 * conversion when they differ. Both paths end in SetTopOffset, which does the actual move.
 */
#include "ads/BannerCanvasScaler.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Common::Ads {

int BannerCanvasScaler::BannerHeightInUnits(int screenHeight, float bannerHeightInPixels) {
    if (screenHeight <= 0)
        return 0;  // no screen yet: no room, rather than an infinity made an int
    // Storing each step in a volatile float drops any extra precision, so rounding near a half
    // stays the same. A 150-pixel banner on a 1920-pixel screen gives 7.8125 percent, then 109.375
    // units, returned as 109.
    volatile float percent = 100.0f / static_cast<float>(screenHeight) * bannerHeightInPixels;
    volatile float units = percent / 100.0f * ReferenceHeight;
    float value = units;
    // Converting NaN or a float beyond int's range is undefined, so such values stop here.
    if (!std::isfinite(value) || std::fabs(value) > 1e9f)
        return 0;
    // Halves go to the even neighbour (the default rounding mode).
    return static_cast<int>(std::nearbyint(value));
}

float BannerCanvasScaler::AdHeightFor(int screenHeight, float dpi) {
    float density = dpi / 160.0f;
    // Negated so that a NaN density also returns 0.
    if (!(density > 0))
        return 0;
    float height = static_cast<float>(screenHeight) / density;
    // Both limits are exclusive: 1440 pixels at 320 dpi is exactly 720 units, which selects 50 and
    // returns 100 pixels.
    float banner = height > 720 ? 90.0f : height > 400 ? 50.0f : 32.0f;
    return banner * density;
}

int BannerCanvasScaler::CalculateBannerHeight() const {
    auto& ads = AdsManager::Instance;
    float banner = ads ? ads->adaptiveBannerHeightInPixels : 0;
    return BannerHeightInUnits(GetWorld().GetScreen().height, banner);
}

float BannerCanvasScaler::AdHeight() const {
    const Platform::Screen& screen = GetWorld().GetScreen();
    return AdHeightFor(screen.height, screen.dpi);
}

void BannerCanvasScaler::ScaleCanvasForBanner() {
    SetTopOffset(static_cast<float>(CalculateBannerHeight()));
}

void BannerCanvasScaler::ScaleCanvasForAdaptiveBanner(float bannerHeightInPixels) {
    SetTopOffset(bannerHeightInPixels);
}

void BannerCanvasScaler::SetTopOffset(float units) {
    Platform::SceneObject& rect = Object();
    if (!rect.HasRect()) {
        Platform::Log::Warning(rect.Path() + ": BannerCanvasScaler: no UI rectangle to lower");
        return;
    }
    // Overwrites the offset instead of adding to it, so repeated calls don't accumulate.
    rect.SetOffsetMax({rect.OffsetMax().x, -units});
    char text[64];
    std::snprintf(text, sizeof text, ": room for the banner, %g units", static_cast<double>(units));
    Platform::Log::Info(rect.Path() + text);
}

void BannerCanvasScaler::BeforeFirstFrame() {
    auto& ads = AdsManager::Instance;
    if (!ads)
        return;
    if (ads->isBannerShown) {
        ScaleCanvasForBanner();
        _roomMadeFor = GetWorld().GetScreen().height;
    }
    // A banner that loaded while the last scene had no room for it may show now.
    ads->BannerRoomMade(ads->isBannerShown ? ads->adaptiveBannerHeightInPixels : 0);
}

void BannerCanvasScaler::EachFrame() {
    // The banner keeps its height in pixels, which is another height in canvas units.
    int height = GetWorld().GetScreen().height;
    // With no room made at the start, _roomMadeFor stays 0 and resizing changes nothing.
    if (_roomMadeFor == 0 || height == _roomMadeFor || height <= 0)
        return;
    _roomMadeFor = height;
    ScaleCanvasForBanner();
}

void BannerCanvasScaler::CheckLayout(std::vector<std::string>& problems) const {
    if (!Object().HasRect())
        problems.push_back("needs a UI rectangle to lower under the banner");
}

void BannerCanvasScaler::VisitOperations(Platform::OperationVisitor& v) {
    Platform::Operation(v, "ScaleCanvasForBanner", [this] { ScaleCanvasForBanner(); });
    Platform::Operation(v, "ScaleCanvasForAdaptiveBanner",
                        [this](float height) { ScaleCanvasForAdaptiveBanner(height); });
}

}  // namespace Common::Ads
