#pragma once
// What must hold on a stage at the end of every frame, whatever the player did: checked once a
// frame by the monkey and by the perturbed playthroughs, each finding turned into one line.
//   - in a scene with a popup host: the open popup is the topmost popup shown, and no popup
//     shows that the host does not know of;
//   - the topmost popup covers its stage: no control drawn below it takes a press;
//   - the topmost popup has a control of its own that a press reaches within kWayOutSeconds of
//     coming to the top (its continue or close may come with a delay), or closes itself (a
//     mini-game in it, or what ClosesItself says);
//   - no tool follows the pointer while no button is down;
//   - no injury stays in treatment longer than its routine: the hold-to-heal tools' heals, and
//     whatever a game adds with AddInTreatmentProbe.
// A popup is a panel group on an object whose animation controller has "IsOpen" set; it shows
// while "IsOpen" is true.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/ScriptPlayer.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "stage/HoldHealingItem.h"
#include "stage/ItemDrag.h"
#include "stage/MiniGame.h"
#include "stage/TreatmentStage.h"

namespace Testing {

class StageInvariants {
public:
    // An injury in treatment now: its path, and the longest its treatment may last (seconds).
    struct InTreatment {
        std::string injury;
        double limit;
    };
    // Lists the injuries in treatment in the world now (for a game's own "in treatment" list).
    using InTreatmentProbe = std::function<std::vector<InTreatment>(Platform::World&)>;

    // Frames a tool may go on following the pointer after every button is up.
    static constexpr int kFollowFrames = 2;
    // Added to a heal's own time before it counts as stuck (seconds).
    static constexpr double kHealMargin = 0.25;
    // The longest a topmost popup may go without a control a press reaches (seconds).
    static constexpr double kWayOutSeconds = 6;

    void AddInTreatmentProbe(InTreatmentProbe probe) { _probes.push_back(std::move(probe)); }
    // Popups that close by themselves without a control of their own (besides those that hold a
    // mini-game).
    void SetClosesItself(std::function<bool(const Platform::SceneObject& popup)> closes) {
        _closesItself = std::move(closes);
    }
    // The covering check is on by default.
    void SetCheckCovering(bool check) { _checkCovering = check; }

    // Call once a frame, after the frame. `dt` is its length (seconds).
    void Check(Platform::World& world, double dt) {
        _time += dt;
        CheckPopups(world);
        CheckFollowers(world);
        CheckTreatments(world);
    }

    const std::vector<std::string>& Failures() const { return _failures; }
    // Every finding so far, one a line, for a test's message.
    std::string Report() const {
        std::string out;
        for (const std::string& f : _failures)
            out += f + "\n";
        return out;
    }

    // The popups shown now, in drawing order (the topmost last).
    static std::vector<Platform::SceneObject*> ShownPopups(Platform::World& world) {
        static const int isOpen = Platform::AnimationController::NameToId("IsOpen");
        std::vector<Platform::SceneObject*> shown;
        world.ForEachObject([&](Platform::SceneObject& o) {
            if (!o.ActiveInHierarchy())
                return true;
            auto* animator = o.GetComponent<Platform::AnimationController>();
            if (animator && o.GetComponent<Platform::PanelGroup>() && animator->GetBool(isOpen))
                shown.push_back(&o);
            return true;
        });
        return shown;
    }

private:
    void Fail(const std::string& key, const std::string& why) {
        // One line per finding, however many frames it lasts.
        if (!_reported.insert({key, true}).second)
            return;
        if (_failures.size() < 40)
            _failures.push_back("t=" + std::to_string(_time) + " s: " + why);
    }

    static bool Under(const Platform::SceneObject* o, const Platform::SceneObject* root) {
        for (; o; o = o->Parent())
            if (o == root)
                return true;
        return false;
    }

    static bool OnScreen(Platform::World& world, Platform::Vec2 at) {
        const Platform::Screen& s = world.GetScreen();
        return at.x >= 0 && at.y >= 0 && at.x < static_cast<float>(s.width) &&
               at.y < static_cast<float>(s.height);
    }

    // The screen position of a control, when it is on screen.
    static std::optional<Platform::Vec2> ControlPosition(Platform::World& world,
                                                         Platform::SceneObject& o) {
        std::optional<Platform::Vec2> at =
            Platform::ScriptPlayer::ScreenPositionOf(world, o.Path());
        if (!at || !OnScreen(world, *at))
            return std::nullopt;
        return at;
    }

    // A control under `popup` that a press reaches: an active, interactable button the hit test
    // finds at its own place.
    static bool HasReachableControl(Platform::World& world, Platform::SceneObject& popup) {
        bool found = false;
        popup.ForEachInSubtree([&](Platform::SceneObject& o) {
            if (found || !o.ActiveInHierarchy())
                return;
            auto* button = o.GetComponent<Platform::Button>();
            if (!button || !button->Enabled() || !button->IsInteractable())
                return;
            std::optional<Platform::Vec2> at = ControlPosition(world, o);
            found = at && Under(world.Ui().HitTest(*at), &o);
        });
        return found;
    }

    bool ClosesItself(const Platform::SceneObject& popup) const {
        bool game = false;
        const_cast<Platform::SceneObject&>(popup).ForEachInSubtree([&](Platform::SceneObject& o) {
            game = game || !o.GetComponents<Common::MainStage::MiniGame>().empty();
        });
        return game || (_closesItself && _closesItself(popup));
    }

    void CheckPopups(Platform::World& world) {
        // Only a scene with a popup host (a stage, a patient selection) has popups to check.
        auto* host = Common::MainStage::PopupHost::Of(world);
        if (!host)
            return;
        std::vector<Platform::SceneObject*> shown = ShownPopups(world);
        Platform::PanelGroup* open = host ? host->CurrentlyOpenPopup() : nullptr;
        Platform::SceneObject* openObject = open ? &open->Object() : nullptr;
        Platform::SceneObject* top = shown.empty() ? nullptr : shown.back();
        if (openObject && openObject != top)
            Fail("open-not-top:" + openObject->Path(),
                 "the open popup " + openObject->Path() + " is not the topmost one shown (" +
                     (top ? top->Path() : std::string("none")) + ")");
        if (top && !openObject)
            Fail("untracked:" + top->Path(),
                 "the popup " + top->Path() + " shows but the stage has none open");
        if (!top)
            return;

        // The topmost popup needs a way out: a control of its own, or its own end.
        if (top != _wayOutPopup.Get() || ClosesItself(*top) || HasReachableControl(world, *top)) {
            _wayOutPopup = top;
            _wayOutSince = _time;
        } else if (_time - _wayOutSince > kWayOutSeconds) {
            Fail("no-way-out:" + top->Path(),
                 "the popup " + top->Path() + " has had no control a press reaches for " +
                     std::to_string(kWayOutSeconds) + " s and does not close itself");
        }

        // Nothing below it takes a press: a control outside it that the hit test finds at its
        // own place is drawn above the popup.
        if (!_checkCovering)
            return;
        world.ForEachObject([&](Platform::SceneObject& o) {
            if (!o.ActiveInHierarchy() || Under(&o, top))
                return true;
            auto* button = o.GetComponent<Platform::Button>();
            auto* drag = o.GetComponent<Common::MainStage::Item::Base::ItemDrag>();
            const bool control = (button && button->Enabled() && button->IsInteractable()) ||
                                 (drag && drag->Enabled());
            if (!control)
                return true;
            std::optional<Platform::Vec2> at = ControlPosition(world, o);
            if (at && Under(world.Ui().HitTest(*at), &o))
                Fail("uncovered:" + top->Path() + ":" + o.Path(),
                     "the control " + o.Path() + " takes a press while the popup " + top->Path() +
                         " shows");
            return true;
        });
    }

    void CheckFollowers(Platform::World& world) {
        const bool held = world.GetInput().PointerHeld();
        std::unordered_map<const Platform::SceneObject*, int> following;
        world.ForEachObject([&](Platform::SceneObject& o) {
            auto* drag = o.GetComponent<Common::MainStage::Item::Base::ItemDrag>();
            if (!drag || !drag->IsActiveAndEnabled() || !drag->isHoldingItem || held)
                return true;
            const int frames = _followFrames[&o] + 1;
            following[&o] = frames;
            if (frames > kFollowFrames)
                Fail("follows:" + o.Path(),
                     "the tool " + o.Path() + " follows the pointer while no button is down");
            return true;
        });
        _followFrames = std::move(following);
    }

    void CheckTreatments(Platform::World& world) {
        std::vector<InTreatment> now;
        world.ForEachObject([&](Platform::SceneObject& o) {
            if (!o.ActiveInHierarchy())
                return true;
            for (auto* tool : o.GetComponents<Common::MainStage::Item::Base::HoldHealingItem>())
                for (Platform::SceneObject* injury : tool->HealingInjuries())
                    now.push_back({o.Path() + " on " + injury->Path(),
                                   std::max(0.0f, tool->healingTime) + kHealMargin});
            return true;
        });
        for (const InTreatmentProbe& probe : _probes) {
            std::vector<InTreatment> more = probe(world);
            now.insert(now.end(), more.begin(), more.end());
        }
        std::map<std::string, double> since;
        for (const InTreatment& t : now) {
            auto it = _treatedSince.find(t.injury);
            const double from = it == _treatedSince.end() ? _time : it->second;
            since[t.injury] = from;
            if (_time - from > t.limit)
                Fail("treated:" + t.injury, "the injury " + t.injury + " is in treatment for " +
                                                std::to_string(_time - from) + " s, its routine " +
                                                "takes " + std::to_string(t.limit) + " s");
        }
        _treatedSince = std::move(since);
    }

    double _time = 0;
    bool _checkCovering = true;
    Platform::Ref<Platform::SceneObject> _wayOutPopup;  // the topmost popup, and since when
    double _wayOutSince = 0;                            // it has lacked a way out
    std::vector<InTreatmentProbe> _probes;
    std::function<bool(const Platform::SceneObject&)> _closesItself;
    std::vector<std::string> _failures;
    std::map<std::string, bool> _reported;
    std::unordered_map<const Platform::SceneObject*, int> _followFrames;
    std::map<std::string, double> _treatedSince;
};

}  // namespace Testing
