/*
 * Reads a scene index into a list of entries and uses that list in two ways: to register the
 * scenes with a world, or to try them out and report problems. Registration only hands the world a
 * callback, so a scene file is opened when that callback runs, not at startup. Check needs no
 * registration; it builds each entry in a world of its own and then loads the asset files found in
 * fixed folders. Both work on whatever entries exist at the time, so the index has to be read, or
 * entries added, before either is called.
 */
#include "platform/assets/SceneCatalog.h"

#include <nlohmann/json.hpp>

#include "platform/assets/AssetProbe.h"
#include "platform/assets/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Ui.h"

using nlohmann::json;

namespace Platform {

bool SceneCatalog::ReadIndex(const std::string& indexFile, std::string& error) {
    auto text = _assets.ReadText(indexFile);
    if (!text) {
        error = indexFile + ": no scene index";
        return false;
    }
    json doc = json::parse(*text, nullptr, false);
    // Exceptions are off, so malformed text comes back as a discarded value and gets the same
    // message as a document of the wrong shape.
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") ||
        !doc["scenes"].is_array()) {
        error = indexFile + ": expected {\"scenes\": [{\"path\": ..., \"file\": ...}]}";
        return false;
    }
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        const json& e = doc["scenes"][i];
        if (!e.is_object() || !e.contains("path") || !e["path"].is_string() ||
            !e.contains("file") || !e["file"].is_string()) {
            error = indexFile + ": scenes[" + std::to_string(i) + "]: needs \"path\" and \"file\"";
            return false;
        }
        SceneFileEntry entry{e["path"].get<std::string>(), e["file"].get<std::string>(), {}};
        if (e.contains("next")) {
            const json& next = e["next"];
            bool strings = next.is_array();
            // The loop stops at the first element that is not a string. An empty list passes and
            // leaves the entry without successors.
            for (size_t k = 0; strings && k < next.size(); ++k)
                strings = next[k].is_string();
            if (!strings) {
                error = indexFile + ": scenes[" + std::to_string(i) +
                        "]: next: expected a list of scene paths";
                return false;
            }
            for (const json& n : next)
                entry.next.push_back(n.get<std::string>());
        }
        // Entries are appended one by one, so those before a refused entry stay in the list even
        // though the call returns false.
        _entries.push_back(std::move(entry));
    }
    return true;
}

// Searches in list order, so the first match wins when a name occurs twice. The pointer leads into
// _entries and is invalidated when a later ReadIndex or AddEntry makes the vector grow.
const SceneFileEntry* SceneCatalog::FindEntry(const std::string& name) const {
    for (const SceneFileEntry& e : _entries)
        if (e.path == name || e.file == name)
            return &e;
    return nullptr;
}

void SceneCatalog::RegisterWith(World& world) {
    for (const SceneFileEntry& e : _entries) {
        std::string file = e.file;
        world.Scenes().Add(
            e.path,
            [this, file](Scene& scene) {
                // The callback holds its own copy of the file name, so it does not depend on the
                // entry list, but it reaches the registry and assets through this catalog, which
                // must outlive it.
                SceneLoader loader(_registry, _assets);
                std::vector<std::string> errors;
                bool ok = loader.Load(scene, file, errors);
                for (const std::string& m : errors)
                    Log::Error(m);
                return ok;
            },
            e.next);
    }
}

std::vector<std::string> SceneCatalog::Check(
    const std::function<void(World&)>& prepareWorld) const {
    std::vector<std::string> problems;
    // A successor may be given by path or by file, since FindEntry accepts both.
    for (const SceneFileEntry& e : _entries)
        for (const std::string& next : e.next)
            if (!FindEntry(next))
                problems.push_back(e.path + ": next: no scene \"" + next + "\" in the index");
    for (const SceneFileEntry& e : _entries) {
        // Each scene gets a new world, so objects of one scene cannot affect the checks of the
        // next.
        World world;
        if (prepareWorld)
            prepareWorld(world);
        Scene& scene = world.NewEmptyScene(e.path);
        SceneLoader loader(_registry, _assets);
        std::vector<std::string> errors;
        loader.Load(scene, e.file, errors);
        problems.insert(problems.end(), errors.begin(), errors.end());
        // Layout and touch size are judged only on a scene that loaded without a message; a
        // half-built one would add follow-on problems.
        if (!errors.empty())
            continue;
        world.ForEachObject([&](SceneObject& o) {
            for (auto& c : o.Components()) {
                std::vector<std::string> layout;
                c->CheckLayout(layout);
                for (const std::string& l : layout)
                    problems.push_back(e.file + ": " + o.Path() + ": " + c->ComponentTypeName() +
                                       ": " + l);
            }
            std::vector<std::string> touch;
            CheckTouchSize(o, touch);
            for (const std::string& l : touch)
                problems.push_back(e.file + ": " + o.Path() + ": " + l);
            return true;
        });
    }
    // Every asset file loads on its own too (pictures, sounds, animations, data).
    struct Folder {
        const char* folder;
        std::vector<std::string> endings;
        AssetKind kind;
    };
    const Folder folders[] = {
        {"pictures", {".svg", ".png"}, AssetKind::Picture},
        {"sounds", {".wav", ".ogg"}, AssetKind::AudioClip},
        {"animations", {".anim.json"}, AssetKind::AnimationController},
        {"fonts", {".ttf", ".otf"}, AssetKind::Font},
    };
    for (const Folder& f : folders)
        for (const std::string& path : _assets.List(f.folder, f.endings)) {
            std::string error;
            if (!_assets.Get(f.kind, path, error)) {
                problems.push_back(error);
                continue;
            }
            // What the rasteriser and the font library will be given, checked as they use it.
            bool svg = path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
            // PNG pictures, sounds and animations are done once the store has loaded them; SVG
            // files and fonts go on to a probe of their raw bytes.
            if (f.kind != AssetKind::Font && !svg)
                continue;
            std::string file = _assets.Resolve(path), bytes;
            ReadWholeFile(file, bytes);
            if (svg ? !ProbeSvg(bytes, error) : !ProbeFont(bytes, error))
                problems.push_back(file + ": " + error);
        }
    return problems;
}

}  // namespace Platform
