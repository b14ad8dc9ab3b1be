/*
 * Finds the pictures of a category by its index and describes the list to a field visitor.
 */
#include "quenby/minigames/ColorTest/QuestionData.h"

namespace Quenby::Popups::MiniGames::ColorTest {

const SpriteArray* QuestionData::Category(int category) const {
    if (category < 0 || static_cast<size_t>(category) >= questions.size())
        return nullptr;
    // Can still be nullptr for a valid index whose reference is empty.
    return questions[static_cast<size_t>(category)].Get();
}

void QuestionData::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "questions", questions);
}

}  // namespace Quenby::Popups::MiniGames::ColorTest
