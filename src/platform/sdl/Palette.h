#pragma once
// The game's colours, for what the backend draws itself (the scene's background, the advert
// overlay, the parental gate): the palette every picture of the game uses, so that what the
// backend adds looks like the rest.

#include "platform/core/Math.h"

namespace Platform::Palette {

constexpr Color kOutline{0.23f, 0.18f, 0.29f, 1};  // #3B2F4A
constexpr Color kWarm{1.0f, 0.957f, 0.878f, 1};    // #FFF4E0, background warm
constexpr Color kCool{0.867f, 0.953f, 1.0f, 1};    // #DDF3FF, background cool
constexpr Color kSky{0.31f, 0.70f, 1.0f, 1};       // #4FB3FF, buttons
constexpr Color kSunshine{1.0f, 0.79f, 0.24f, 1};  // #FFC93C, badges, highlights
constexpr Color kLeaf{0.36f, 0.76f, 0.36f, 1};     // #5CC25C, success
constexpr Color kCoral{1.0f, 0.42f, 0.42f, 1};     // #FF6B6B, warnings
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kNight{0.16f, 0.20f, 0.42f, 1};     // behind a full-screen advert
constexpr Color kShade{0.23f, 0.18f, 0.29f, 0.7f};  // the outline colour, see-through

}  // namespace Platform::Palette
