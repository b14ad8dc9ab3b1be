/*
 * Describes the category's picture list to a field visitor as "sprites".
 */
#include "quenby/minigames/ColorTest/SpriteArray.h"

namespace Quenby::Popups::MiniGames::ColorTest {

void SpriteArray::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "sprites", sprites);
}

}  // namespace Quenby::Popups::MiniGames::ColorTest
