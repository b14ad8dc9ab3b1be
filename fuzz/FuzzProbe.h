/*
 * The probe holds plain data and has no per-frame behaviour of its own. Its one method hands each
 * member, paired with a text name, to whichever visitor is passed in, and the member's C++ type
 * decides which Describe handles it. To cover a new kind of field, add both a member and its
 * Describe call.
 */
#pragma once
// A component with a field of every kind a scene file can set, so that the scene fuzzer reaches
// every field reader without building the games.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Audio.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/core/Ui.h"

namespace Fuzz {

class FuzzProbe : public Platform::Component {
    CLINIC_COMPONENT(FuzzProbe)
public:
    // With int fixed as the underlying type, a Mode can hold a number that names neither A nor B,
    // such as 7, without undefined behaviour.
    enum class Mode : int { A, B };
    bool flag = false;
    int count = 0;
    float speed = 1;
    std::string text;
    Platform::Vec2 size{};
    Platform::Vec3 offset{};
    Platform::Color tint{};
    Platform::Ref<Platform::SceneObject> target;
    std::vector<Platform::Ref<Platform::SceneObject>> targets;
    // FuzzProbe is still an incomplete type here, so Ref must not need its full definition. This
    // covers references to a component, where target covers references to an object.
    Platform::Ref<FuzzProbe> peer;
    std::vector<Platform::Ref<FuzzProbe>> peers;
    // Empty until set, as are the clip and the animation below; the const pointee keeps the probe
    // from altering a shared asset.
    std::shared_ptr<const Platform::Picture> picture;
    std::vector<std::shared_ptr<const Platform::Picture>> pictures;
    std::shared_ptr<const Platform::AudioClip> clip;
    std::shared_ptr<const Platform::AnimationControllerAsset> animation;
    Mode mode = Mode::A;
    Platform::UiEvent onDone;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> texts;
    std::vector<Platform::Vec3> points;

    // A member left out here stays unknown to the visitor and keeps its default. The strings are
    // separate from the member names, so renaming a member does not rename its field.
    void VisitFields(Platform::FieldVisitor& v) override {
        Platform::Describe(v, "flag", flag);
        Platform::Describe(v, "count", count);
        Platform::Describe(v, "speed", speed);
        Platform::Describe(v, "text", text);
        Platform::Describe(v, "size", size);
        Platform::Describe(v, "offset", offset);
        Platform::Describe(v, "tint", tint);
        Platform::Describe(v, "target", target);
        Platform::Describe(v, "targets", targets);
        Platform::Describe(v, "peer", peer);
        Platform::Describe(v, "peers", peers);
        Platform::Describe(v, "picture", picture);
        Platform::Describe(v, "pictures", pictures);
        Platform::Describe(v, "clip", clip);
        Platform::Describe(v, "animation", animation);
        Platform::Describe(v, "mode", mode);
        Platform::Describe(v, "onDone", onDone);
        Platform::Describe(v, "ints", ints);
        Platform::Describe(v, "floats", floats);
        Platform::Describe(v, "texts", texts);
        Platform::Describe(v, "points", points);
    }
};

}  // namespace Fuzz
