#pragma once
// Scenes made in code for the benchmarks, sized like a busy game screen or larger.

#include <memory>

#include "platform/core/Animation.h"
#include "platform/core/World.h"

namespace Bench {

struct FrameSceneSize {
    int objects = 2000;  // in all, the others included
    int contactAreas = 500;
    int routines = 200;
    int controllers = 100;
};

// A controller asset made in code: one layer that alternates between a looping wobble (position
// and scale of the object) and a one-time rise of a child "Badge" (position and alpha flag), by
// exit time, so that every frame samples tracks and now and then fires a transition.
std::shared_ptr<const Platform::AnimationControllerAsset> TinyController();

// Fills the world's active scene: contact areas spread over the screen (a fifth of them
// gliding, so contacts begin and end), blinkers whose routines switch a child, animated objects
// with a Badge child, and plain objects in groups for the rest.
void BuildFrameScene(Platform::World& world, const FrameSceneSize& size);

// `count` still contact areas of 40 x 40 spread evenly at random over a square that grows with
// the count, so each area overlaps about the same number of others whatever the count.
void BuildContactScene(Platform::World& world, int count);

}  // namespace Bench
