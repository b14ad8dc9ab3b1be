#pragma once
// Component types by name, for scene files: each type registers once with its factory.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace Platform {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    void Add() {
        Add(T::TypeName, [] { return std::make_unique<T>(); });
    }
    // Registers a type under a name of its own (two games may both have a "MainStageManager":
    // scene files then name them "Quenby.MainStageManager" and "Tavrel.MainStageManager").
    template <class T>
    void Add(std::string name) {
        Add(std::move(name), [] { return std::make_unique<T>(); });
    }
    void Add(std::string name, Factory factory);
    // A new component of the named type, or nullptr for an unknown name.
    std::unique_ptr<Component> Create(std::string_view name) const;
    bool Has(std::string_view name) const { return _factories.find(name) != _factories.end(); }
    std::vector<std::string> Names() const;
    // True when `component` is of the type registered under `name`.
    bool Matches(std::string_view name, const Component& component) const;

private:
    std::map<std::string, Factory, std::less<>> _factories;
    std::map<std::string, std::string, std::less<>> _typeNames;  // registered name -> TypeName
};

// Registers the engine's own component types (UI, contacts, animation, particles, sound).
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace Platform
