#pragma once
// The X-ray device. Touching its target (held or not) parks it on the patient's head: the device
// shows the X-ray ("RendgenActive") with "RendgenSound" for 2 s and then opens the bone-puzzle
// popup. When the puzzle hands it back (RendgenOperationsFinished), it glides home after 0.5 s;
// with every bone placed it is marked done 0.2 s later and counts its operation, otherwise it
// can be used again. Each frame its bones picture is put at a fixed offset from a reference
// point, wherever the device stands.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Animation.h"
#include "quenby/tools/ParkingItem.h"

namespace Quenby::MainStage::Item {

class Rendgen : public ParkingItem {
    CLINIC_COMPONENT(Rendgen)
public:
    // The bones picture that keeps its place relative to rendgenPos.
    Platform::Ref<Platform::SceneObject> bonesImage;
    // Offset (canvas units) of bonesImage from rendgenPos.
    Platform::Vec3 rendgenImgOffset{};
    Platform::Ref<Platform::SceneObject> rendgenPos;
    // The bone-puzzle popup (an object with a panel group).
    Platform::Ref<Platform::SceneObject> miniGamePopup;

private:
    // The device picture's controller (child 0): "RendgenActive", "RendgenActiveReverse".
    Platform::Ref<Platform::AnimationController> _animator;

public:
    static constexpr double XRaySeconds = 2;
    static constexpr double HandBackDelay = 0.5;
    static constexpr double DoneDelay = 0.2;

    // Takes the device picture's controller and switches the device's contact area on, then the
    // base set-up.
    void SetUp() override;
    // Switches the device's own contact area on.
    void SetStartPosition();
    // bonesImage to rendgenPos + rendgenImgOffset (world positions); after every update.
    void MoveRendgenImage();
    // The puzzle's hand-back, as a routine (the puzzle starts it on itself): home after 0.5 s,
    // and with every bone placed done 0.2 s later. The injury stays in the list either way.
    Platform::Routine RendgenOperationsFinished(bool allBonesArePlaced);

    void VisitFields(Platform::FieldVisitor& v) override;
    // Adds the device picture's controller, the popup's panel group and the bones picture.
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    bool ParksOnlyWhileHeld() const override { return false; }
    // The X-ray for 2 s, then the puzzle.
    Platform::Routine ParkedSteps() override;
    void AfterAllUpdates() override { MoveRendgenImage(); }
};

}  // namespace Quenby::MainStage::Item
