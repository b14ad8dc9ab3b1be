#pragma once
// Scenes and the scene registry.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace Platform {

class Scene {
public:
    const std::string& Path() const { return _path; }
    // The last part of the path ("MainStage" for "Scenes/Quenby/MainStage").
    std::string Name() const;
    int BuildIndex() const { return _buildIndex; }
    World& GetWorld() const { return *_world; }

    // A new root object (or a child of `parent`). It gets its callbacks once building is done.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }
    // Object by path from the roots: "Canvas/TopLimit", "List/Item[2]".
    SceneObject* Find(std::string_view path) const;

private:
    friend class World;
    friend class SceneObject;
    Scene(World& world, std::string path, int buildIndex)
        : _world(&world), _path(std::move(path)), _buildIndex(buildIndex) {}
    World* _world;
    std::string _path;
    int _buildIndex;
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

// Builds a scene's objects (from code, or from a scene file).
using SceneBuilder = std::function<bool(Scene&)>;

struct SceneEntry {
    std::string path;
    SceneBuilder build;
    // Scenes this one often goes on to at once, without the loading overlay (a menu's buttons):
    // the world has them prepared a moment after it starts (World::PrepareScene).
    std::vector<std::string> next;
};

class SceneRegistry {
public:
    // Adds a scene at the end of the build order; returns its build index.
    int Add(std::string path, SceneBuilder build, std::vector<std::string> next = {});
    // Scene by path, then by short name when only one scene has it; -1 if none.
    int Resolve(std::string_view pathOrName) const;
    const SceneEntry* Entry(int index) const;
    const std::vector<SceneEntry>& Entries() const { return _entries; }
    // Lets the game map a name to a path first ("PatientSelect" is the selected game's).
    void SetAlias(std::function<std::string(std::string_view)> alias) { _alias = std::move(alias); }

private:
    std::vector<SceneEntry> _entries;
    std::function<std::string(std::string_view)> _alias;
};

// Splits "a/b[2]/c" into parts and finds it among `candidates` (roots or children).
SceneObject* FindByPath(const std::vector<std::unique_ptr<SceneObject>>& candidates,
                        std::string_view path);

}  // namespace Platform
