#pragma once
// A game's patient selection (both games): tapping a patient in the carousel chooses it. A free
// or unlocked patient plays "CharacterSelected" and, 1.2 s later, the scene's menu component
// closes the loading overlay and opens the game's stage with that patient. A locked one plays
// "CharacterLocked" and "WrongSound" and opens the offer to watch a video, whose watch button
// asks the advert service for one (the service opens the notice that no video is available when
// none is ready). Patients 0 and 1 are always free.
//
// A patient's animation controller and its lock picture ("LockImage") are on the patient's
// object for Tavrel and on its parent for Quenby. Which patients show a lock at first is scene
// data; before the first frame the locks of the game's unlocked patients are hidden.
//
// The selection is the scene's controller (PopupHost, PatientSelection): the advert service opens
// its notice through it, in its one popup slot, and hides a lock there after an unlock.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Instance.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Ui.h"
#include "stage/PatientSelection.h"
#include "stage/PopupSlot.h"
#include "state/Game.h"

namespace Quenby {

class PatientSelectManager : public Platform::Component,
                             public Platform::SingleInstance<PatientSelectManager>,
                             public Common::MainStage::PatientSelection {
    CLINIC_COMPONENT(PatientSelectManager)
public:
    using ObjectRef = Platform::Ref<Platform::SceneObject>;
    using PanelRef = Platform::Ref<Platform::PanelGroup>;

    // Instance (inherited): the selection of the active scene; none once it is gone.

    // The patients, in patient-number order (each one's button calls SelectPatient(number)).
    std::vector<ObjectRef> listOfCharacters;
    // The offer to watch a video for a locked patient.
    PanelRef watchVideoToUnlockCharacterPopup;
    // The notice that no video is available, opened by the advert service.
    PanelRef rewardVideoNotAvailablePopup;

private:
    static const int IsOpen;
    // The popup opened last and where it rested before (_currentlyOpenPopup,
    // _initialPopupPosition).
    Common::MainStage::PopupSlot _popups{"PatientSelectManager", IsOpen};

public:
    // The sound on/off button (optional).
    ObjectRef audioButton;
    // Decorations switched off when a patient is chosen.
    std::vector<ObjectRef> particles;

    static constexpr double StageDelaySeconds = 1.2;
    static constexpr std::string_view LockImageName = "LockImage";
    static constexpr std::string_view CanvasName = "Canvas";

    // A patient's button: chooses the patient (free: to the stage; locked: the video offer). A
    // number outside the list does nothing but warn.
    void SelectPatient(int patientIndex);
    // Opens `popup` in the slot ("PopupArrive").
    void OpenPopup(Platform::PanelGroup* popup) override;
    // Closes `popup`, or with none the popup opened last (nothing when none is open).
    void ClosePopup(Platform::PanelGroup* popup = nullptr) override;
    // The offer's watch button: closes the offer and asks for a video that unlocks a patient.
    void WatchAdToUnlockCharacter();
    void ToggleAudio();

    // Patients 0 and 1, and those in the selected game's unlock list.
    bool IsPatientFree(int patientIndex) const;
    // The patient's lock picture and animation controller for the selected game, or nullptr.
    Platform::SceneObject* LockImageOf(int patientIndex) const override;
    int PatientCount() const override { return static_cast<int>(listOfCharacters.size()); }
    Platform::AnimationController* AnimatorOf(int patientIndex) const;

    Platform::PanelGroup* CurrentlyOpenPopup() const override { return _popups.Current(); }
    Platform::PanelGroup* VideoNotAvailablePopup() const override {
        return rewardVideoNotAvailablePopup.Get();
    }

    void VisitFields(Platform::FieldVisitor& v) override;
    // "SelectPatient" (int), "OpenPopup" (object), "ClosePopup" (object or nothing),
    // "WatchAdToUnlockCharacter", "ToggleAudio".
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    // Makes the selection the scene's controller.
    void OnCreated() override;
    // Hides the locks of unlocked patients; attaches ToggleAudio to the audio button.
    void BeforeFirstFrame() override;

private:
    Common::Game SelectedGame() const;
    // The object that carries the patient's controller and lock: itself (Tavrel) or its parent.
    Platform::SceneObject* Holder(int patientIndex) const;
    Platform::Routine GoToStage();
};

}  // namespace Quenby
