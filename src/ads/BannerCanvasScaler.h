#pragma once
// Makes room for the banner advert: placed on a scene's main UI rectangle, it lowers the
// rectangle's top edge by the banner's height before the scene's first frame when the banner is
// meant to be on screen, so that the scene's controls sit below the banner instead of under it.
// A banner that loads, fails or closes later leaves an open scene as it is; the next scene
// adjusts itself from the state at its own start. The room it made follows the screen: a window
// resized while the scene is open keeps the banner's height in pixels clear above the controls. It
// tells the advert service how much room it made, so that a banner loaded too late for this scene
// waits for the next one.

#include <vector>

#include "platform/core/Object.h"

namespace Common::Ads {

class BannerCanvasScaler : public Platform::Component {
    CLINIC_COMPONENT(BannerCanvasScaler)
public:
    // The canvas is 1400 units high whatever the screen's height in pixels.
    static constexpr float ReferenceHeight = 1400;

    // Lowers the top edge by CalculateBannerHeight() canvas units.
    void ScaleCanvasForBanner();
    // The loaded banner's height in canvas units, in single precision: 100 / screen height x
    // banner pixels percent, of 1400 units, rounded to the nearest integer (halves to even). 0
    // for a screen of no height.
    int CalculateBannerHeight() const;
    // Lowers the top edge by the given height, taken as canvas units.
    void ScaleCanvasForAdaptiveBanner(float bannerHeightInPixels);
    // The height in pixels of a banner of 90, 50 or 32 density-independent units, as the
    // screen's height in those units allows (above 720, above 400, else).
    float AdHeight() const;

    // The pure arithmetic of the two, for a screen and banner in pixels and dots per inch.
    static int BannerHeightInUnits(int screenHeight, float bannerHeightInPixels);
    static float AdHeightFor(int screenHeight, float dpi);

    void CheckLayout(std::vector<std::string>& problems) const override;
    // "ScaleCanvasForBanner", "ScaleCanvasForAdaptiveBanner" (float).
    void VisitOperations(Platform::OperationVisitor& v) override;

protected:
    void BeforeFirstFrame() override;
    // Makes the room again when the screen's height has changed since it was made.
    void EachFrame() override;

private:
    void SetTopOffset(float units);

    // The screen height in pixels the room for the banner was made for; 0 when none was made.
    int _roomMadeFor = 0;
};

}  // namespace Common::Ads
