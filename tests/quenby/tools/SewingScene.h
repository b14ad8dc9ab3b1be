/*
 * Builds a stage in its constructor where a wound can be sewn and then covered, and gives tests
 * short moves to drive it. The constructor prepares the wound's pictures and the popups, then
 * makes and links the two tools; the popup components come last because they point at objects made
 * before them. A test then calls OpenSewing first, and after it Stitch for a whole thread or Pass
 * and LiftFinger for single steps. These helpers move objects and run frames, so contacts come
 * from the physics step and not from calls into the game.
 */
#pragma once
// A Quenby stage with a cut on the patient (its holder with the open, sewn and plaster
// pictures), the needle (tray slot 0) and the plaster (slot 1), the sewing popup with three
// threads, and the plaster picker with two plasters (the second locked) and its video offer.

#include <string>
#include <vector>

#include "quenby/tools/Needle.h"
#include "quenby/tools/NeedleMiniGame.h"
#include "quenby/tools/Plaster.h"
#include "quenby/tools/PlasterDialogManager.h"
#include "quenby/tools/PlasterPopupItem.h"
#include "stage/ToolScene.h"

namespace Testing {

struct SewingScene : ToolScene {
    using Needle = Quenby::MainStage::Item::Needle::Needle;
    using NeedleMiniGame = Quenby::MainStage::Item::Needle::NeedleMiniGame;
    using Plaster = Quenby::MainStage::Item::Plaster;
    using Picker = Quenby::Popups::PlasterDialog::PlasterDialogManager;

    // These pointers own nothing. The constructor fills them, and they hold only as long as the
    // world keeps the objects.
    Platform::SceneObject* cut = nullptr;
    Platform::SceneObject* holder = nullptr;
    Platform::SceneObject* sewing = nullptr;
    NeedleMiniGame* game = nullptr;
    // In order of creation, so an index here is also the number in the thread's name.
    std::vector<Platform::SceneObject*> threads;
    Platform::AnimationController* wound = nullptr;
    Platform::Button* closeButton = nullptr;
    Platform::SceneObject* pickerPopup = nullptr;
    Picker* picker = nullptr;
    std::vector<Platform::SceneObject*> plasters;
    Platform::SceneObject* offer = nullptr;
    Needle* needle = nullptr;
    Plaster* plaster = nullptr;

    // `unlocked`: the stored unlock list of plasters.
    explicit SewingScene(std::vector<int> unlocked = {}) : ToolScene({{-200, 200}, {200, 200}}) {
        using namespace Platform;
        audio->woundSewedSound = Clip("WoundSewed");
        audio->bigParticleSound = Clip("BigParticle");
        state->SetSelectedGameToPlay(Common::Game::Quenby);  // the game's own unlock lists
        *state->unlockedPlasterIndexes = unlocked;
        cut = wounds[0].object;
        holder = wounds[0].picture ? &wounds[0].picture->Object() : nullptr;
        holder->GetComponent<AnimationController>()->controller = MakeController({"CutActive"});
        t.Make("Open", holder).AddComponent<Image>();
        SceneObject& sewn = t.Make("Sewn", holder);
        sewn.AddComponent<Image>();
        // The sewn picture starts hidden while the open one shows, which is the state before
        // sewing.
        sewn.SetActive(false);
        t.Make("PlasterPicture", holder).AddComponent<Image>();
        t.Make("ParticleHolder", cut).AddComponent<ParticleEffect>().duration = 0.3f;

        SceneObject& canvas = *t.world.Find("Canvas");
        sewing = &Popup(canvas, "Sewing", {0, -3000});
        SceneObject& woundObject = t.Make("Wound", sewing);
        // The states run from no stitch to three, so there is one more state than there are
        // threads.
        wound =
            &AddController(woundObject, {"EmptyWound", "FirstStich", "SecondStich", "ThirdStich"});
        // The threads stand at x -200, 0 and 200. The order of each thread's children matters:
        // guide 0, stitch 1, input 2, output 3. Pass picks its point by that index.
        for (int i = 0; i < 3; ++i) {
            SceneObject& thread = t.Make("Thread" + std::to_string(i), sewing);
            thread.SetLocalPosition({-200.0f + 200 * i, 0, 0});
            AddController(thread, {"EmptyThread", "Stiched"});
            t.Make("Guide", &thread);
            t.Make("Stitch", &thread);
            for (const char* name : {"NeedleInput", "NeedleOutput"}) {
                SceneObject& point = t.Make(name, &thread);
                point.SetLocalPosition({0, name[6] == 'I' ? 100.0f : -100.0f, 0});
                point.AddComponent<ContactArea>().size = {40, 40};
            }
            threads.push_back(&thread);
        }
        SceneObject& close = t.Make("Close", sewing);
        closeButton = &close.AddComponent<Button>();
        SceneObject& needleObject = t.Make("PopupNeedle", sewing);
        needleObject.SetLocalPosition({400, -300, 0});
        needleObject.AddComponent<ContactArea>().size = {20, 20};

        pickerPopup = &Popup(canvas, "Picker", {-3000, 0});
        t.Make("Frame", pickerPopup);
        t.Make("CloseButton", pickerPopup);
        SceneObject& content = t.Make("Content", pickerPopup);
        t.Make("Title", &content);
        SceneObject& row = t.Make("Plasters", &content);
        for (int i = 0; i < 2; ++i) {
            SceneObject& p = t.Make("Plaster" + std::to_string(i), &row);
            p.AddComponent<Image>();
            p.AddComponent<Button>();
            p.AddComponent<Quenby::Popups::PlasterPopupItem>();
            auto& picture = t.Make("Image", &p).AddComponent<Image>();
            picture.picture = std::make_shared<Picture>();
            t.Make("LockImage", &p).SetActive(i == 1);
            plasters.push_back(&p);
        }
        offer = &Popup(canvas, "Offer", {3000, 0});

        // No Plaster has been made at this point, so the needle is handed the object in slot 1 and
        // not the component.
        needle = &MakeTool<Needle>(0, {0}, [&](Needle& n) {
            n.miniGamePopup = Group(sewing);
            n.plasterItem = &tools[1]->Object();
        });
        plaster = &MakeTool<Plaster>(1, {}, [&](Plaster& p) {
            p.plasterSelectPopupDialog = Group(pickerPopup);
            p.needleItem = &needle->Object();
        });
        needle->SetUp();  // the two tools know each other once both exist
        game = &needleObject.AddComponent<NeedleMiniGame>();
        for (SceneObject* thread : threads)
            game->threadsToSew.push_back(thread);
        game->woundAnimator = wound;
        game->needleItem = &needle->Object();
        game->closeButton = closeButton;
        picker = &pickerPopup->AddComponent<Picker>();
        picker->plasterItem = &plaster->Object();
        picker->watchAdForPlasterDialog = Group(offer);
        // Frames run only after the links are set, so the new popup components never see a
        // half-linked scene in a frame.
        t.Frames(2);
    }

    // The popup needle passes a point of thread `thread` (input or output); the contact begins
    // at the next physics step.
    void Pass(int thread, bool input) {
        Platform::Vec3 p = threads[thread]->Child(input ? 2 : 3)->Position();
        game->Object().SetPosition(p);
        t.Frames(2);
        // At scale 1 the half widths of point and needle add up to 20 + 10 = 30, so 60 sideways
        // ends the contact, and the next thread is still 200 away from this one.
        game->Object().SetPosition({p.x + 60, p.y, p.z});  // off the point again
        t.Frames(2);
    }
    // Hands the release straight to the game with an empty event; no pointer input is queued.
    void LiftFinger() { game->OnPointerReleased({}); }
    // Input comes before output, and the finger lifts only after both. For any other order, call
    // Pass and LiftFinger directly.
    void Stitch(int thread) {
        Pass(thread, true);
        Pass(thread, false);
        LiftFinger();
    }
    // The needle tool touches the cut: the sewing popup opens.
    void OpenSewing() {
        PlaceOn(*needle, 0);
        t.Frames(3);
        // Taking the tool off again ends its contact, so a later touch counts as a new one.
        PlaceAway(*needle);
        t.Frames(3);
    }
    Platform::AnimationController* ThreadAnimator(int i) const {
        return threads[i]->GetComponent<Platform::AnimationController>();
    }
};

}  // namespace Testing
