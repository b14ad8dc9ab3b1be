/*
 * Creates components from their registered names, and keeps each type's own name beside its
 * factory so that a component can be matched against a registered name that differs from it.
 */
#include "platform/core/ComponentRegistry.h"

#include "platform/core/Animation.h"
#include "platform/core/Audio.h"
#include "platform/core/Contacts.h"
#include "platform/core/Particles.h"
#include "platform/core/Ui.h"

namespace Platform {

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    auto it = _factories.find(name);
    return it == _factories.end() ? nullptr : it->second();
}

void ComponentRegistry::Add(std::string name, Factory factory) {
    // Builds one throwaway component just to read its type name, so the factory must not return
    // null. This line comes first because the next one moves name away. Adding a name again
    // replaces both entries.
    _typeNames[name] = factory()->ComponentTypeName();
    _factories[std::move(name)] = std::move(factory);
}

bool ComponentRegistry::Matches(std::string_view name, const Component& component) const {
    auto it = _typeNames.find(name);
    // An unregistered name is compared as a type name itself.
    std::string_view typeName = it == _typeNames.end() ? name : std::string_view(it->second);
    return typeName == component.ComponentTypeName();
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    for (auto& [n, f] : _factories)
        names.push_back(n);
    return names;
}

void RegisterEngineComponents(ComponentRegistry& r) {
    r.Add<Canvas>();
    r.Add<Image>();
    r.Add<Button>();
    r.Add<PanelGroup>();
    r.Add<TextLabel>();
    r.Add<ScrollView>();
    r.Add<HorizontalLayout>();
    r.Add<ContactArea>();
    r.Add<AnimationController>();
    r.Add<ParticleEffect>();
    r.Add<PlaybackChannel>();
}

}  // namespace Platform
