#pragma once
// The scenes of the app as files: assets/scenes/index.json lists them in build order,
//
//   { "scenes": [ { "path": "Scenes/Common/Intro", "file": "scenes/common/Intro.json",
//                   "next": ["Scenes/Common/MainMenu"] }, ... ] }
//
// ("next", optional: the scenes it often goes on to at once, prepared while it shows)
// and the catalog registers each with a world so that LoadScene(path or short name) builds it
// from its file. It also validates every scene and asset (the program's --check).

#include <string>
#include <vector>

#include "platform/assets/AssetStore.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"

namespace Platform {

struct SceneFileEntry {
    std::string path;  // "Scenes/Quenby/MainStage"
    std::string file;  // asset path of the scene file
    // Scenes it often goes on to without the loading overlay ("next" in the index, optional).
    std::vector<std::string> next;
};

class SceneCatalog {
public:
    SceneCatalog(const ComponentRegistry& registry, AssetStore& assets)
        : _registry(registry), _assets(assets) {}

    // Reads the index; false with a message on a broken index.
    bool ReadIndex(const std::string& indexFile, std::string& error);
    // Adds one scene (a scene file given on the command line, say).
    void AddEntry(SceneFileEntry e) { _entries.push_back(std::move(e)); }
    const std::vector<SceneFileEntry>& Entries() const { return _entries; }
    // The entry whose path or file is `name`, or nullptr.
    const SceneFileEntry* FindEntry(const std::string& name) const;

    // Registers every scene with the world; broken files log their messages when loaded.
    void RegisterWith(World& world);
    // Loads every scene into a scratch world and every asset file, runs each component's layout
    // check, and returns one line per problem (empty when all is well).
    std::vector<std::string> Check(const std::function<void(World&)>& prepareWorld = {}) const;

private:
    const ComponentRegistry& _registry;
    AssetStore& _assets;
    std::vector<SceneFileEntry> _entries;
};

}  // namespace Platform
