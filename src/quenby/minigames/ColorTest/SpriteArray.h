#pragma once
// The pictures of one answer category of a quiz (the colour test, the colour numbers): every
// picture a question of that category may show. A component on an object of its own, so that a
// QuestionData can list its categories by reference.

#include <memory>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Object.h"

namespace Quenby::Popups::MiniGames::ColorTest {

class SpriteArray : public Platform::Component {
    CLINIC_COMPONENT(SpriteArray)
public:
    std::vector<std::shared_ptr<const Platform::Picture>> sprites;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Quenby::Popups::MiniGames::ColorTest
