#pragma once
// The pictures a quiz draws its questions from: entry k holds the pictures of answer category k
// (the answer button at child index k). Shared by the colour test and the colour numbers.

#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "quenby/minigames/ColorTest/SpriteArray.h"

namespace Quenby::Popups::MiniGames::ColorTest {

class QuestionData : public Platform::Component {
    CLINIC_COMPONENT(QuestionData)
public:
    std::vector<Platform::Ref<SpriteArray>> questions;

    // The pictures of category `category`, or nullptr when there is no such entry.
    const SpriteArray* Category(int category) const;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Quenby::Popups::MiniGames::ColorTest
