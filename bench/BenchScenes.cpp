/*
 * Builds the benchmark worlds entirely in code, so no scene or asset files are read. Each builder
 * replaces nothing by hand: it asks the world for a new empty scene, fills it using the world's
 * own random generator, and flushes the births once at the end. Because placement draws from that
 * shared generator, the order of the draws decides the layout. The frame scene also hangs one
 * small two-state controller on its animated objects.
 */
#include "BenchScenes.h"

#include <cmath>
#include <string>

#include "app/Blinker.h"
#include "app/Glider.h"
#include "platform/core/Contacts.h"

namespace Bench {
namespace {

using Platform::AnimTrack;
using Platform::TrackProperty;

AnimTrack Track(std::string path, TrackProperty property, std::vector<std::pair<float, float>> keys,
                bool step = false) {
    AnimTrack t;
    t.path = std::move(path);
    t.property = property;
    t.step = step;
    for (auto [time, value] : keys)
        t.keys.push_back({time, value, nullptr});
    return t;
}

// A point on the visible canvas (about 2490 x 1400 units at 16:9), from the world's random.
Platform::Vec3 SomewhereOnScreen(Platform::Random& random) {
    // Braces evaluate left to right, so x is drawn before y and the same random state gives the
    // same point.
    return {static_cast<float>(random.Range(-1200, 1200)),
            static_cast<float>(random.Range(-650, 650)), 0};
}

}  // namespace

std::shared_ptr<const Platform::AnimationControllerAsset> TinyController() {
    auto asset = std::make_shared<Platform::AnimationControllerAsset>();
    asset->path = "bench/tiny.anim.json";
    asset->parameters.push_back({"IsOpen", Platform::AnimParameterType::Bool, 0});

    Platform::AnimClip wobble;
    wobble.name = "Wobble";
    wobble.length = 1;
    wobble.loop = true;
    // The first and last keys are equal, so the loop wraps without a jump.
    wobble.tracks.push_back(Track("", TrackProperty::PositionY, {{0, 0}, {0.5f, 20}, {1, 0}}));
    wobble.tracks.push_back(Track("", TrackProperty::ScaleX, {{0, 1}, {0.5f, 1.2f}, {1, 1}}));
    asset->clips.push_back(wobble);

    Platform::AnimClip rise;
    rise.name = "Rise";
    rise.length = 0.5f;
    rise.tracks.push_back(Track("Badge", TrackProperty::PositionY, {{0, 0}, {0.5f, 60}}));
    // Stepped, so the flag holds 1 until 0.4 and is 0 for the rest of the 0.5 clip, with no values
    // between.
    rise.tracks.push_back(Track("Badge", TrackProperty::Active, {{0, 1}, {0.4f, 0}}, true));
    asset->clips.push_back(rise);

    Platform::AnimLayer layer;
    layer.name = "Base";
    layer.defaultState = "Wobble";
    layer.states = {{"Wobble", "Wobble", 1}, {"Rise", "Rise", 1}};
    // Neither transition has conditions, so the cycle keeps going without anything setting a
    // parameter.
    Platform::AnimTransition toRise{"Wobble", "Rise", {}, true, 2};
    Platform::AnimTransition back{"Rise", "Wobble", {}, true, 1};
    layer.transitions = {toRise, back};
    asset->layers.push_back(layer);
    return asset;
}

void BuildFrameScene(Platform::World& world, const FrameSceneSize& size) {
    Platform::Scene& scene = world.NewEmptyScene("Scenes/Bench");
    Platform::Random& random = world.GetRandom();
    int made = 0;
    // Counts every object, parents included, because the filler loop at the end stops on this
    // total.
    auto make = [&](std::string name, Platform::SceneObject* parent) -> Platform::SceneObject& {
        ++made;
        return scene.CreateObject(std::move(name), parent);
    };
    Platform::SceneObject& root = make("Bench", nullptr);

    Platform::SceneObject& areas = make("Areas", &root);
    for (int i = 0; i < size.contactAreas; ++i) {
        Platform::SceneObject& o = make("Area", &areas);
        o.SetLocalPosition(SomewhereOnScreen(random));
        o.AddComponent<Platform::ContactArea>().size = {40, 40};
        // With 500 areas, i = 0, 5, ..., 495 makes 100 gliders. The start is read back from the
        // object, so its position must be set first.
        if (i % 5 == 0) {
            App::Glider& g = o.AddComponent<App::Glider>();
            g.from = o.LocalPosition();
            g.to = SomewhereOnScreen(random);
            g.speed = static_cast<float>(random.Range(100, 400));
        }
    }

    Platform::SceneObject& lamps = make("Lamps", &root);
    for (int i = 0; i < size.routines; ++i) {
        Platform::SceneObject& o = make("Lamp", &lamps);
        App::Blinker& b = o.AddComponent<App::Blinker>();
        b.target = &make("Light", &o);
        // Intervals run from 0.1 to 0.49 and repeat every 40 lamps, which spreads the switching
        // over different frames.
        b.interval = 0.1f + 0.01f * static_cast<float>(i % 40);
    }

    auto controller = TinyController();
    Platform::SceneObject& animated = make("Animated", &root);
    for (int i = 0; i < size.controllers; ++i) {
        Platform::SceneObject& o = make("Puppet", &animated);
        // The name must match the track path in the controller's rise clip.
        make("Badge", &o);
        o.AddComponent<Platform::AnimationController>().controller = controller;
    }

    Platform::SceneObject& rest = make("Rest", &root);
    Platform::SceneObject* group = nullptr;
    // The defaults reach 1105 objects here, leaving 895: 27 full groups of 33 and a last one with
    // 3 props. If the parts above already meet the total, nothing is added.
    for (int i = 0; made < size.objects; ++i) {
        if (i % 32 == 0)
            group = &make("Group", &rest);
        // Making a group may itself reach the total.
        if (made < size.objects)
            make("Prop", group);
    }
    world.FlushBirths();
}

// For 100 areas the side is 800, for 10000 it is 8000: 6400 square units per area either way.
void BuildContactScene(Platform::World& world, int count) {
    Platform::Scene& scene = world.NewEmptyScene("Scenes/BenchContacts");
    Platform::Random& random = world.GetRandom();
    // About two boxes' area of room per box: a few overlaps each.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(count)) * 80);
    for (int i = 0; i < count; ++i) {
        Platform::SceneObject& o = scene.CreateObject("Area");
        o.SetLocalPosition({static_cast<float>(random.Range(0, side)),
                            static_cast<float>(random.Range(0, side)), 0});
        o.AddComponent<Platform::ContactArea>().size = {40, 40};
    }
    world.FlushBirths();
}

}  // namespace Bench
