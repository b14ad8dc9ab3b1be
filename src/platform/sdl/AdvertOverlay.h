#pragma once
// Draws what the advert network shows, over the scene: the banner strip at the top of
// the screen and the full-screen advert over everything. Both say plainly that they are adverts;
// the full-screen one has its close control in the upper-right corner from its first moment, and
// a video says how long until its reward.

#include "platform/core/AdvertScreen.h"
#include "platform/core/Math.h"

namespace Platform {

class SceneRenderer;

class AdvertOverlay {
public:
    // `screen` in pixels.
    static void Draw(SceneRenderer& renderer, const AdvertsOnScreen& display, Vec2 screen);
    // The banner's "Ad" badge, in pixels from the top-left, for a banner `height` pixels high.
    // The banner's text keeps to the right of it, made smaller (or shorter) to fit.
    static Rect BannerBadge(float height);
};

}  // namespace Platform
