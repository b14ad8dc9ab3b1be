#pragma once
// A Quenby treatment stage (the stage tests' scene) with the tray shown, injuries on the
// patient's face and healing tools made from the tray's slots. The trace keeps the sounds,
// animation states and log lines in the order they happened.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Contacts.h"
#include "quenby/stage/StageScene.h"
#include "stage/HealingItem.h"
#include "stage/TraceEvents.h"

namespace Testing {

struct TestInjury {
    Platform::SceneObject* object = nullptr;
    Platform::Image* picture = nullptr;
    Platform::ParticleEffect* particles = nullptr;
    Platform::SceneObject* indicator = nullptr;
    Platform::ContactArea* area = nullptr;
};

struct ToolScene : StageScene {
    TraceEvents events;
    Platform::SceneObject* canvas = nullptr;
    Platform::SceneObject* face = nullptr;
    std::vector<TestInjury> wounds;

    // Injuries at these world positions; tools come from the tray's slots 0 to 2 (y -500).
    explicit ToolScene(std::vector<Platform::Vec2> injuryPlaces = {{-200, 200}, {200, 200}}) {
        using namespace Platform;
        t.world.SetTrace(&events.trace);
        audio->smallParticleSound = Clip("SmallParticle");
        audio->eyeDropsSound = Clip("EyeDrops");
        audio->iceMeltingSound = Clip("IceMelting");
        audio->cottonWoolSound = Clip("CottonWool");
        tray->SetActive(true);
        canvas = t.world.Find("Canvas");
        face = &t.Make("Face", canvas);
        for (size_t i = 0; i < injuryPlaces.size(); ++i) {
            TestInjury w;
            w.object = &t.Make("Injury" + std::to_string(i), face);
            w.object->SetLocalPosition({injuryPlaces[i].x, injuryPlaces[i].y, 0});
            w.area = &w.object->AddComponent<ContactArea>();
            w.area->size = {120, 120};
            SceneObject& picture = t.Make("Picture", w.object);
            w.picture = &picture.AddComponent<Image>();
            w.picture->takesPointerInput = false;
            AddController(picture, {"InjectionPlaceActive"});
            SceneObject& particles = t.Make("Particles", w.object);
            particles.SetActive(false);
            w.particles = &particles.AddComponent<ParticleEffect>();
            w.indicator = &t.Make("Indicator", w.object);
            w.indicator->SetActive(false);
            wounds.push_back(w);
        }
        t.Frames(1);
    }
    ~ToolScene() { t.world.SetTrace(nullptr); }

    // Makes tray slot `slot` a tool of type T treating the given injuries, with the parts every
    // tool of this suite may use: child 0 a picture with a panel group and a controller, a
    // "ParticleHolder", a contact area and a done mark.
    // `configure` sets the tool's fields before its set-up.
    template <class T>
    T& MakeTool(size_t slot, std::vector<size_t> treats,
                const std::function<void(T&)>& configure = {}) {
        using namespace Platform;
        SceneObject& o = tools[slot]->Object();
        SceneObject& picture = t.Make("Picture", &o);
        picture.AddComponent<PanelGroup>();
        AddController(picture, {"EyeDropsActive"});
        t.Make(std::string("ParticleHolder"), &o).AddComponent<ParticleEffect>();
        o.AddComponent<ContactArea>().size = {60, 60};
        SceneObject& mark = t.Make("DoneMark" + std::to_string(slot), doneMarks);
        mark.SetActive(false);
        AddController(mark, {"ItemDoneAnimation"});
        T& tool = o.AddComponent<T>();
        for (size_t i : treats)
            tool.injuriesToMaintain.push_back(wounds[i].object);
        tool.itemFinishedHealingMark = &mark;
        if (configure)
            configure(tool);
        t.Frames(1);
        return tool;
    }

    Common::MainStage::Item::Base::ItemDrag& DragOf(const Platform::Component& tool) const {
        return *tool.Object().GetComponent<Common::MainStage::Item::Base::ItemDrag>();
    }
    static Platform::AnimationController* Controller(Platform::SceneObject* o) {
        return o ? o->GetComponent<Platform::AnimationController>() : nullptr;
    }

    // --- placing tools by hand (the contact path without the pointer) ---
    void Place(const Platform::Component& tool, Platform::Vec2 world) {
        tool.Object().SetPosition({world.x, world.y, 0});
    }
    void PlaceOn(const Platform::Component& tool, size_t injury) {
        Platform::Vec3 p = wounds[injury].object->Position();
        Place(tool, {p.x, p.y});
    }
    void PlaceAway(const Platform::Component& tool) { Place(tool, {500, -200}); }

    // Two injuries side by side: a tool at x -150 touches both.
    static std::vector<Platform::Vec2> SideBySide() { return {{-200, 200}, {-90, 200}}; }
    // With SideBySide injuries both in the tool's list: the tool heals injury 0 for 0.3 s, then
    // lies over both for 0.2 s, so that both heal; then it leaves injury 0 (with 0.5 of its heal
    // done) for the middle of injury 1. The events before the leaving are taken.
    void LeaveOneOfTwo(const Platform::Component& tool) {
        PlaceOn(tool, 0);
        t.Seconds(0.3);
        Place(tool, {-150, 200});
        t.Seconds(0.2);
        Events();
        PlaceOn(tool, 1);
        t.Frames(3);
    }

    // --- the pointer, as a backend drives it ---
    Platform::Vec2 ScreenOf(Platform::Vec3 world) const {
        return t.world.GetCamera().WorldToScreen(world).XY();
    }
    void Press(const Platform::Component& tool) {
        t.world.GetInput().QueuePointerDown(ScreenOf(tool.Object().Position()));
        t.Frames(1);
    }
    void MovePointer(Platform::Vec2 screen, int frames = 1) {
        t.world.GetInput().QueuePointerMove(screen);
        t.Frames(frames);
    }
    // Carries the held tool onto the injury in small steps, then lets it settle there.
    void DragOnto(size_t injury, int steps = 20) {
        Platform::Vec2 from = t.world.GetInput().PointerPosition();
        Platform::Vec2 to = ScreenOf(wounds[injury].object->Position());
        for (int i = 1; i <= steps; ++i)
            MovePointer(from + (to - from) * (float(i) / steps));
        t.Frames(20);
    }
    void Release() {
        t.world.GetInput().QueuePointerUp(t.world.GetInput().PointerPosition());
        t.Frames(1);
    }

    // --- what happened, in order ---
    std::vector<std::string> Events(const std::vector<std::string>& prefixes = {}) {
        return events.Take(prefixes);
    }

    bool LoopPlaying() const {
        auto* effects = audio->Object().Child(1)->GetComponent<Platform::PlaybackChannel>();
        return effects->IsPlaying();
    }
    int Operations() const { return stage->OperationsInPhaseFinished(); }
};

}  // namespace Testing
