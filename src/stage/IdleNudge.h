#pragma once
// A nudge for a child who has stopped: after `idleSeconds` on a treatment stage with no pointer
// input and no routine running, a pointing hand glides once from the next useful tool to where
// that tool goes, and again after each further `idleSeconds` of stillness; any pointer input
// hides it at once. The next useful tool is the first tool of the tray (in tray order) that is
// in play now (showing, draggable: the current phase's or page's tools) and has an injury in its
// own list that shows, so a tool whose injuries still wait for another tool is passed over until
// that tool has done its part. When no tool in play has such work but a tool of a page not
// shown has work left, the hand glides from the tray to the control that shows that page
// (`previousPage` for an earlier page in tray order, `nextPage` for a later one), if it shows.

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace Common::MainStage::Item::Base {
class HealingItem;
}

namespace Common::MainStage {

class IdleNudge : public Platform::Component {
    CLINIC_COMPONENT(IdleNudge)
public:
    // The tray: its tools, in hierarchy order, are the candidates.
    Platform::Ref<Platform::SceneObject> tray;
    // The pointing hand that glides (a child of this object, kept inactive while hidden); its
    // picture's fingertip is at its origin.
    Platform::Ref<Platform::SceneObject> hand;
    // The controls that show the page before and the page after the shown one (optional).
    Platform::Ref<Platform::SceneObject> previousPage;
    Platform::Ref<Platform::SceneObject> nextPage;
    // While one of these is present and showing, the stage is not playable yet (an opening).
    std::vector<Platform::Ref<Platform::SceneObject>> blockers;
    // Stillness before a nudge, seconds.
    float idleSeconds = 8;
    // The glide from the tool to its injury, and the pause on the injury before the hand goes.
    float glideSeconds = 1.4f;
    float restSeconds = 0.6f;

    // The tool the nudge points from now and the injury it points to, or nullptrs.
    struct Target {
        Item::Base::HealingItem* tool = nullptr;
        Platform::SceneObject* injury = nullptr;
    };
    Target NextUseful() const;
    // The page control that leads to the first tool (in tray order) not in play that has work
    // left, when that control shows; otherwise nullptr.
    Platform::SceneObject* PageWithWork() const;
    // The hand is showing.
    bool IsShowing() const;
    // Nothing stops the clock of stillness: no routine of the scene's objects running, no popup
    // open, no blocker showing, no tool held.
    bool IsPlayable() const;

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void BeforeFirstFrame() override;
    void EachFrame() override;
    void OnDisabled() override;

private:
    void Hide();
    // Starts the glide between two world positions.
    void Show(Platform::Vec3 from, Platform::Vec3 to);

    double _stillSince = 0;
    bool _gliding = false;
    double _glideStart = 0;
    Platform::Vec3 _from{}, _to{};
    Platform::Vec2 _lastPointer{};
};

}  // namespace Common::MainStage
