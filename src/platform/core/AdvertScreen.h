#pragma once
// What an advert network shows on the screen, as the backend that draws it sees it: a
// full-screen advert (interstitial or rewarded video) and the banner strip at the top. The
// network implements it; the backend draws from Current() each frame and knows no network.

#include "platform/core/Adverts.h"
#include "platform/core/Math.h"

namespace Platform {

// The adverts on the screen at one moment.
struct AdvertsOnScreen {
    bool fullScreen = false;
    AdKind kind = AdKind::Interstitial;
    double shownFor = 0;  // seconds since it opened
    double length = 0;    // seconds until it closes by itself (a video: until its reward)
    bool rewardReached = false;
    bool banner = false;     // the banner strip shows
    float bannerHeight = 0;  // pixels
};

class AdvertScreen {
public:
    virtual ~AdvertScreen() = default;
    // What shows now (main thread).
    virtual AdvertsOnScreen Current() const = 0;

    // The full-screen advert's close control, in the upper-right corner, and the banner strip
    // `height` pixels high, for a screen of `screen` pixels; origin at the bottom-left.
    static Rect CloseControl(Vec2 screen);
    static Rect BannerStrip(Vec2 screen, float height);
};

}  // namespace Platform
