#pragma once

#include <cstdint>

namespace Enums {

// What a rewarded video unlocks once it has been watched to the end.
enum class RewardType : std::int32_t {
    CharacterUnlock = 0,
    Plaster = 1,
};

}  // namespace Enums
