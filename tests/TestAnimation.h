#pragma once
// Animation controllers made in code for the tests: a Base layer whose default state "Idle" and
// every named state play a clip of their own.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Object.h"

namespace Testing {

// "Idle" plays `idleLength` s, every named state `stateLength` s.
inline std::shared_ptr<const Platform::AnimationControllerAsset> ControllerAsset(
    const std::vector<std::string>& states, std::vector<Platform::AnimParameter> parameters,
    float idleLength, float stateLength) {
    auto asset = std::make_shared<Platform::AnimationControllerAsset>();
    asset->parameters = std::move(parameters);
    Platform::AnimLayer layer;
    layer.name = "Base Layer";
    layer.defaultState = "Idle";
    layer.states.push_back({"Idle", "Idle", 1});
    asset->clips.push_back({"Idle", idleLength, false, {}});
    for (const std::string& s : states) {
        layer.states.push_back({s, s, 1});
        asset->clips.push_back({s, stateLength, false, {}});
    }
    asset->layers.push_back(std::move(layer));
    return asset;
}

// A controller on `o` with "Idle" (0.5 s) and the named states (1 s each), and the boolean
// "IsOpen" when asked.
inline Platform::AnimationController& Animated(Platform::SceneObject& o,
                                               const std::vector<std::string>& states,
                                               bool withIsOpen = false) {
    std::vector<Platform::AnimParameter> parameters;
    if (withIsOpen)
        parameters.push_back({"IsOpen", Platform::AnimParameterType::Bool, 0});
    auto& c = o.AddComponent<Platform::AnimationController>();
    c.controller = ControllerAsset(states, std::move(parameters), 0.5f, 1);
    return c;
}

}  // namespace Testing
