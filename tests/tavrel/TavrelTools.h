#pragma once
// The Tavrel stage scene with injuries on the hand in the layouts the Tavrel tools expect and
// tools made in the tray, moved by the pointer as a backend drives it.

#include <functional>
#include <string>
#include <vector>

#include "TavrelScene.h"
#include "platform/core/Log.h"
#include "stage/ItemDrag.h"

namespace Testing {

struct TavrelInjury {
    Platform::SceneObject* object = nullptr;
    Platform::Image* picture = nullptr;  // the picture that fades
    Platform::Image* plaster = nullptr;  // a cut's plaster picture
    Platform::ParticleEffect* particles = nullptr;
};

struct TavrelTools : TavrelScene {
    Platform::SceneObject* hand = nullptr;
    Platform::SceneObject* page = nullptr;

    TavrelTools() {
        hand = &stage->handAnimator->Object();
        page = tray->Child(0);
        audio->cremeSound = Clip("CremeSound");
        audio->spraySound = Clip("SpraySound");
        audio->raspSound = Clip("RaspSound");
        audio->laserSound = Clip("LaserSound");
        audio->cottonWoolSound = Clip("CottonWool");
        audio->bandageSound = Clip("BandageSound");
        audio->tweezersSound = Clip("TweezersSound");
        audio->bigParticleSound = Clip("BigParticle");
        audio->badgeEarnedSound = Clip("BadgeEarned");
    }

    // A cut or a bite: child 0 its pictures (a controller; child 0 the picture, a cut's child 1
    // its plaster), child 1 its particles "ParticleHolder". A thorn has the same layout.
    TavrelInjury Layered(const std::string& name, Platform::Vec2 at,
                         const std::vector<std::string>& states) {
        using namespace Platform;
        TavrelInjury i;
        i.object = &t.Make(name, hand);
        i.object->SetLocalPosition({at.x, at.y, 0});
        i.object->AddComponent<ContactArea>().size = {120, 120};
        SceneObject& pictures = t.Make("Pictures", i.object);
        Animated(pictures, states);
        i.picture = &t.Make("Picture", &pictures).AddComponent<Image>();
        i.plaster = &t.Make("Plaster", &pictures).AddComponent<Image>();
        i.picture->takesPointerInput = false;
        i.plaster->takesPointerInput = false;
        SceneObject& particles = t.Make("ParticleHolder", i.object);
        particles.SetActive(false);
        i.particles = &particles.AddComponent<ParticleEffect>();
        i.particles->duration = 0.8f;
        return i;
    }
    // A callus, a hole or a bruise: the picture on the object itself, child 0 its particles.
    TavrelInjury Flat(const std::string& name, Platform::Vec2 at) {
        using namespace Platform;
        TavrelInjury i;
        i.object = &t.Make(name, hand);
        i.object->SetLocalPosition({at.x, at.y, 0});
        i.object->AddComponent<ContactArea>().size = {120, 120};
        i.picture = &i.object->AddComponent<Image>();
        i.picture->takesPointerInput = false;
        SceneObject& particles = t.Make("Particles", i.object);
        particles.SetActive(false);
        i.particles = &particles.AddComponent<ParticleEffect>();
        return i;
    }

    // A tool in tray slot (x, y): ItemDrag, contact area, child 0 a picture with a controller
    // (the states every tool here plays), child 1 a particle effect "ParticleHolder".
    template <class T>
    T& MakeTool(const std::string& name, Platform::Vec2 at,
                const std::function<void(T&)>& configure = {}) {
        using namespace Platform;
        SceneObject& o = t.Make(name, page);
        o.SetLocalPosition({at.x, at.y, 10});
        o.AddComponent<Image>().size = {100, 100};
        o.AddComponent<ContactArea>().size = {60, 60};
        o.AddComponent<PanelGroup>();
        auto& drag = o.AddComponent<Common::MainStage::Item::Base::ItemDrag>();
        drag.draggingSpeed = 30;
        drag.returnToStartPosition = true;
        Animated(t.Make("Picture", &o),
                 {"CremeActive", "CremeIdle", "ItemBlinking", "SprinklerActive", "RaspActive",
                  "LaserActive", "LaserUnactive"});
        t.Make("ParticleHolder", &o).AddComponent<ParticleEffect>();
        T& tool = o.AddComponent<T>();
        tool.tutorialImage = std::make_shared<Platform::Picture>();
        if (configure)
            configure(tool);
        return tool;
    }
    // Lets the tools made so far run their set-up.
    void Ready() { t.Frames(2); }

    static Common::MainStage::Item::Base::ItemDrag& DragOf(const Platform::Component& tool) {
        return *tool.Object().GetComponent<Common::MainStage::Item::Base::ItemDrag>();
    }
    static Platform::AnimationController& PictureController(const Platform::Component& tool) {
        return *tool.Object().Child(0)->GetComponent<Platform::AnimationController>();
    }

    // --- the pointer ---
    Platform::Vec2 ScreenAt(Platform::Vec3 world) const {
        return t.world.GetCamera().WorldToScreen(world).XY();
    }
    void Press(const Platform::Component& tool) {
        t.world.GetInput().QueuePointerDown(ScreenAt(tool.Object().Position()));
        t.Frames(1);
    }
    // Carries the held tool onto `target` in small steps and lets it settle there.
    void DragOnto(const Platform::SceneObject& target, int steps = 12) {
        Platform::Vec2 from = t.world.GetInput().PointerPosition();
        Platform::Vec2 to = ScreenAt(target.Position());
        for (int i = 1; i <= steps; ++i) {
            t.world.GetInput().QueuePointerMove(from + (to - from) * (float(i) / steps));
            t.Frames(1);
        }
        t.Frames(15);
    }
    // Moves the held tool's pointer onto `target` and steps until `happened` holds (at most
    // 2 s); returns the game time of that frame.
    double DragUntil(const Platform::SceneObject& target, const std::function<bool()>& happened) {
        t.world.GetInput().QueuePointerMove(ScreenAt(target.Position()));
        for (int i = 0; i < 120 && !happened(); ++i)
            t.Frames(1);
        return t.world.Time();
    }
    void Release() {
        t.world.GetInput().QueuePointerUp(t.world.GetInput().PointerPosition());
        t.Frames(1);
    }
    // Moves a tool that nobody holds (a tool gliding over the hand).
    void Place(const Platform::Component& tool, const Platform::SceneObject& target) {
        tool.Object().SetPosition(target.Position());
    }
    void PlaceAway(const Platform::Component& tool) { tool.Object().SetPosition({-1200, -600, 0}); }

    int Operations() const { return stage->OperationsInPhaseFinished(); }

    // The warnings and errors logged, joined (empty when there were none).
    static std::string Problems(const Platform::LogCapture& logs) {
        std::string out;
        for (const Platform::LogLine& line : logs.Lines())
            if (line.level != Platform::LogLevel::Info)
                out += line.text + "\n";
        return out;
    }
};

}  // namespace Testing
