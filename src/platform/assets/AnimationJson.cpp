/*
 * Turns the JSON text of an animation controller into an AnimationControllerAsset, checking it on
 * the way and stopping at the first problem. LoadAnimationController parses the text and runs one
 * Reader over it: parameters first, then clips with their tracks, then layers with their states
 * and transitions. That order matters, because states look up clips by name and conditions look up
 * parameters, both in the partly filled asset. The reading methods return false on failure, and
 * Fail has by then written the message, so callers just pass the false upward. Field paths such as
 * "layers[0].states[2].clip" are built on the way down for those messages.
 */
#include "platform/assets/AnimationJson.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/assets/JsonErrorNote.h"

namespace Platform {
namespace {

using Json = nlohmann::json;

// Adds the quotes for a message; quotes already inside the text are not escaped.
std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// An empty path stands for the document root, so Join("", "clips") gives "clips" without a leading
// dot, while Join("clips[0]", "name") gives "clips[0].name".
std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// Counts from 0, as the loops do: the second clip is reported as "clips[1]".
std::string Index(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// Strips spaces and tabs only; line breaks stay. Text that is blank throughout gives an empty
// string, which Condition relies on to notice a missing parameter or number.
std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos)
        return "";
    // Cannot be npos here, since a character other than a blank was found above. For " Speed " a
    // is 1 and b is 5, so 5 characters are kept.
    size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// Reads one file; the first problem found is the one reported.
class Reader {
public:
    // Keeps references to both strings, so they must outlive the Reader; messages land directly in
    // the caller's `error`.
    Reader(const std::string& file, std::string& error) : _file(file), _error(error) {}

    // Returns false in every case, so that a check can report and leave with one `return
    // Fail(...)`. A later call would overwrite the message, which is why callers stop at the first
    // false.
    bool Fail(const std::string& path, const std::string& problem) {
        _error = _file + ": " + (path.empty() ? "" : path + ": ") + problem;
        return false;
    }

    // `v` is an object whose every field is one of `known`.
    bool Fields(const Json& v, const std::string& path, std::initializer_list<const char*> known) {
        // Must come before the loop: it.key() throws for anything that is not an object. Callers
        // run Fields first for the same reason, so that the field readers after it work on an
        // object.
        if (!v.is_object())
            return Fail(path, "expected an object");
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool found = false;
            for (const char* k : known)
                found = found || it.key() == k;
            if (found)
                continue;
            // Built only once an unknown field has turned up, so that the message can list the
            // permitted names.
            std::string list;
            for (const char* k : known)
                list += (list.empty() ? "" : ", ") + std::string(k);
            return Fail(Join(path, it.key()), "unknown field (known: " + list + ")");
        }
        return true;
    }

    // Field readers: false only on a present field of the wrong kind, or a missing required one.
    bool String(const Json& o, const std::string& path, const char* key, std::string& out,
                bool required) {
        auto it = o.find(key);
        // An absent optional field returns true and leaves `out` untouched. Callers use this for
        // defaults: whatever they put in `out` beforehand stays.
        if (it == o.end())
            return !required || Fail(Join(path, key), "missing");
        if (!it->is_string())
            return Fail(Join(path, key), "expected a text");
        out = it->get<std::string>();
        // Only a required text must have content. An optional one may be given as "", as a track's
        // "path" is when it means the controller's own object.
        if (required && out.empty())
            return Fail(Join(path, key), "must not be empty");
        return true;
    }
    bool Number(const Json& o, const std::string& path, const char* key, float& out,
                bool required) {
        auto it = o.find(key);
        if (it == o.end())
            return !required || Fail(Join(path, key), "missing");
        // Accepts whole numbers as well as fractions, so 2 and 2.0 both read as 2.0f.
        if (!it->is_number())
            return Fail(Join(path, key), "expected a number");
        out = it->get<float>();
        return true;
    }
    // Has no `required` flag: an absent field keeps the caller's value, which Track uses to preset
    // "step".
    bool Boolean(const Json& o, const std::string& path, const char* key, bool& out) {
        auto it = o.find(key);
        if (it == o.end())
            return true;
        // The numbers 0 and 1 are refused here; only JSON true and false pass.
        if (!it->is_boolean())
            return Fail(Join(path, key), "expected true or false");
        out = it->get<bool>();
        return true;
    }
    // The array under `key`, or nullptr (then `ok` says whether that is fine).
    const Json* Array(const Json& o, const std::string& path, const char* key, bool required,
                      bool& ok) {
        // `ok` is set on each path, so callers may pass an uninitialized variable. With a null
        // result, true means an optional list was left out and false means Fail has already
        // reported.
        ok = true;
        auto it = o.find(key);
        if (it == o.end()) {
            ok = !required || Fail(Join(path, key), "missing");
            return nullptr;
        }
        if (!it->is_array()) {
            ok = Fail(Join(path, key), "expected a list");
            return nullptr;
        }
        // An empty optional list is returned as a normal pointer, and the caller's loop then runs
        // zero times. Only a required list has to hold something.
        if (required && it->empty()) {
            ok = Fail(Join(path, key), "must not be empty");
            return nullptr;
        }
        // Points into the parsed document, so the result is valid only as long as that document
        // lives and is not changed.
        return &*it;
    }

    using Pictures = std::function<std::shared_ptr<const Picture>(const std::string&)>;

    bool Parameters(const Json& root, AnimationControllerAsset& a);
    bool Clips(const Json& root, AnimationControllerAsset& a, const Pictures& pictures);
    bool Track(const Json& v, const std::string& path, const AnimClip& clip, AnimTrack& t,
               const Pictures& pictures);
    // Needs `a` to hold the parameters and clips already, because names in states and conditions
    // are checked against them.
    bool Layers(const Json& root, AnimationControllerAsset& a);
    bool Transition(const Json& v, const std::string& path, const AnimationControllerAsset& a,
                    const AnimLayer& layer, AnimTransition& t);
    bool Condition(const Json& v, const std::string& path, const AnimationControllerAsset& a,
                   AnimCondition& c);

private:
    const std::string& _file;
    std::string& _error;
};

// Appends the parameters to `a` in file order. One is added only after its checks pass, so the
// duplicate search compares it with earlier ones and not with itself.
bool Reader::Parameters(const Json& root, AnimationControllerAsset& a) {
    bool ok;
    const Json* list = Array(root, "", "parameters", false, ok);
    if (!list)
        return ok;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& v = (*list)[i];
        std::string path = Index("parameters", i);
        AnimParameter p;
        std::string type;
        if (!Fields(v, path, {"name", "type", "default"}) ||
            !String(v, path, "name", p.name, true) || !String(v, path, "type", type, true))
            return false;
        // The name test comes first because equal names also have equal ids; the other way round,
        // a plain duplicate would be reported as an id clash. The second test catches different
        // names for which NameToId gives the same id.
        for (const AnimParameter& other : a.parameters) {
            if (other.name == p.name)
                return Fail(Join(path, "name"), Quoted(p.name) + " is defined twice");
            if (AnimationController::NameToId(other.name) == AnimationController::NameToId(p.name))
                return Fail(Join(path, "name"), Quoted(p.name) + " has the same id as " +
                                                    Quoted(other.name) + "; rename one");
        }
        // The type names must match exactly, in lower case; "Bool" is refused.
        if (type == "bool")
            p.type = AnimParameterType::Bool;
        else if (type == "int")
            p.type = AnimParameterType::Int;
        else if (type == "float")
            p.type = AnimParameterType::Float;
        else if (type == "trigger")
            p.type = AnimParameterType::Trigger;
        else
            return Fail(Join(path, "type"),
                        "unknown type " + Quoted(type) + " (bool, int, float, trigger)");
        // Looked up by hand because the permitted kind of value depends on `type`, which has to be
        // known first. Without a default, the value that AnimParameter starts with stays.
        auto d = v.find("default");
        if (d != v.end()) {
            std::string at = Join(path, "default");
            switch (p.type) {
                case AnimParameterType::Bool:
                    if (!d->is_boolean())
                        return Fail(at, "expected true or false");
                    // The default is held in one float field whatever the type, so true becomes 1
                    // and false 0.
                    p.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
                    break;
                case AnimParameterType::Int:
                    // Goes by how the number is written: 2 passes, while 2.0 is parsed as a
                    // fraction and refused.
                    if (!d->is_number_integer())
                        return Fail(at, "expected a whole number");
                    p.defaultValue = static_cast<float>(d->get<int64_t>());
                    break;
                case AnimParameterType::Float:
                    if (!d->is_number())
                        return Fail(at, "expected a number");
                    p.defaultValue = d->get<float>();
                    break;
                case AnimParameterType::Trigger:
                    // The mere presence of the field is the error, whatever its value.
                    return Fail(at, "a trigger has no default");
            }
        }
        a.parameters.push_back(std::move(p));
    }
    return true;
}

// Reads each clip's own fields before its tracks, because Track checks key times against the
// clip's length.
bool Reader::Clips(const Json& root, AnimationControllerAsset& a, const Pictures& pictures) {
    bool ok;
    const Json* list = Array(root, "", "clips", false, ok);
    if (!list)
        return ok;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& v = (*list)[i];
        std::string path = Index("clips", i);
        AnimClip clip;
        if (!Fields(v, path, {"name", "length", "loop", "tracks"}) ||
            !String(v, path, "name", clip.name, true) ||
            !Number(v, path, "length", clip.length, true) || !Boolean(v, path, "loop", clip.loop))
            return false;
        // Sees the earlier clips only, since this one is added at the end of the loop body.
        if (a.FindClip(clip.name))
            return Fail(Join(path, "name"), Quoted(clip.name) + " is defined twice");
        // Written as a negated comparison so that a value that is not a number would fail too,
        // along with zero and negative ones.
        if (!(clip.length > 0))
            return Fail(Join(path, "length"), "must be more than 0");
        // A clip without "tracks" is valid: the pointer is then null with `ok` true, and the loop
        // condition below tests the pointer before using it.
        const Json* tracks = Array(v, path, "tracks", false, ok);
        if (!ok)
            return false;
        for (size_t k = 0; tracks && k < tracks->size(); ++k) {
            AnimTrack t;
            // The clip is passed while still being built. Its name, length and loop flag are final
            // by now, and Track only reads from it.
            if (!Track((*tracks)[k], Index(Join(path, "tracks"), k), clip, t, pictures))
                return false;
            clip.tracks.push_back(std::move(t));
        }
        a.clips.push_back(std::move(clip));
    }
    return true;
}

// Fills `t` from one track object. The property is settled first, as it decides whether the track
// must step and what kind of value its keys hold.
bool Reader::Track(const Json& v, const std::string& path, const AnimClip& clip, AnimTrack& t,
                   const Pictures& pictures) {
    std::string property;
    if (!Fields(v, path, {"path", "property", "step", "keys"}) ||
        !String(v, path, "path", t.path, false) || !String(v, path, "property", property, true))
        return false;
    if (!TrackPropertyFromName(property, t.property))
        return Fail(Join(path, "property"), "unknown property " + Quoted(property));
    bool picture = t.property == TrackProperty::Picture;
    bool discrete = picture || t.property == TrackProperty::Active;
    // Preset before reading, so that an absent "step" gives true for Picture and Active and false
    // for the rest. An explicit false then survives only for the others; for these two it is an
    // error.
    t.step = discrete;
    if (!Boolean(v, path, "step", t.step))
        return false;
    if (discrete && !t.step)
        return Fail(Join(path, "step"),
                    std::string(TrackPropertyName(t.property)) + " tracks always step");
    bool ok;
    // Required, so a track that is accepted has at least one key.
    const Json* keys = Array(v, path, "keys", true, ok);
    if (!keys)
        return false;
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        std::string at = Index(Join(path, "keys"), i);
        // The tests run left to right: the size is known to be 2 before k[0] is looked at here and
        // k[1] further down.
        if (!k.is_array() || k.size() != 2 || !k[0].is_number())
            return Fail(at, "expected [seconds, value]");
        Keyframe key;
        key.time = k[0].get<float>();
        // Both ends are included: a clip of length 0.5 accepts keys at 0 and at 0.5. Both numbers
        // have been rounded to float by now, so a key written like the length compares as equal.
        if (key.time < 0 || key.time > clip.length)
            return Fail(at, "time " + k[0].dump() + " is outside the clip (0 to " +
                                Json(clip.length).dump() + ")");
        // Only going backwards is refused. Two keys may share a time, for example 0.25 and 0.25,
        // and they keep their file order.
        if (!t.keys.empty() && key.time < t.keys.back().time)
            return Fail(at, "keys must be in time order");
        const Json& value = k[1];
        if (picture) {
            if (!value.is_string())
                return Fail(at, "expected a picture path");
            std::string name = value.get<std::string>();
            // An empty `pictures` function counts as finding nothing, so any picture key then
            // fails with the message below.
            key.picture = pictures ? pictures(name) : nullptr;
            if (!key.picture)
                return Fail(at, "no picture " + Quoted(name));
        } else if (t.property == TrackProperty::Active && value.is_boolean()) {
            // Active keys may be written as true or false, stored as 1 or 0, or as plain numbers
            // through the next branch. For other numeric properties a boolean ends in the error.
            key.value = value.get<bool>() ? 1.0f : 0.0f;
        } else if (value.is_number()) {
            key.value = value.get<float>();
        } else {
            return Fail(at, "expected a number");
        }
        t.keys.push_back(std::move(key));
    }
    return true;
}

// Reads the layers, for each one first all states and then the transitions, and hands every
// finished layer to `a`.
bool Reader::Layers(const Json& root, AnimationControllerAsset& a) {
    bool ok;
    const Json* list = Array(root, "", "layers", true, ok);
    if (!list)
        return false;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& v = (*list)[i];
        std::string path = Index("layers", i);
        AnimLayer layer;
        // The default for an absent "name", set before String runs: the first layer becomes
        // "Base", the second "Layer 1".
        layer.name = i == 0 ? "Base" : "Layer " + std::to_string(i);
        if (!Fields(v, path, {"name", "weight", "default", "states", "transitions"}) ||
            !String(v, path, "name", layer.name, false) ||
            !Number(v, path, "weight", layer.defaultWeight, false) ||
            !String(v, path, "default", layer.defaultState, false))
            return false;
        // Both limits are allowed, so 0 and 1 pass.
        if (layer.defaultWeight < 0 || layer.defaultWeight > 1)
            return Fail(Join(path, "weight"), "must be from 0 to 1");
        const Json* states = Array(v, path, "states", true, ok);
        if (!states)
            return false;
        for (size_t k = 0; k < states->size(); ++k) {
            const Json& sv = (*states)[k];
            std::string at = Index(Join(path, "states"), k);
            AnimState s;
            if (!Fields(sv, at, {"name", "clip", "speed"}) ||
                !String(sv, at, "name", s.name, true) || !String(sv, at, "clip", s.clip, false) ||
                !Number(sv, at, "speed", s.speed, false))
                return false;
            // Transition takes "*" in "from" as a wildcard, so a state of that name could not be
            // addressed on its own.
            if (s.name == "*")
                return Fail(Join(at, "name"), "\"*\" means any state and cannot name one");
            for (const AnimState& other : layer.states)
                if (other.name == s.name)
                    return Fail(Join(at, "name"), Quoted(s.name) + " is defined twice");
            // A state may do without a clip; a name that is given must match one that Clips has
            // already stored.
            if (!s.clip.empty() && !a.FindClip(s.clip))
                return Fail(Join(at, "clip"), "no clip named " + Quoted(s.clip));
            layer.states.push_back(std::move(s));
        }
        if (layer.defaultState.empty()) {
            // front() is valid because "states" is a required list and so has at least one entry.
            layer.defaultState = layer.states.front().name;
        } else {
            bool found = false;
            for (const AnimState& s : layer.states)
                found = found || s.name == layer.defaultState;
            if (!found)
                return Fail(Join(path, "default"), "no state named " + Quoted(layer.defaultState));
        }
        // Read after the whole state list, so a transition may name a state that stands later in
        // the file.
        const Json* transitions = Array(v, path, "transitions", false, ok);
        if (!ok)
            return false;
        for (size_t k = 0; transitions && k < transitions->size(); ++k) {
            AnimTransition t;
            if (!Transition((*transitions)[k], Index(Join(path, "transitions"), k), a, layer, t))
                return false;
            layer.transitions.push_back(std::move(t));
        }
        a.layers.push_back(std::move(layer));
    }
    return true;
}

// Checks one transition against the states of its own layer; a state of another layer is not
// found.
bool Reader::Transition(const Json& v, const std::string& path, const AnimationControllerAsset& a,
                        const AnimLayer& layer, AnimTransition& t) {
    if (!Fields(v, path, {"from", "to", "when", "exitTime"}) ||
        !String(v, path, "from", t.from, true) || !String(v, path, "to", t.to, true))
        return false;
    auto known = [&](const std::string& name) {
        for (const AnimState& s : layer.states)
            if (s.name == name)
                return true;
        return false;
    };
    // The wildcard is allowed for "from" alone. A "to" of "*" fails in the next test, since no
    // state can bear that name.
    if (t.from != "*" && !known(t.from))
        return Fail(Join(path, "from"), "no state named " + Quoted(t.from));
    if (!known(t.to))
        return Fail(Join(path, "to"), "no state named " + Quoted(t.to));
    // Presence is recorded separately because 0 is a valid exit time and could not be told from an
    // absent one by its value.
    t.hasExitTime = v.contains("exitTime");
    if (!Number(v, path, "exitTime", t.exitTime, false))
        return false;
    // There is no upper limit: 1.5 passes as well as 1.
    if (t.exitTime < 0)
        return Fail(Join(path, "exitTime"), "must not be negative");
    bool ok;
    const Json* when = Array(v, path, "when", false, ok);
    if (!ok)
        return false;
    for (size_t i = 0; when && i < when->size(); ++i) {
        AnimCondition c;
        if (!Condition((*when)[i], Index(Join(path, "when"), i), a, c))
            return false;
        t.conditions.push_back(std::move(c));
    }
    // An empty "when" list counts as no condition, so it needs an exit time just as an absent one
    // does.
    if (t.conditions.empty() && !t.hasExitTime)
        return Fail(path, "needs \"when\" or \"exitTime\"");
    return true;
}

// "IsOpen", "!IsOpen", "Counter == 2", "Counter != 2", "Speed > 0.5", "Speed < 0.5".
bool Reader::Condition(const Json& v, const std::string& path, const AnimationControllerAsset& a,
                       AnimCondition& c) {
    // Splits the text into parameter, operator and value, finds the parameter, then checks that
    // the operator suits its type. The finished condition holds the name, a mode and, for
    // comparisons, a threshold.
    if (!v.is_string())
        return Fail(path, "expected a condition text such as \"IsOpen\" or \"Counter == 2\"");
    std::string text = v.get<std::string>();
    std::string op;
    size_t at = std::string::npos;
    // Takes the first operator in list order that occurs anywhere in the text. There is no ">=":
    // "Speed >= 2" splits at ">" and leaves "= 2", which the number check below refuses.
    for (const char* candidate : {"==", "!=", ">", "<"}) {
        at = text.find(candidate);
        if (at != std::string::npos) {
            op = candidate;
            break;
        }
    }
    std::string value;
    if (!op.empty()) {
        // For "Counter == 2" the operator is at 8 and 2 characters long, so the parameter is
        // "Counter" and the value is the text from 10 on, trimmed to "2".
        c.parameter = Trim(std::string_view(text).substr(0, at));
        value = Trim(std::string_view(text).substr(at + op.size()));
    } else {
        c.parameter = Trim(text);
        // Reached only when no comparison was found, so the "!" of "!=" does not get here. Blanks
        // after the mark are dropped: "! IsOpen" names IsOpen.
        if (!c.parameter.empty() && c.parameter[0] == '!') {
            op = "!";
            c.parameter = Trim(std::string_view(c.parameter).substr(1));
        }
    }
    // Catches an empty text, a lone "!" and a comparison with nothing on its left, such as "== 2".
    if (c.parameter.empty())
        return Fail(path, "no parameter in " + Quoted(text));
    const AnimParameter* p = nullptr;
    for (const AnimParameter& q : a.parameters)
        if (q.name == c.parameter)
            p = &q;
    if (!p)
        return Fail(path, "no parameter named " + Quoted(c.parameter));
    bool numeric = p->type == AnimParameterType::Int || p->type == AnimParameterType::Float;
    // Without a comparison the condition is a yes/no test, which suits bool and trigger
    // parameters. A trigger has no negated form.
    if (op.empty() || op == "!") {
        if (numeric)
            return Fail(path, Quoted(c.parameter) + " is a number; compare it, e.g. " +
                                  Quoted(c.parameter + " == 1"));
        if (op == "!" && p->type == AnimParameterType::Trigger)
            return Fail(path, "a trigger can only be tested as set: " + Quoted(c.parameter));
        c.mode = op.empty() ? ConditionMode::If : ConditionMode::IfNot;
        return true;
    }
    if (!numeric)
        return Fail(path, Quoted(c.parameter) + " is not a number; test it as " +
                              Quoted(c.parameter) + " or " + Quoted("!" + c.parameter));
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    // The whole value must be used up, so "2x" fails. Empty text needs its own test, because there
    // `end` equals both start and end of the string. The last test refuses "inf", "nan" and
    // numbers too large for a double.
    if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(number))
        return Fail(path, "expected a number after " + Quoted(op) + " in " + Quoted(text));
    // Judged by value and not by spelling: "Counter == 2.0" is accepted, "Counter == 2.5" is not.
    bool whole = number == std::floor(number);
    if (op == "==" || op == "!=") {
        if (p->type != AnimParameterType::Int)
            return Fail(path, "only int parameters can be compared with " + Quoted(op));
        if (!whole)
            return Fail(path, Quoted(c.parameter) + " is an int; compare it with a whole number");
        c.mode = op == "==" ? ConditionMode::Equals : ConditionMode::NotEqual;
    } else {
        // Greater and less accept a fraction for an int parameter too, so "Counter > 1.5" is
        // valid.
        c.mode = op == ">" ? ConditionMode::Greater : ConditionMode::Less;
    }
    c.threshold = static_cast<float>(number);
    return true;
}

}  // namespace

// Runs the Reader's steps over the parsed text. The asset is returned only if all of them succeed;
// after a failure the partly filled one is dropped.
std::shared_ptr<AnimationControllerAsset> LoadAnimationController(
    std::string_view json, const std::string& fileName,
    const std::function<std::shared_ptr<const Picture>(const std::string&)>& pictures,
    std::string& error) {
    error.clear();
    // The last argument turns exceptions off: bad text yields a discarded value, which is tested
    // next.
    Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded()) {
        // The discarded value carries no reason, so the explanation comes from JsonErrorNote,
        // given the same text.
        error = fileName + ": not valid JSON: " + JsonErrorNote::Of(json).message;
        return nullptr;
    }
    Reader r(fileName, error);
    auto a = std::make_shared<AnimationControllerAsset>();
    a->path = fileName;
    // The chain stops at the first false and its order is binding: Fields proves that the root is
    // an object, and Layers needs what Parameters and Clips have stored.
    if (!r.Fields(root, "", {"parameters", "layers", "clips"}) || !r.Parameters(root, *a) ||
        !r.Clips(root, *a, pictures) || !r.Layers(root, *a))
        return nullptr;
    return a;
}

}  // namespace Platform
