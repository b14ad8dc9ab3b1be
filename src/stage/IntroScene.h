#pragma once
// What the advert service asks of the intro scene.
// The scene's controller implements the interface and makes itself known to the world when it is
// created; callers ask the world (`Of`) and do nothing when the scene has none. No game's own
// header is needed below the games.

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Common::MainStage {

// The intro scene's controller: the cover the advert service shows behind the start
// interstitial.
class IntroScene {
public:
    virtual ~IntroScene() = default;
    // The active scene's intro, or nullptr.
    static IntroScene* Of(Platform::World& world) { return world.SceneController<IntroScene>(); }
    // The full-screen black cover ("interstitialBlackBackground"), or nullptr.
    virtual Platform::SceneObject* InterstitialBlackBackground() const = 0;
};

}  // namespace Common::MainStage
