#pragma once
// Scene files: JSON descriptions of a scene's object tree.
//
//   { "objects": [ OBJECT, ... ] }                      a scene file
//   OBJECT = { "name": "Canvas", "active": true,
//              "position": [x, y, z], "scale": [x, y, z], "rotation": degrees,
//              "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//                        "anchoredPosition": [0, 0], "size": [100, 100] },
//              "components": [ { "type": "Image", "enabled": true, "picture": "pictures/x.svg",
//                                "color": "#FFC93C" }, ... ],
//              "children": [ OBJECT, ... ] }
//   or a template instance:
//            { "template": "templates/Services.json", "name": ..., "active": ..., "position": ...,
//              "overrides": [ { "object": "Music", "active": false,
//                               "components": [ { "type": "PlaybackChannel", "volume": 0.5 } ] } ],
//              "children": [ OBJECT, ... ] }
//   A template file holds one OBJECT. An override changes the template's object at "object" (a
//   path from the template's root; "." or none is the root) as an OBJECT's fields would, all but
//   its name; each of its components changes the "index"-th (from 0) component of that type on the
//   object, or adds one when there is none and "add" is true.
//
// Field values by field type: numbers, booleans, strings; [x, y] / [x, y, z]; colours "#RRGGBB",
// "#RRGGBBAA" or [r, g, b, a] in 0..1; asset paths ("pictures/tray.svg", "sounds/ButtonClick",
// "animations/popup.anim.json"); object references as paths: from the scene's roots in a scene
// file, from the template's own root in a template file ("." is that root; "/A/B" is always from
// the scene's roots); a component reference is the path of an object, whose first component of
// the field's type is taken; a button's event is a list of
// { "target": PATH, "component": TYPE, "operation": NAME, "argument": VALUE }. null clears a
// reference. A broken file fails with messages naming the file, the object path and the field.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/assets/AssetStore.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"

namespace Platform {

// Parsed scene and template files shared between builds, so that a file in use is parsed once:
// a scene built aside for its pictures and its load, and the templates every scene holds. A
// file changed on disk since is read again; a file no build has asked for in the last
// kKeepBuilds builds is let go.
class SceneDocuments {
public:
    static constexpr uint64_t kKeepBuilds = 4;
    // A build starts: lets go of the files it is unlikely to need.
    void BeginBuild();
    // The parsed file, or nullptr: with `error` saying where the JSON is broken, or empty when
    // there is no such file.
    std::shared_ptr<const nlohmann::json> Get(const AssetStore& assets, const std::string& file,
                                              std::string& error);
    size_t Size() const { return _documents.size(); }

private:
    struct Document {
        std::shared_ptr<const nlohmann::json> json;
        std::filesystem::file_time_type changed;
        uintmax_t size = 0;
        uint64_t lastBuild = 0;
    };
    std::map<std::string, Document> _documents;  // by resolved file
    uint64_t _build = 0;
};

class SceneLoader {
public:
    // With `documents`, files are parsed through it; without, every build reads and parses them.
    SceneLoader(const ComponentRegistry& registry, AssetStore& assets,
                SceneDocuments* documents = nullptr)
        : _registry(registry), _assets(assets), _documents(documents) {}

    // Builds the objects of a scene file (an asset path) into the scene. Returns false and adds
    // one message per problem to `errors` when the file is broken; the scene then holds what
    // could be built.
    bool Load(Scene& scene, const std::string& file, std::vector<std::string>& errors);
    // Builds the objects of a scene given as JSON text (tests); `file` names it in messages.
    bool LoadText(Scene& scene, const std::string& text, const std::string& file,
                  std::vector<std::string>& errors);

private:
    struct Context;
    struct PendingFields;
    bool LoadDocument(Scene& scene, const nlohmann::json& doc, const std::string& file,
                      std::vector<std::string>& errors);
    // A file's parsed JSON (through the shared documents if any), or nullptr with `error` set
    // (empty: no such file).
    std::shared_ptr<const nlohmann::json> Parse(const std::string& file, std::string& error);
    SceneObject* Build(const void* json, SceneObject* parent, Context& ctx);
    SceneObject* BuildTemplate(const void* json, SceneObject* parent, Context& ctx);
    // Applies one entry of an instance's "overrides" (named `field` in messages) to its template.
    void ApplyOverride(const void* json, const std::string& field, SceneObject& root, Context& ctx);
    void ApplyCommon(const void* json, SceneObject& o, Context& ctx, bool isTemplateInstance);
    void ApplyFields(PendingFields& p);

    const ComponentRegistry& _registry;
    AssetStore& _assets;
    SceneDocuments* _documents;
    Scene* _scene = nullptr;
    std::vector<std::string>* _errors = nullptr;
    std::vector<PendingFields>* _pending = nullptr;
    int _depth = 0;
    std::vector<std::string> _templates;  // the template files being built, outermost first
};

}  // namespace Platform
