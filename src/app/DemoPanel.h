#pragma once
// The demo's panel switch: a button calls Toggle, which flips the panel controller's "IsOpen"
// and plays a click on the sound channel.

#include "platform/core/Animation.h"
#include "platform/core/Audio.h"
#include "platform/core/Particles.h"

namespace App {

class DemoPanel : public Platform::Component {
    CLINIC_COMPONENT(DemoPanel)
public:
    Platform::Ref<Platform::AnimationController> panel;
    Platform::Ref<Platform::PlaybackChannel> sound;
    std::shared_ptr<const Platform::AudioClip> clickSound;

    void VisitFields(Platform::FieldVisitor& v) override;
    void VisitOperations(Platform::OperationVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;
    void Toggle();
};

// The demo's target: when something touches it, its particle burst plays with a sound.
class DemoTarget : public Platform::Component {
    CLINIC_COMPONENT(DemoTarget)
public:
    Platform::Ref<Platform::ParticleEffect> burst;
    Platform::Ref<Platform::PlaybackChannel> sound;
    std::shared_ptr<const Platform::AudioClip> touchSound;

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckLayout(std::vector<std::string>& problems) const override;

protected:
    void ContactBegins(Platform::SceneObject& other) override;
};

}  // namespace App
