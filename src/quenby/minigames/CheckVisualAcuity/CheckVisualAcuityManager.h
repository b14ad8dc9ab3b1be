#pragma once
// The sight test, opened by the eye-chart tester: a board, a row of glasses and the eyes on which
// a glass is tried. The child drags a glass onto the eyes; all glasses freeze, the board shows
// the picture for that glass (sharper the nearer it is to the right one), and the glass is judged
// once its "ItemOnTarget" animation has played. A wrong glass is marked ("Wrong item",
// "MiniGameWrong", the popup's "WrongItem" state); a right one counts, and 2 s later another
// right glass is drawn at random. When enough have been found the popup celebrates, tells the
// tester 3 s later and closes. Once complete, the glasses stay frozen.
//
// Layout: the manager sits on the popup; the popup's child 0 has a controller with the integer
// "Counter" (right glasses found) and a layer 1 with "WrongItem"; the glasses are the children
// of `eyeGlassesHolder` (a glass's index is its child index), each with an ItemDrag and an
// EyeGlass. `boardSprites` needs an entry more than there are glasses.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Asset.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/MiniGame.h"

namespace Quenby::Popups::MiniGames::CheckVisualAcuity {

class EyeGlass;

class CheckVisualAcuityManager : public Common::MainStage::MiniGame {
    CLINIC_COMPONENT(CheckVisualAcuityManager)
public:
    // The eye-chart tester (a VisualAcuityTester) told at the end.
    Platform::Ref<Platform::SceneObject> visualAcuityTesterItem;
    // Parent of the glasses.
    Platform::Ref<Platform::SceneObject> eyeGlassesHolder;
    int eyeglassesNeededToBeFound = 2;
    int eyeglassesFounded = 0;
    Platform::Ref<Platform::Image> boardImage;
    // Entry d: the board while a glass d places away from the right one sits on the eyes (0: the
    // right glass); entry i + 1: the board when glass i has become the right one.
    std::vector<std::shared_ptr<const Platform::Picture>> boardSprites;

private:
    Platform::Ref<Platform::AnimationController> _mainAnimator;
    int _correctItemIndex = 0;

public:
    static const int Counter;
    // From the right glass to the next one drawn; from the last one to the tester being told.
    static constexpr double NewCorrectItemDelay = 2;
    static constexpr double CelebrationSeconds = 3;
    // From the judgement until the glasses glide home.
    static constexpr double GlassesBackDelay = 1;

    // Shows the board for glass `itemIndex`.
    void SetBoardImage(int itemIndex);
    void EyeglassFounded();
    void WrongItem();
    // Draws the next right glass (the same one may come again) and shows its board.
    void SetNewCorrectItemIndex();
    int GetCorrectItemIndex() const { return _correctItemIndex; }
    // After `delay` seconds every glass is draggable again and glides home; nothing once the
    // test is complete. Start it as a routine of the glass that was judged.
    Platform::Routine EnableEyeGlassesMovements(double delay);
    // Every glass stops where it is and cannot be picked up.
    void DisableEyeGlassesMovements();
    // The celebration, the tester told 3 s later, the popup closed.
    Platform::Routine MiniGameCompleted();

    // Enough right glasses have been found.
    bool IsComplete() const { return eyeglassesFounded >= eyeglassesNeededToBeFound; }
    int GlassCount() const;
    // The glass at child `index` of the holder, or nullptr.
    EyeGlass* Glass(int index) const;

    void VisitFields(Platform::FieldVisitor& v) override;
    // "SetBoardImage" (int), "EyeglassFounded", "WrongItem", "SetNewCorrectItemIndex",
    // "DisableEyeGlassesMovements".
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // Reports the layout once.
    void OnCreated() override;

private:
    void ShowBoard(int entry);
    std::string Where() const;
    template <class F>
    void ForEachGlassDrag(F f) const;
};

}  // namespace Quenby::Popups::MiniGames::CheckVisualAcuity
