#pragma once
// A monkey for the whole program, run in-process through the application's frame hook: seeded
// random taps, drags, rubs, key presses, pauses and waits, aimed mostly at what is on screen and
// takes the pointer, with watchers that turn a stuck or broken game into a failure:
//   - an error logged;
//   - the interface lock (every tool of a treatment stage disabled at once) held for more than
//     10 s while no popup is open;
//   - an input-blocking overlay (one object that takes every pointer press on the screen, not
//     the open popup) held for more than 10 s;
//   - a popup still visible on screen 3 s after it closed;
//   - any of the stage invariants of StageInvariants.h, every frame.
// Crashes and sanitizer reports end the test process itself.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "StageInvariants.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/ScriptPlayer.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "stage/ItemDrag.h"
#include "stage/TreatmentStage.h"

namespace Testing {

class Monkey {
public:
    static constexpr double kHeldLimit = 10;      // seconds a lock or an overlay may last
    static constexpr double kPopupGoneAfter = 3;  // seconds for a closed popup to leave

    explicit Monkey(uint64_t seed) : _random(seed) {}

    // The application's frame hook.
    bool Frame(Platform::World& world, double dt) {
        _time += dt;
        if (_gesture.empty())
            Plan(world);
        while (!_gesture.empty() && _gesture.front().at <= _time) {
            Step(world, _gesture.front());
            _gesture.pop_front();
        }
        Watch(world, dt);
        return true;
    }

    // The monkey's own findings, then the invariants'.
    std::vector<std::string> Failures() const {
        std::vector<std::string> all = _failures;
        all.insert(all.end(), _invariants.Failures().begin(), _invariants.Failures().end());
        return all;
    }
    // The invariants checked every frame (a game adds its probes here).
    StageInvariants& Invariants() { return _invariants; }
    const std::set<std::string>& PopupsOpened() const { return _popupsOpened; }
    const std::set<std::string>& ScenesSeen() const { return _scenesSeen; }
    int Gestures() const { return _gestures; }
    // Called with every log line while the monkey plays.
    void OnLog(Platform::LogLevel level, std::string_view text) {
        if (level == Platform::LogLevel::Error)
            Fail("error logged: " + std::string(text));
    }

private:
    enum class Op { Down, Move, Up, Key, Pause, Resume };
    struct Event {
        double at;
        Op op;
        Platform::Vec2 position{};
        std::string key;
    };

    void Fail(const std::string& why) {
        if (_failures.size() < 20)
            _failures.push_back("t=" + std::to_string(_time) + " s: " + why);
    }

    double Uniform(double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(_random);
    }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }

    // A point on screen: mostly the centre of something that takes the pointer, sometimes anywhere.
    Platform::Vec2 Target(Platform::World& world, bool preferTools = false) {
        const Platform::Screen& screen = world.GetScreen();
        std::vector<Platform::Vec2> tools, others;
        world.ForEachObject([&](Platform::SceneObject& o) {
            if (!o.ActiveInHierarchy())
                return true;
            auto* image = o.GetComponent<Platform::Image>();
            bool pointer = o.GetComponent<Platform::Button>() ||
                           (image && image->takesPointerInput && image->color.a > 0.05f);
            auto* drag = o.GetComponent<Common::MainStage::Item::Base::ItemDrag>();
            if (!pointer && !drag)
                return true;
            std::optional<Platform::Vec2> at =
                Platform::ScriptPlayer::ScreenPositionOf(world, o.Path());
            if (!at || at->x < 0 || at->y < 0 || at->x >= static_cast<float>(screen.width) ||
                at->y >= static_cast<float>(screen.height))
                return true;
            (drag && drag->Enabled() ? tools : others).push_back(*at);
            return true;
        });
        if (preferTools && !tools.empty() && Below(4) != 0)
            return tools[static_cast<size_t>(Below(static_cast<int>(tools.size())))];
        others.insert(others.end(), tools.begin(), tools.end());
        if (!others.empty() && Below(5) != 0)
            return others[static_cast<size_t>(Below(static_cast<int>(others.size())))];
        return {static_cast<float>(Uniform(0, screen.width - 1)),
                static_cast<float>(Uniform(0, screen.height - 1))};
    }

    // The next gesture, after a short pause.
    void Plan(Platform::World& world) {
        ++_gestures;
        double t = _time + Uniform(0.05, 0.8);
        auto glide = [&](Platform::Vec2 from, Platform::Vec2 to, double seconds) {
            int steps = std::max(2, static_cast<int>(seconds * 30));
            for (int i = 1; i <= steps; ++i) {
                float f = static_cast<float>(i) / static_cast<float>(steps);
                _gesture.push_back({t + seconds * f,
                                    Op::Move,
                                    {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}});
            }
            t += seconds;
        };
        int kind = Below(20);
        if (kind < 10) {  // tap
            Platform::Vec2 at = Target(world);
            _gesture.push_back({t, Op::Down, at});
            _gesture.push_back({t + Uniform(0.02, 0.2), Op::Up, at});
        } else if (kind < 14) {  // drag, mostly a tool onto something
            Platform::Vec2 from = Target(world, true), to = Target(world);
            _gesture.push_back({t, Op::Down, from});
            glide(from, to, Uniform(0.2, 1.5));
            t += Uniform(0, 1.5);  // hold
            _gesture.push_back({t, Op::Up, to});
        } else if (kind < 17) {  // rub: onto a target, then right and up and back over it
            Platform::Vec2 from = Target(world, true), on = Target(world);
            _gesture.push_back({t, Op::Down, from});
            glide(from, on, Uniform(0.2, 0.8));
            double until = t + Uniform(0.5, 4);
            while (t < until) {
                glide(on, {on.x + 40, on.y + 40}, 0.15);
                glide({on.x + 40, on.y + 40}, on, 0.15);
            }
            _gesture.push_back({t, Op::Up, on});
        } else if (kind < 18) {  // a key
            static const char* const keys[] = {"escape", "space", "return", "n", "a", "back"};
            _gesture.push_back({t, Op::Key, {}, keys[Below(6)]});
        } else if (kind < 19) {  // the app goes to the background for a moment
            _gesture.push_back({t, Op::Pause});
            _gesture.push_back({t + Uniform(0.1, 3), Op::Resume});
        } else {  // the child looks away
            _gesture.push_back({t + Uniform(1, 6), Op::Move, Target(world)});
        }
    }

    void Step(Platform::World& world, const Event& e) {
        Platform::Input& input = world.GetInput();
        switch (e.op) {
            case Op::Down:
                input.QueuePointerDown(e.position);
                break;
            case Op::Move:
                input.QueuePointerMove(e.position);
                break;
            case Op::Up:
                input.QueuePointerUp(e.position);
                break;
            case Op::Key:
                input.QueueKey(e.key);
                break;
            case Op::Pause:
                input.QueuePause();
                break;
            case Op::Resume:
                input.QueueResume();
                break;
        }
    }

    static float EffectiveAlpha(const Platform::SceneObject& o) {
        float alpha = 1;
        for (const Platform::SceneObject* p = &o; p; p = p->Parent())
            if (auto* group = p->GetComponent<Platform::PanelGroup>(); group && group->Enabled())
                alpha *= group->alpha;
        return alpha;
    }
    static bool Under(const Platform::SceneObject* o, const Platform::SceneObject* root) {
        for (; o; o = o->Parent())
            if (o == root)
                return true;
        return false;
    }

    void Watch(Platform::World& world, double dt) {
        _invariants.Check(world, dt);
        _scenesSeen.insert(world.ActiveScene().Path());
        auto* host = Common::MainStage::PopupHost::Of(world);
        Platform::PanelGroup* open = host ? host->CurrentlyOpenPopup() : nullptr;
        Platform::SceneObject* openObject = open ? &open->Object() : nullptr;

        // Popups: remember when one closes, then check that it has left.
        if (openObject != _lastOpen.Get()) {
            if (auto* closed = _lastOpen.Get())
                _closing.push_back({Platform::Ref<Platform::SceneObject>(closed), _time});
            if (openObject)
                _popupsOpened.insert(openObject->Path());
            _lastOpen = openObject ? Platform::Ref<Platform::SceneObject>(openObject)
                                   : Platform::Ref<Platform::SceneObject>();
        }
        const std::vector<Platform::SceneObject*> shown = StageInvariants::ShownPopups(world);
        for (auto it = _closing.begin(); it != _closing.end();) {
            Platform::SceneObject* popup = it->popup.Get();
            if (!popup || popup == openObject) {
                it = _closing.erase(it);
                continue;
            }
            // Still open under another one (the picker under its offer): its leaving starts
            // when it closes.
            if (std::find(shown.begin(), shown.end(), popup) != shown.end()) {
                it->at = _time;
                ++it;
                continue;
            }
            if (_time - it->at < kPopupGoneAfter) {
                ++it;
                continue;
            }
            const Platform::Screen& screen = world.GetScreen();
            std::optional<Platform::Vec2> at =
                Platform::ScriptPlayer::ScreenPositionOf(world, popup->Path());
            bool onScreen = at && at->x >= 0 && at->y >= 0 &&
                            at->x < static_cast<float>(screen.width) &&
                            at->y < static_cast<float>(screen.height);
            if (popup->ActiveInHierarchy() && onScreen && EffectiveAlpha(*popup) > 0.05f)
                Fail("the popup " + popup->Path() + " is still on screen " +
                     std::to_string(kPopupGoneAfter) + " s after it closed");
            it = _closing.erase(it);
        }

        // The interface lock: the stage disables every tool at once (a done tool disables only
        // itself, and comes back with the rest when the lock ends); held while none is enabled.
        // Tools on the tray's hidden pages count too: the lock takes them all, a page turn none.
        // Only a stage locks; another scene resets the watch.
        int enabled = 0;
        auto* stage = Common::MainStage::TreatmentStage::Of(world);
        if (!stage) {
            _locked = false;
            _enabledTools = 0;
        } else {
            world.ForEachObject([&](Platform::SceneObject& o) {
                if (auto* drag = o.GetComponent<Common::MainStage::Item::Base::ItemDrag>())
                    enabled += drag->Enabled() ? 1 : 0;
                return true;
            });
        }
        if (enabled == 0 && _enabledTools >= 2)
            _locked = true;
        if (enabled > 0)
            _locked = false;
        _enabledTools = enabled;
        const bool locked = _locked && !open;
        _lockHeld = locked ? _lockHeld + dt : 0;
        if (_lockHeld > kHeldLimit && !_lockReported) {
            _lockReported = true;
            Fail("the interface lock is held for more than " + std::to_string(kHeldLimit) +
                 " s (phase " + std::to_string(stage ? stage->CurrentPhase() : -1) + ")");
        }
        if (!locked)
            _lockReported = false;

        // An overlay: one object takes the pointer everywhere on screen, and it is not the popup.
        _sinceSample += dt;
        if (_sinceSample >= 0.5) {
            _sinceSample = 0;
            const Platform::Screen& s = world.GetScreen();
            const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
            Platform::SceneObject* first = world.Ui().HitTest({w / 2, h / 2});
            bool covering = first && !Under(first, openObject) && EffectiveAlpha(*first) > 0.05f;
            for (Platform::Vec2 p : {Platform::Vec2{3, 3}, {w - 3, 3}, {3, h - 3}, {w - 3, h - 3}})
                covering = covering && world.Ui().HitTest(p) == first;
            if (covering && first == _overlay.Get()) {
                if (_time - _overlaySince > kHeldLimit && !_overlayReported) {
                    _overlayReported = true;
                    Fail("the overlay " + first->Path() + " takes every press for more than " +
                         std::to_string(kHeldLimit) + " s");
                }
            } else {
                _overlay = covering ? Platform::Ref<Platform::SceneObject>(first)
                                    : Platform::Ref<Platform::SceneObject>();
                _overlaySince = _time;
                _overlayReported = false;
            }
        }
    }

    struct Closing {
        Platform::Ref<Platform::SceneObject> popup;
        double at;
    };

    std::mt19937_64 _random;
    StageInvariants _invariants;
    double _time = 0;
    int _gestures = 0;
    std::deque<Event> _gesture;
    std::vector<std::string> _failures;
    std::set<std::string> _popupsOpened, _scenesSeen;
    Platform::Ref<Platform::SceneObject> _lastOpen;
    std::vector<Closing> _closing;
    double _lockHeld = 0;
    int _enabledTools = 0;
    bool _locked = false;
    bool _lockReported = false;
    Platform::Ref<Platform::SceneObject> _overlay;
    double _overlaySince = 0, _sinceSample = 0;
    bool _overlayReported = false;
};

}  // namespace Testing
