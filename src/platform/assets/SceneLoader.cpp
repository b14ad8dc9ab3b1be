/*
 * Builds scenes from JSON in two passes. The first creates the objects and components and queues
 * each component's JSON; the second sets the fields, so a reference may name an object that stands
 * later in the file. Load and LoadText both end in LoadDocument, which sets the scene, error list
 * and queue that the building methods share through members. A template is parsed and built by the
 * same recursive path, and its document is kept alive by the queue entries that point into it.
 * Problems go to the caller's error list while building continues, so one load can report several.
 */
#include "platform/assets/SceneLoader.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/assets/JsonErrorNote.h"
#include "platform/core/World.h"

using nlohmann::json;

namespace Platform {

// Where a piece of JSON came from: the file (for messages) and the root its paths start at.
struct SceneLoader::Context {
    std::string file;
    SceneObject* root = nullptr;  // template root, or nullptr for the scene's roots
};

// One component waiting for the second pass. `fields` points into a parsed document and owns
// nothing; for a scene's own document `keepAlive` stays null, because the caller of LoadDocument
// holds that document until the queue has been worked off.
struct SceneLoader::PendingFields {
    Component* component;
    const json* fields;
    Context ctx;
    std::shared_ptr<const json> keepAlive;  // the template's parsed JSON
};

namespace {

std::string LineOf(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Parses once without messages and reads the text a second time only when that fails, so good
// files do not pay for the error position.
bool ParseJson(const std::string& text, const std::string& file, json& out, std::string& error) {
    out = json::parse(text, nullptr, false);
    if (!out.is_discarded())
        return true;
    JsonErrorNote note = JsonErrorNote::Of(text);
    // Our line and column, then the reason without the parser's own "parse error at ...: ".
    size_t own = note.message.find("syntax error");
    // The parser counts the bytes it has read, including the one it stopped at, so one less is
    // that byte's offset. Zero is kept as it is, since subtracting from an unsigned zero would
    // wrap to a huge offset.
    error = file + ": bad JSON at " + LineOf(text, note.byte > 0 ? note.byte - 1 : 0) + ": " +
            (own == std::string::npos ? note.message : note.message.substr(own));
    return false;
}

bool IsOneOf(const std::string& key, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (key == n)
            return true;
    return false;
}

const char* TypeNameOf(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        // JSON numbers have three separate types here (signed, unsigned and floating), which share
        // this answer.
        default:
            return "a number";
    }
}

// Accepts a list of minN to maxN numbers. Elements beyond the list's length keep what the caller
// put in `out`, which is how optional parts get their defaults. Values are written while checking,
// so a bad third element leaves the first two changed; callers therefore pass a scratch array and
// copy it on success.
bool ToVec(const json& j, float* out, size_t minN, size_t maxN) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN)
        return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number())
            return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes a hex string, whose digit pairs are divided by 255, or a list of three or four numbers
// used as they stand. `out` is written only on success, so a bad value leaves the old colour in
// place.
bool ToColor(const json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return false;
        float ch[4] = {1, 1, 1, 1};
        // Each round reads the pair at 1 + 2i. "#FF8000" has 7 characters, so i runs from 0 to 2
        // and gives 1, 128/255 (about 0.5) and 0, while alpha keeps its preset 1. With 9
        // characters a fourth round reads alpha.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0)
                return false;
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    float v[4] = {1, 1, 1, 1};
    if (!ToVec(j, v, 3, 4))
        return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace

// Starts a new build number and drops documents that have gone unused for more than kKeepBuilds
// builds. One last used in build 5 survives through build 5 + kKeepBuilds and is dropped in the
// next. Documents are shared pointers, so a holder elsewhere keeps its copy after the erase.
void SceneDocuments::BeginBuild() {
    ++_build;
    for (auto it = _documents.begin(); it != _documents.end();)
        it = _build - it->second.lastBuild > kKeepBuilds ? _documents.erase(it) : std::next(it);
}

// Returns the parsed document, from the cache if the file's time and size are unchanged. Null with
// an empty `error` means the file was not found or could not be read; null with a message means it
// did not parse. Load and BuildTemplate rely on that difference to word their own message.
std::shared_ptr<const json> SceneDocuments::Get(const AssetStore& assets, const std::string& file,
                                                std::string& error) {
    error.clear();
    std::string resolved = assets.Resolve(file);
    if (resolved.empty())
        return nullptr;
    std::error_code ec;
    // Time and size are taken before the text is read. If the file is changed in between, the
    // cache holds the older stamp, and the next call sees a difference and parses again.
    auto changed = std::filesystem::last_write_time(resolved, ec);
    uintmax_t size = ec ? 0 : std::filesystem::file_size(resolved, ec);
    auto it = _documents.find(resolved);
    if (it != _documents.end() && !ec && it->second.changed == changed && it->second.size == size) {
        it->second.lastBuild = _build;
        return it->second.json;
    }
    std::string text;
    if (!ReadWholeFile(resolved, text))
        return nullptr;
    auto doc = std::make_shared<json>();
    if (!ParseJson(text, file, *doc, error)) {
        // The cached document belongs to earlier contents of the file, so it goes when the new
        // contents do not parse.
        _documents.erase(resolved);
        return nullptr;
    }
    // Without a reliable time and size a later change could not be noticed, so the document is
    // returned but not cached.
    if (!ec)
        _documents[resolved] = {doc, changed, size, _build};
    return doc;
}

// Goes through the document cache if the loader was given one, else reads and parses afresh. Both
// ways keep the same convention: null with an empty `error` for a file that cannot be read, null
// with a message for bad JSON.
std::shared_ptr<const json> SceneLoader::Parse(const std::string& file, std::string& error) {
    if (_documents)
        return _documents->Get(_assets, file, error);
    error.clear();
    auto text = _assets.ReadText(file);
    if (!text)
        return nullptr;
    auto doc = std::make_shared<json>();
    if (!ParseJson(*text, file, *doc, error))
        return nullptr;
    return doc;
}

// The build number is advanced before the first Parse, so the scene document and the templates it
// pulls in are stamped as used by this build. The local `doc` keeps the scene's JSON alive while
// the queue points into it, even if the cache lets go of it.
bool SceneLoader::Load(Scene& scene, const std::string& file, std::vector<std::string>& errors) {
    if (_documents)
        _documents->BeginBuild();
    std::string error;
    std::shared_ptr<const json> doc = Parse(file, error);
    if (!doc) {
        errors.push_back(error.empty() ? file + ": no such scene file" : error);
        return false;
    }
    return LoadDocument(scene, *doc, file, errors);
}

// Builds from text already in memory; `file` serves as the name in messages. The document can live
// on the stack because LoadDocument finishes the queue before it returns.
bool SceneLoader::LoadText(Scene& scene, const std::string& text, const std::string& file,
                           std::vector<std::string>& errors) {
    json doc;
    std::string error;
    if (!ParseJson(text, file, doc, error)) {
        errors.push_back(error);
        return false;
    }
    return LoadDocument(scene, doc, file, errors);
}

bool SceneLoader::LoadDocument(Scene& scene, const json& doc, const std::string& file,
                               std::vector<std::string>& errors) {
    // The caller's list may already hold messages from earlier work, so success means that this
    // call added none, not that the list is empty.
    size_t before = errors.size();
    if (!doc.is_object() || !doc.contains("objects") || !doc.at("objects").is_array()) {
        errors.push_back(file + ": a scene file holds {\"objects\": [...]}");
        return false;
    }
    // An unknown field makes the load return false but does not stop it, so the objects are still
    // built and checked.
    for (auto& [key, value] : doc.items())
        if (key != "objects" && key != "$schema" && key != "comment")
            errors.push_back(file + ": unknown top-level field \"" + key + "\"");
    std::vector<PendingFields> pending;
    _scene = &scene;
    _errors = &errors;
    _pending = &pending;
    // A null root makes reference paths in the scene's own file start at the scene's roots.
    Context ctx{file, nullptr};
    for (const json& o : doc.at("objects"))
        Build(&o, nullptr, ctx);
    // Runs after the last object exists. The queue keeps the order of creation, which lets an
    // override queued after its template's own fields have the last word.
    for (PendingFields& p : pending)
        ApplyFields(p);
    // The queue is a local of this call, so the member must not keep pointing at it.
    _pending = nullptr;
    return errors.size() == before;
}

// Creates one object with its components and then its children, parents before children.
// Components are attached at once, but their fields are only queued. Returns null when the JSON
// gives no object to create; the caller's loop then goes on with the next sibling.
SceneObject* SceneLoader::Build(const void* raw, SceneObject* parent, Context& ctx) {
    const json& j = *static_cast<const json*>(raw);
    // Messages are made only for a problem: a scene's build makes none.
    auto where = [&] { return ctx.file + ": " + (parent ? parent->Path() + "/" : std::string()); };
    if (!j.is_object()) {
        _errors->push_back(where() + "?: an object must be a JSON object, not " + TypeNameOf(j));
        return nullptr;
    }
    // Tested before the name, because an instance of a template may leave its name out and keep
    // the template's.
    if (j.contains("template"))
        return BuildTemplate(raw, parent, ctx);
    if (!j.contains("name") || !j["name"].is_string()) {
        _errors->push_back(where() + "?: name: every object needs a name (a string)");
        return nullptr;
    }
    SceneObject& o = _scene->CreateObject(j["name"].get<std::string>(), parent);
    ApplyCommon(raw, o, ctx, false);
    if (j.contains("components")) {
        const json& list = j["components"];
        if (!list.is_array()) {
            _errors->push_back(ctx.file + ": " + o.Path() + ": components: expected a list");
        } else {
            for (size_t i = 0; i < list.size(); ++i) {
                const json& c = list[i];
                auto field = [i] { return "components[" + std::to_string(i) + "]"; };
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    _errors->push_back(ctx.file + ": " + o.Path() + ": " + field() +
                                       ": needs a \"type\"");
                    continue;
                }
                std::string type = c["type"].get<std::string>();
                auto comp = _registry.Create(type);
                if (!comp) {
                    _errors->push_back(ctx.file + ": " + o.Path() + ": " + field() +
                                       ": unknown component type \"" + type + "\"");
                    continue;
                }
                Component& added = o.AttachComponent(std::move(comp));
                // Queues the address of this JSON element and a copy of the context. Inside a
                // template the copied root is still null; BuildTemplate fills it in once the root
                // object exists.
                _pending->push_back({&added, &c, ctx, nullptr});
            }
        }
    }
    if (j.contains("children")) {
        const json& list = j["children"];
        if (!list.is_array())
            _errors->push_back(ctx.file + ": " + o.Path() + ": children: expected a list");
        else
            for (const json& child : list)
                Build(&child, &o, ctx);
    }
    // Checked after the object exists, so the message can give its full path. The list must name
    // each field read above or in ApplyCommon, or a valid file would be reported.
    for (const auto& item : j.items())
        if (!IsOneOf(item.key(), {"name", "active", "position", "scale", "rotation", "rect",
                                  "components", "children", "comment"}))
            _errors->push_back(ctx.file + ": " + o.Path() + ": unknown field \"" + item.key() +
                               "\"");
    return &o;
}

// Builds the template's root under `parent` as if it were written there, then lays the instance's
// own name, common fields, overrides and extra children over it, in that order. `ctx` stays the
// including file's, so what the instance adds is reported and resolved there, while the template's
// inside uses a context of its own.
SceneObject* SceneLoader::BuildTemplate(const void* raw, SceneObject* parent, Context& ctx) {
    const json& j = *static_cast<const json*>(raw);
    // Until the template is built, the instance is named by the name it asks for.
    auto name = j.find("name");
    auto where = [&] {
        return ctx.file + ": " + (parent ? parent->Path() + "/" : std::string()) +
               (name != j.end() && name->is_string() ? name->get<std::string>() : "?");
    };
    const json& templateField = j["template"];
    if (!templateField.is_string()) {
        _errors->push_back(where() + ": template: expected a file path, got " +
                           TypeNameOf(templateField));
        return nullptr;
    }
    std::string file = templateField.get<std::string>();
    // A template met again inside itself is refused at once: two copies of itself in a template
    // would otherwise double the objects at every level down to the depth limit.
    const bool cycle = std::find(_templates.begin(), _templates.end(), file) != _templates.end();
    // Besides the cycle test, the depth is bounded: with _depth at 15 the sum is 16 and passes,
    // with 16 it is 17 and is refused.
    if (cycle || _depth + 1 > 16) {
        _errors->push_back(where() + ": template: \"" + file + "\" includes itself");
        return nullptr;
    }
    ++_depth;
    _templates.push_back(file);
    std::string error;
    std::shared_ptr<const json> doc = Parse(file, error);
    SceneObject* root = nullptr;
    if (!doc && error.empty()) {
        _errors->push_back(where() + ": template: no template file \"" + file + "\"");
    } else if (!doc) {
        _errors->push_back(error);
    } else {
        Context inner{file, nullptr};
        // Entries from this index on were queued by the template now being built; earlier ones
        // belong to the files around it.
        size_t firstPending = _pending->size();
        // The template's own paths start at its root, which exists once Build returns.
        root = Build(doc.get(), parent, inner);
        // Fields still to apply point into this document (even when its root failed to build);
        // those of a template instanced inside it already keep their own.
        for (size_t i = firstPending; i < _pending->size(); ++i) {
            // Gives the root to entries written in this file. Say A contains an instance of B: B's
            // entries got B's root in the inner call, while A's own components and its overrides
            // on B still have a null root and receive A's root here. Reference paths thus start at
            // the root of the file they are written in.
            if (root && (*_pending)[i].ctx.file == file && !(*_pending)[i].ctx.root)
                (*_pending)[i].ctx.root = root;
            if (!(*_pending)[i].keepAlive)
                (*_pending)[i].keepAlive = doc;
        }
    }
    // Taken off before the overrides and extra children are handled. Those belong to the including
    // file, so a child placed under this instance may use the same template again without counting
    // as a cycle.
    --_depth;
    _templates.pop_back();
    if (!root)
        return nullptr;
    if (name != j.end()) {
        if (name->is_string())
            root->SetName(name->get<std::string>());
        else
            _errors->push_back(ctx.file + ": " + root->Path() + ": name: expected a string");
    }
    auto at = [&] { return ctx.file + ": " + root->Path() + ": "; };
    for (const auto& item : j.items())
        if (!IsOneOf(item.key(), {"template", "name", "active", "position", "scale", "rotation",
                                  "rect", "overrides", "children", "comment"}))
            _errors->push_back(at() + "unknown field \"" + item.key() + "\"");
    // Comes after the template was built, so the instance's position, scale and the rest replace
    // the template's values.
    ApplyCommon(raw, *root, ctx, true);
    if (j.contains("overrides")) {
        const json& list = j["overrides"];
        if (!list.is_array())
            _errors->push_back(at() + "overrides: expected a list, got " + TypeNameOf(list));
        else
            for (size_t i = 0; i < list.size(); ++i)
                ApplyOverride(&list[i], "overrides[" + std::to_string(i) + "]", *root, ctx);
    }
    // Added after the overrides have run, so an override's path is looked up among the objects the
    // template brought, not among these children.
    if (j.contains("children")) {
        const json& list = j["children"];
        if (!list.is_array())
            _errors->push_back(at() + "children: expected a list, got " + TypeNameOf(list));
        else
            for (const json& child : list)
                Build(&child, root, ctx);
    }
    return root;
}

// Changes one object inside a template instance. Common fields are set at once; component fields
// are queued behind the template's own and so win over them. Fields the override does not mention
// keep the template's values, because only fields present in the JSON are set. An unknown field is
// reported without stopping the rest.
void SceneLoader::ApplyOverride(const void* raw, const std::string& field, SceneObject& root,
                                Context& ctx) {
    const json& ov = *static_cast<const json*>(raw);
    std::string at = ctx.file + ": " + root.Path() + ": " + field;
    if (!ov.is_object()) {
        _errors->push_back(at + ": expected an object, got " + TypeNameOf(ov));
        return;
    }
    for (const auto& item : ov.items()) {
        if (item.key() == "name")
            _errors->push_back(at + ".name: an override cannot rename an object");
        else if (!IsOneOf(item.key(), {"object", "active", "position", "scale", "rotation", "rect",
                                       "components", "comment"}))
            _errors->push_back(at + "." + item.key() + ": unknown field");
    }
    // With no "object" given, the override applies to the template's root.
    std::string path = ".";
    if (auto object = ov.find("object"); object != ov.end()) {
        if (!object->is_string()) {
            _errors->push_back(at + ".object: expected an object path, got " + TypeNameOf(*object));
            return;
        }
        path = object->get<std::string>();
    }
    SceneObject* target = path == "." || path.empty() ? &root : root.Find(path);
    if (!target) {
        _errors->push_back(at + ".object: no object \"" + path + "\" in the template");
        return;
    }
    ApplyCommon(raw, *target, ctx, true);
    auto components = ov.find("components");
    if (components == ov.end())
        return;
    // From here on messages name the object being changed instead of the template's root.
    at = ctx.file + ": " + target->Path() + ": " + field + ".components";
    if (!components->is_array()) {
        _errors->push_back(at + ": expected a list, got " + TypeNameOf(*components));
        return;
    }
    for (size_t k = 0; k < components->size(); ++k) {
        const json& c = (*components)[k];
        std::string entry = at + "[" + std::to_string(k) + "]";
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            _errors->push_back(entry + ": needs a \"type\"");
            continue;
        }
        std::string type = c["type"].get<std::string>();
        // Counts from 0 among components that match the type, not among all components of the
        // object.
        int index = 0;
        if (auto i = c.find("index"); i != c.end()) {
            if (!i->is_number_integer()) {
                _errors->push_back(entry + ".index: expected a whole number, got " +
                                   TypeNameOf(*i));
                continue;
            }
            index = i->get<int>();
        }
        bool add = false;
        if (auto a = c.find("add"); a != c.end()) {
            if (!a->is_boolean()) {
                _errors->push_back(entry + ".add: expected a boolean, got " + TypeNameOf(*a));
                continue;
            }
            add = a->get<bool>();
        }
        Component* found = nullptr;
        // The count goes down only on a match, since && skips it otherwise. With components T, U,
        // T and index 1, the first T lowers it to 0, U leaves it alone, and the second T is taken.
        // A negative index finds nothing.
        for (auto& comp : target->Components())
            if (_registry.Matches(type, *comp) && index-- == 0) {
                found = comp.get();
                break;
            }
        // "add" takes effect only when the search found nothing, so an existing component is
        // overridden and not doubled. A type the registry cannot create leaves `found` null and is
        // reported below.
        if (!found && add) {
            if (auto made = _registry.Create(type))
                found = &target->AttachComponent(std::move(made));
        }
        if (!found) {
            _errors->push_back(entry + ": no component \"" + type + "\" to override");
            continue;
        }
        // The context is the including file's, so paths in these fields are not read from the
        // template's root.
        _pending->push_back({found, &c, ctx, nullptr});
    }
}

// Sets the fields that plain objects, template instances and overrides have in common. A field
// that is absent or has the wrong type leaves the object's value as it was, which is what lets an
// instance change just one of them.
void SceneLoader::ApplyCommon(const void* raw, SceneObject& o, Context& ctx, bool) {
    const json& j = *static_cast<const json*>(raw);
    auto bad = [&](const std::string& field, const std::string& what) {
        _errors->push_back(ctx.file + ": " + o.Path() + ": " + field + ": " + what);
    };
    if (j.contains("active")) {
        if (j["active"].is_boolean())
            o.SetActive(j["active"].get<bool>());
        else
            bad("active", std::string("expected a boolean, got ") + TypeNameOf(j["active"]));
    }
    // Handled before "position", which depends on whether the object has a rect. The rect is
    // requested before its value is checked, and keys left out of it keep their present values.
    if (j.contains("rect")) {
        const json& r = j["rect"];
        UiRect& rect = o.AddRect();
        if (!r.is_object()) {
            bad("rect", "expected an object");
        } else {
            for (auto& [key, value] : r.items()) {
                // Maps a key to the member it sets; the JSON's "size" is stored in sizeDelta. Null
                // marks an unknown key.
                Vec2* target = key == "anchorMin"          ? &rect.anchorMin
                               : key == "anchorMax"        ? &rect.anchorMax
                               : key == "pivot"            ? &rect.pivot
                               : key == "anchoredPosition" ? &rect.anchoredPosition
                               : key == "size"             ? &rect.sizeDelta
                                                           : nullptr;
                if (!target) {
                    bad("rect." + key, "unknown field");
                    continue;
                }
                float v[2];
                if (!ToVec(value, v, 2, 2))
                    bad("rect." + key, "expected [x, y]");
                else
                    *target = {v[0], v[1]};
            }
        }
    }
    // When the same JSON also gives a rect, only z is taken and x and y stay as they are: [5, 6,
    // 2] sets z to 2. Otherwise the whole position is set, also on an object that got its rect
    // earlier. With two numbers z becomes 0.
    if (j.contains("position")) {
        float v[3] = {0, 0, 0};
        if (!ToVec(j["position"], v, 2, 3))
            bad("position", "expected [x, y] or [x, y, z]");
        else if (o.HasRect() && !j.contains("rect"))
            o.SetLocalPosition({v[0], v[1], v[2]});
        else if (o.HasRect())
            o.SetLocalPosition({o.LocalPosition().x, o.LocalPosition().y, v[2]});
        else
            o.SetLocalPosition({v[0], v[1], v[2]});
    }
    if (j.contains("scale")) {
        // Preset to 1, so [2, 2] leaves z unscaled instead of flattening it to 0.
        float v[3] = {1, 1, 1};
        if (!ToVec(j["scale"], v, 2, 3))
            bad("scale", "expected [x, y] or [x, y, z]");
        else
            o.SetLocalScale({v[0], v[1], v[2]});
    }
    if (j.contains("rotation")) {
        if (j["rotation"].is_number())
            o.SetLocalRotation(j["rotation"].get<float>());
        else
            bad("rotation", "expected a number of degrees");
    }
}

namespace {

// Sets one component's fields from its JSON object.
class JsonFieldSetter : public FieldVisitor {
public:
    // `where` names the file and the object in a message.
    JsonFieldSetter(const json& fields, Component& c, Scene& scene, SceneObject* root,
                    AssetStore& assets, std::function<std::string()> where,
                    std::vector<std::string>& errors)
        : _fields(fields),
          _c(c),
          _scene(scene),
          _root(root),
          _assets(assets),
          _where(std::move(where)),
          _errors(errors) {}

    // The JSON keys that the component claimed as fields. ApplyFields reports the remaining ones
    // as unknown.
    std::vector<std::string> seen;

    // Called back by the component's VisitFields with a name and a reference to the field. A name
    // not in the JSON leaves the field untouched, so defaults and template values survive.
    void Field(std::string_view name, FieldRef ref) override {
        auto value = _fields.find(name);
        if (value == _fields.end())
            return;
        // Recorded before the value is tried, so a value of the wrong type gives one message and
        // is not reported as an unknown field too.
        seen.emplace_back(name);
        _field = name;
        // The alternative held by `ref` chooses the Set overload at compile time, so a new kind of
        // field needs an overload here.
        std::visit([&](auto target) { Set(target, *value); }, ref);
    }

private:
    void Bad(const std::string& what) { BadAt("", what); }
    // A problem in one part of the field's value: `part` is "[2].component" and the like.
    void BadAt(const std::string& part, const std::string& what) {
        _errors.push_back(_where() + ": " + std::string(_c.ComponentTypeName()) + "." + _field +
                          part + ": " + what);
    }
    void Expected(const char* what, const json& v) {
        Bad(std::string("expected ") + what + ", got " + TypeNameOf(v));
    }

    // Finds the object a path names. Null alone does not mean failure: a JSON null returns null
    // with `ok` true, which callers store as an empty reference, while a bad path returns null
    // with `ok` false after its message is written.
    SceneObject* Object(const json& v, bool& ok) {
        ok = true;
        if (v.is_null())
            return nullptr;
        if (!v.is_string()) {
            ok = false;
            Expected("an object path", v);
            return nullptr;
        }
        std::string path = v.get<std::string>();
        SceneObject* o = nullptr;
        // "." is the template's root, a leading "/" searches the whole scene, and other paths
        // start at the template's root, or at the scene when there is none. In a template "/A/B"
        // therefore looks for A/B in the scene, and "A/B" looks below the root.
        if (path == ".")
            o = _root;
        else if (!path.empty() && path[0] == '/')
            o = _scene.Find(path.substr(1));
        else if (_root)
            o = _root->Find(path);
        else
            o = _scene.Find(path);
        if (!o) {
            ok = false;
            Bad("no object at \"" + path + "\"");
        }
        return o;
    }
    // Gives the handle of the first component on the object that `accepts` approves. A JSON null
    // passes through as an empty handle with `ok` still true from Object.
    HandleId ComponentId(const json& v, bool (*accepts)(Component*), const char* type, bool& ok) {
        SceneObject* o = Object(v, ok);
        if (!o)
            return {};
        for (auto& c : o->Components())
            if (accepts(c.get()))
                return c->Handle();
        ok = false;
        Bad(std::string("no ") + type + " on \"" + o->Path() + "\"");
        return {};
    }
    // Follows the convention of Object: null with `ok` true clears the field, null with `ok` false
    // means the store's reason has been reported.
    std::shared_ptr<const Asset> AssetOf(const json& v, AssetKind kind, bool& ok) {
        ok = true;
        if (v.is_null())
            return nullptr;
        if (!v.is_string()) {
            ok = false;
            Expected("an asset path", v);
            return nullptr;
        }
        std::string error;
        auto a = _assets.Get(kind, v.get<std::string>(), error);
        if (!a) {
            ok = false;
            Bad(error);
        }
        return a;
    }

    // In this and the next overloads the assignment is cast to void so that both branches of the
    // conditional have the same type. A value of the wrong type is reported and the field keeps
    // what it had.
    void Set(bool* t, const json& v) {
        v.is_boolean() ? void(*t = v.get<bool>()) : Expected("a boolean", v);
    }
    // The number must be written as an integer: 3 is taken, 3.0 is parsed as floating and refused.
    void Set(int* t, const json& v) {
        v.is_number_integer() ? void(*t = v.get<int>()) : Expected("a whole number", v);
    }
    void Set(float* t, const json& v) {
        v.is_number() ? void(*t = v.get<float>()) : Expected("a number", v);
    }
    void Set(std::string* t, const json& v) {
        v.is_string() ? void(*t = v.get<std::string>()) : Expected("a string", v);
    }
    void Set(Vec2* t, const json& v) {
        float f[2];
        ToVec(v, f, 2, 2) ? void(*t = {f[0], f[1]}) : Expected("[x, y]", v);
    }
    // Two numbers are enough; z is then 0.
    void Set(Vec3* t, const json& v) {
        float f[3] = {0, 0, 0};
        ToVec(v, f, 2, 3) ? void(*t = {f[0], f[1], f[2]}) : Expected("[x, y, z]", v);
    }
    void Set(Color* t, const json& v) {
        if (!ToColor(v, *t))
            Expected("a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])", v);
    }
    void Set(Ref<SceneObject>* t, const json& v) {
        bool ok;
        SceneObject* o = Object(v, ok);
        if (ok)
            *t = Ref<SceneObject>(o);
    }
    // The list replaces the old one. A bad path is reported and left out while the rest are kept;
    // a null element stays in the list as an empty reference.
    void Set(std::vector<Ref<SceneObject>>* t, const json& v) {
        if (!v.is_array())
            return Expected("a list of object paths", v);
        t->clear();
        for (const json& e : v) {
            bool ok;
            SceneObject* o = Object(e, ok);
            if (ok)
                t->push_back(Ref<SceneObject>(o));
        }
    }
    void Set(ComponentRefField t, const json& v) {
        bool ok;
        HandleId id = ComponentId(v, t.accepts, t.typeName, ok);
        if (ok)
            *t.id = id;
    }
    // The element type is hidden behind the field's own resize, size and set functions, so the
    // list is emptied and then grown by one for each good entry. Bad entries are skipped before
    // growing and leave no gap: with the second of three bad, the third lands at index 1.
    void Set(ComponentRefListField t, const json& v) {
        if (!v.is_array())
            return Expected("a list of object paths", v);
        t.resize(t.list, 0);
        for (const json& e : v) {
            bool ok;
            HandleId id = ComponentId(e, t.accepts, t.typeName, ok);
            if (!ok)
                continue;
            size_t n = t.size(t.list);
            t.resize(t.list, n + 1);
            t.set(t.list, n, id);
        }
    }
    void Set(AssetField t, const json& v) {
        bool ok;
        auto a = AssetOf(v, t.kind, ok);
        if (ok)
            t.set(t.slot, a);
    }
    // Works like the list of component references: emptied first, then grown by one for each asset
    // that loads.
    void Set(AssetListField t, const json& v) {
        if (!v.is_array())
            return Expected("a list of asset paths", v);
        t.resize(t.list, 0);
        for (const json& e : v) {
            bool ok;
            auto a = AssetOf(e, t.kind, ok);
            if (!ok)
                continue;
            size_t n = t.size(t.list);
            t.resize(t.list, n + 1);
            t.set(t.list, n, a);
        }
    }
    // Enum values are written as their number, not their name; the field's own setter converts the
    // int.
    void Set(EnumField t, const json& v) {
        v.is_number_integer() ? t.set(t.value, v.get<int>()) : Expected("a whole number", v);
    }
    // Resolves each call while loading: target object, then component, then operation, then
    // argument. A call that fails a step is left out and the others are kept, so a wrong name
    // shows up at load and not when the event fires.
    void Set(UiEvent* t, const json& v) {
        if (!v.is_array())
            return Expected("a list of calls", v);
        // The calls given here replace the earlier ones, so an override states the whole list and
        // does not add to the template's.
        t->calls.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            const json& call = v[i];
            std::string at = "[" + std::to_string(i) + "]";
            if (!call.is_object() || !call.contains("target") || !call.contains("operation") ||
                !call["operation"].is_string()) {
                Bad("each call needs \"target\" and \"operation\"");
                continue;
            }
            for (const auto& item : call.items())
                if (!IsOneOf(item.key(),
                             {"target", "component", "operation", "argument", "comment"}))
                    BadAt(at + "." + item.key(), "unknown field");
            std::string type;
            if (call.contains("component")) {
                const json& c = call["component"];
                if (!c.is_string()) {
                    BadAt(at + ".component",
                          std::string("expected a component type, got ") + TypeNameOf(c));
                    continue;
                }
                type = c.get<std::string>();
            }
            bool ok;
            SceneObject* o = Object(call["target"], ok);
            if (!ok || !o)
                continue;
            // With no type named, the first component is held as a fallback, so a missing
            // operation can still be reported against a component. For A without the operation and
            // B and C with it, A is taken, B replaces it, and C does not because B already has it.
            Component* target = nullptr;
            auto named =
                [&](const Component& c) {  // "MainStageManager" or "Quenby.MainStageManager"
                    std::string_view n = c.ComponentTypeName();
                    // The longer form must end in a dot and the type name.
                    // "Quenby.MainStageManager" has 23 characters and the name 16, so the dot is
                    // looked for at 23 - 16 - 1 = 6. Without the dot test any longer name with the
                    // same ending would match too. An empty type matches each component.
                    return type.empty() || type == n ||
                           (type.size() > n.size() &&
                            type.compare(type.size() - n.size(), n.size(), n) == 0 &&
                            type[type.size() - n.size() - 1] == '.');
                };
            const std::string operation = call["operation"].get<std::string>();
            // The first component of the type named, or, with none named, the first one that
            // has the operation.
            for (auto& c : o->Components())
                if (named(*c) && (!target || (type.empty() && !target->FindOperation(operation) &&
                                              c->FindOperation(operation)))) {
                    target = c.get();
                    // A named type settles on its first match, whether or not that component has
                    // the operation; the check below reports it if not.
                    if (!type.empty())
                        break;
                }
            if (!target) {
                Bad("no component \"" + type + "\" on \"" + o->Path() + "\"");
                continue;
            }
            const std::optional<OperationArgument> takes = target->FindOperation(operation);
            if (!takes) {
                BadAt(at + ".operation", std::string(target->ComponentTypeName()) + " on \"" +
                                             o->Path() + "\" has no operation \"" + operation +
                                             "\"");
                continue;
            }
            PersistentCall pc{Ref<Component>(target), operation, {}};
            if (call.contains("argument")) {
                const json& a = call["argument"];
                // Integers are tested before numbers in general, because is_number is also true
                // for them and would turn each into a float.
                if (a.is_boolean()) {
                    pc.argument = a.get<bool>();
                } else if (a.is_number_integer()) {
                    pc.argument = a.get<int>();
                } else if (a.is_number()) {
                    pc.argument = a.get<float>();
                } else if (a.is_string()) {
                    pc.argument = a.get<std::string>();
                } else if (a.is_object() && a.contains("object")) {
                    SceneObject* ao = Object(a["object"], ok);
                    if (ok)
                        pc.argument = Ref<SceneObject>(ao);
                } else if (!a.is_null()) {
                    BadAt(at + ".argument",
                          std::string(
                              "expected a boolean, number, string or {\"object\": PATH}, got ") +
                              TypeNameOf(a));
                }
            }
            // A whole number in the JSON was stored as an int, so for an operation that takes a
            // float, 2 becomes 2.0 here; otherwise the exact type test below would refuse it.
            if (*takes == OperationArgument::Float)
                if (const int* whole = std::get_if<int>(&pc.argument))
                    pc.argument = static_cast<float>(*whole);
            if (!ArgumentFits(*takes, pc.argument)) {
                BadAt(at + ".argument", operation + " needs " + DescribeOperationArgument(*takes));
                continue;
            }
            t->calls.push_back(std::move(pc));
        }
    }
    // Whether a call's argument is of the kind its operation takes (none and "any" take all).
    static bool ArgumentFits(OperationArgument takes, const ActionArgument& argument) {
        // Compares the stored type exactly, so any widening has to happen before the call. A kind
        // added to the enum without a case here would accept every argument.
        switch (takes) {
            case OperationArgument::Bool:
                return std::holds_alternative<bool>(argument);
            case OperationArgument::Int:
                return std::holds_alternative<int>(argument);
            case OperationArgument::Float:
                return std::holds_alternative<float>(argument);
            case OperationArgument::Text:
                return std::holds_alternative<std::string>(argument);
            case OperationArgument::Object:
                return std::holds_alternative<Ref<SceneObject>>(argument);
            case OperationArgument::None:
            case OperationArgument::Any:
                break;
        }
        return true;
    }
    // Reads a list of plain values, with `check` testing each element before it is converted.
    // Unlike the reference lists it stops at the first bad element; the elements before it stay in
    // the field.
    template <class T>
    void SetList(std::vector<T>* t, const json& v, bool (*check)(const json&), const char* what) {
        if (!v.is_array())
            return Expected(what, v);
        t->clear();
        for (const json& e : v) {
            if (!check(e))
                return Expected(what, v);
            t->push_back(e.get<T>());
        }
    }
    void Set(std::vector<int>* t, const json& v) {
        SetList(
            t, v, [](const json& e) { return e.is_number_integer(); }, "a list of whole numbers");
    }
    void Set(std::vector<float>* t, const json& v) {
        SetList(
            t, v, [](const json& e) { return e.is_number(); }, "a list of numbers");
    }
    void Set(std::vector<std::string>* t, const json& v) {
        SetList(
            t, v, [](const json& e) { return e.is_string(); }, "a list of strings");
    }
    void Set(std::vector<Vec3>* t, const json& v) {
        if (!v.is_array())
            return Expected("a list of [x, y, z]", v);
        t->clear();
        for (const json& e : v) {
            // Reset for each element, so a two-number entry gets z 0 and not the z of the entry
            // before it.
            float f[3] = {0, 0, 0};
            if (!ToVec(e, f, 2, 3))
                return Expected("a list of [x, y, z]", v);
            t->push_back({f[0], f[1], f[2]});
        }
    }

    // The references below are borrowed from ApplyFields, so a setter must not outlive the call
    // that made it.
    const json& _fields;
    Component& _c;
    Scene& _scene;
    // Null for fields written in a scene's own file; Object then searches from the scene.
    SceneObject* _root;
    AssetStore& _assets;
    // A function and not a string, so the object's path is put together only when there is a
    // problem to report.
    std::function<std::string()> _where;
    // The field being set, kept from Field so that the messages of the Set overloads can name it.
    std::string _field;
    std::vector<std::string>& _errors;
};

}  // namespace

// Second pass for one component: lets it visit its fields, reports the JSON keys it did not claim,
// and then applies "enabled".
void SceneLoader::ApplyFields(PendingFields& p) {
    const json& fields = *p.fields;
    Component& c = *p.component;
    auto where = [&] { return p.ctx.file + ": " + c.Object().Path(); };
    JsonFieldSetter setter(fields, c, *_scene, p.ctx.root, _assets, where, *_errors);
    c.VisitFields(setter);
    for (auto& [key, value] : fields.items()) {
        // These keys are not component fields: "type", "index" and "add" were used to find or
        // create the component, "enabled" is handled below, and "comment" is free text.
        if (key == "type" || key == "enabled" || key == "index" || key == "add" || key == "comment")
            continue;
        if (std::find(setter.seen.begin(), setter.seen.end(), key) == setter.seen.end())
            _errors->push_back(where() + ": " + c.ComponentTypeName() + "." + key +
                               ": unknown field");
    }
    // Comes last, so the component already has its fields when it is switched on or off.
    if (fields.contains("enabled")) {
        if (fields["enabled"].is_boolean())
            c.SetEnabled(fields["enabled"].get<bool>());
        else
            _errors->push_back(where() + ": " + c.ComponentTypeName() +
                               ".enabled: expected a boolean");
    }
}

}  // namespace Platform
