#pragma once

#include <cstdint>

namespace Common {

// Which clinic game is played. Pellan is declared for a later game and never selected; code that
// switches on the game does nothing for it.
enum class Game : std::int32_t {
    Quenby = 0,
    Tavrel = 1,
    Pellan = 2,
};

}  // namespace Common
