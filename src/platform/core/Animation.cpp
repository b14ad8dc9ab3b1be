/*
 * Plays an asset's clips on a tree of scene objects: parameters drive transitions between states,
 * each layer's current state samples a clip, and the blended result is written to object and
 * component fields. Bind turns the asset's names into indices held in flat arrays, and EnsureBound
 * runs it again when the controller field has changed. Each frame AnimationSystem::Evaluate calls
 * the live controllers, which advance their layers' times, try one transition a layer and then
 * apply. A slot stands for one property of one object path and is shared by the tracks that name
 * it, so layers blend in the slot and the object receives a single final value. Controllers join
 * the system's list when enabled and leave it when disabled or destroyed.
 */
#include "platform/core/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"

namespace Platform {
namespace {

// Accumulated frame times miss exact sums (thirty steps of 1/60 fall short of 0.5): an exit
// time or a step key that close counts as reached.
constexpr double kTimeSlack = 1e-6;
constexpr float kKeySlack = 1e-5f;

// Indexed by the enum's value in both directions, so the order must be that of TrackProperty. The
// assertion below checks only the count up to SizeY, not the order.
const char* const kPropertyNames[] = {
    "PositionX", "PositionY", "PositionZ", "ScaleX", "ScaleY",     "Rotation",
    "ColorR",    "ColorG",    "ColorB",    "ColorA", "GroupAlpha", "Active",
    "Picture",   "AnchoredX", "AnchoredY", "SizeX",  "SizeY",
};
constexpr int kPropertyCount = static_cast<int>(sizeof kPropertyNames / sizeof kPropertyNames[0]);
static_assert(kPropertyCount == static_cast<int>(TrackProperty::SizeY) + 1);

// Properties held by an Image component. Resolve uses this to decide which component to look up,
// and Read and Write then cast to Image without a check, so a new Image property has to be listed
// here.
bool OnImage(TrackProperty p) {
    return p == TrackProperty::ColorR || p == TrackProperty::ColorG || p == TrackProperty::ColorB ||
           p == TrackProperty::ColorA || p == TrackProperty::Picture;
}

// Values that cannot be mixed: a layer either sets them or leaves them.
bool Discrete(TrackProperty p) {
    return p == TrackProperty::Active || p == TrackProperty::Picture;
}

// The key in force at `t` (the last key at or before it; the first key before it starts).
size_t KeyAt(const std::vector<Keyframe>& keys, float t) {
    // upper_bound finds the first key later than t, and the key before it is in force: with keys
    // at 0, 0.5 and 1, t = 0.5 finds index 2 and gives 1. The keys must be sorted by time and not
    // empty; Bind drops tracks without keys.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float time, const Keyframe& k) { return time < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

float Sample(const AnimTrack& track, float t) {
    const std::vector<Keyframe>& keys = track.keys;
    size_t i = KeyAt(keys, t);
    // Holds the first key's value before the track starts and the last key's after it ends, so
    // nothing is extrapolated.
    if (track.step || i + 1 >= keys.size() || t <= keys[i].time)
        return keys[i].value;
    const Keyframe& a = keys[i];
    const Keyframe& b = keys[i + 1];
    float span = b.time - a.time;
    // Keys of value 10 at 0 and 20 at 0.5 give 15 at t = 0.25. Two keys at the same time make a
    // jump, since KeyAt picks the later of them once that time is reached.
    return span > 0 ? Lerp(a.value, b.value, (t - a.time) / span) : b.value;
}

float ClipTime(const AnimClip& clip, double seconds) {
    // Also keeps fmod below from dividing by zero.
    if (clip.length <= 0)
        return 0;
    if (clip.loop) {
        // fmod keeps the sign of its first argument, so a time run backwards by a negative speed
        // needs the length added: for a length of 1, 2.5 becomes 0.5 and -0.25 becomes 0.75.
        double t = std::fmod(seconds, static_cast<double>(clip.length));
        return static_cast<float>(t < 0 ? t + clip.length : t);
    }
    return static_cast<float>(std::clamp(seconds, 0.0, static_cast<double>(clip.length)));
}

// Gives the value a property has now, which Resolve keeps as the slot's rest value. For colours
// `c` must be an Image and for GroupAlpha a PanelGroup; the casts are unchecked, and Resolve finds
// the right component first.
float Read(const SceneObject& o, const Component* c, TrackProperty p) {
    switch (p) {
        case TrackProperty::PositionX:
            return o.LocalPosition().x;
        case TrackProperty::PositionY:
            return o.LocalPosition().y;
        case TrackProperty::PositionZ:
            return o.LocalPosition().z;
        case TrackProperty::ScaleX:
            return o.LocalScale().x;
        case TrackProperty::ScaleY:
            return o.LocalScale().y;
        case TrackProperty::Rotation:
            return o.LocalRotation();
        case TrackProperty::ColorR:
            return static_cast<const Image*>(c)->color.r;
        case TrackProperty::ColorG:
            return static_cast<const Image*>(c)->color.g;
        case TrackProperty::ColorB:
            return static_cast<const Image*>(c)->color.b;
        case TrackProperty::ColorA:
            return static_cast<const Image*>(c)->color.a;
        case TrackProperty::GroupAlpha:
            return static_cast<const PanelGroup*>(c)->alpha;
        case TrackProperty::Active:
            return o.ActiveSelf() ? 1.0f : 0.0f;
        // A picture has no number to blend. Its slot carries a key instead, and discrete tracks
        // never use the rest value.
        case TrackProperty::Picture:
            return 0;
        case TrackProperty::AnchoredX:
            return o.AnchoredPosition().x;
        case TrackProperty::AnchoredY:
            return o.AnchoredPosition().y;
        case TrackProperty::SizeX:
            return o.SizeDelta().x;
        case TrackProperty::SizeY:
            return o.SizeDelta().y;
    }
    return 0;
}

}  // namespace

// Names must match exactly, including case; `out` is left untouched when none does.
bool TrackPropertyFromName(std::string_view name, TrackProperty& out) {
    for (int i = 0; i < kPropertyCount; ++i)
        if (name == kPropertyNames[i]) {
            out = static_cast<TrackProperty>(i);
            return true;
        }
    return false;
}

const char* TrackPropertyName(TrackProperty p) {
    int i = static_cast<int>(p);
    return i >= 0 && i < kPropertyCount ? kPropertyNames[i] : "?";
}

// The first clip wins when names repeat. The pointer leads into `clips` itself, which lets Bind
// get the clip's index by subtracting clips.data().
const AnimClip* AnimationControllerAsset::FindClip(std::string_view name) const {
    for (const AnimClip& c : clips)
        if (c.name == name)
            return &c;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// AnimationController: set-up

AnimationController::~AnimationController() {
    // The system keeps plain pointers, so a controller destroyed while still listed has to take
    // itself out.
    if (_registered)
        GetWorld().Animation().Remove(this);
}

void AnimationController::VisitFields(FieldVisitor& v) {
    Describe(v, "controller", controller);
}

void AnimationController::VisitOperations(OperationVisitor& v) {
    Operation(v, "Play", [this](const std::string& state) { Play(state); });
    Operation(v, "SetTrigger", [this](const std::string& parameter) { SetTrigger(parameter); });
    Operation(v, "ResetToDefault", [this] { ResetToDefault(); });
}

// The id depends on the name alone, not on an asset, so it can be computed once and kept across
// rebinding. It may be negative, because the unsigned hash is cast to int.
int AnimationController::NameToId(std::string_view name) {
    // FNV-1a, 32 bits.
    uint32_t h = 2166136261u;
    for (char c : name) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and
        // the ids would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void AnimationController::OnCreated() {
    EnsureBound();
}

void AnimationController::OnEnabled() {
    // _registered keeps the controller in the system's list at most once, as Add does not look for
    // duplicates.
    if (_registered)
        return;
    GetWorld().Animation().Add(this);
    _registered = true;
}

void AnimationController::OnDisabled() {
    if (!_registered)
        return;
    GetWorld().Animation().Remove(this);
    _registered = false;
}

void AnimationController::OnDestroyed() {
    // Does nothing if the controller was already disabled, thanks to the _registered test.
    OnDisabled();
}

// One message per key until the next Bind clears the list: the key is the parameter's id, or 0 for
// a missing asset in the calls that change something. This keeps a call repeated every frame from
// flooding the log.
void AnimationController::WarnOnce(int key, const std::string& text) const {
    if (std::find(_warned.begin(), _warned.end(), key) != _warned.end())
        return;
    _warned.push_back(key);
    Log::Warning(Object().Path() + ": animation controller: " + text);
}

// Binding is a cache of the asset's indices, so readers may bind too. Never while applying:
// the slots being written would go away.
bool AnimationController::EnsureBound() const {
    // While ApplyAll runs, a changed controller field is ignored and the old binding is still
    // reported as bound; the first call after the pass picks up the new asset.
    if (_bound != controller && !_applying)
        const_cast<AnimationController*>(this)->Bind();
    return _bound != nullptr;
}

// Turns names into indices once, so that evaluation never compares strings.
void AnimationController::Bind() {
    // Everything is cleared before the null test, so unsetting the controller leaves no stale
    // indices. Parameter values, layer weights and state times start afresh. Parameters, slots and
    // tracks keep pointers into the asset, which must therefore stay alive and unchanged while
    // bound.
    _bound = controller;
    _layers.clear();
    _params.clear();
    _graph.clear();
    _conditions.clear();
    _slots.clear();
    _tracks.clear();
    _clipTracks.clear();
    _warned.clear();
    if (!_bound)
        return;
    const AnimationControllerAsset& a = *_bound;
    const std::string& file = a.path;

    // Triggers start unset whatever default the asset gives. Entries keep the asset's order, so an
    // index found in a.parameters is also valid in _params.
    for (const AnimParameter& p : a.parameters)
        _params.push_back({NameToId(p.name), p.type,
                           p.type == AnimParameterType::Trigger ? 0.0f : p.defaultValue, &p});

    for (const AnimClip& clip : a.clips) {
        // Each clip gets a pair of first index and count into _tracks, even when it has no usable
        // track, so a clip's index also finds its pair. Clips with 3 and 2 usable tracks get (0,
        // 3) and (3, 2).
        _clipTracks.emplace_back(_tracks.size(), 0);
        for (const AnimTrack& t : clip.tracks) {
            if (t.keys.empty())
                continue;
            // Tracks of different clips with the same path and property share one slot; this is
            // what lets a higher layer blend over what a lower one wrote.
            int slot = -1;
            for (size_t i = 0; i < _slots.size(); ++i)
                if (_slots[i].property == t.property && *_slots[i].path == t.path)
                    slot = static_cast<int>(i);
            if (slot < 0) {
                slot = static_cast<int>(_slots.size());
                Slot s;
                s.path = &t.path;
                s.property = t.property;
                _slots.push_back(std::move(s));
            }
            _tracks.push_back({&t, slot});
            ++_clipTracks.back().second;
        }
    }

    auto paramIndex = [&](const std::string& name) {
        for (size_t i = 0; i < a.parameters.size(); ++i)
            if (a.parameters[i].name == name)
                return static_cast<int>(i);
        return -1;
    };
    for (const AnimLayer& layer : a.layers) {
        BoundLayer bl;
        auto stateIndex = [&](std::string_view name) {
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == name)
                    return static_cast<int>(i);
            return -1;
        };
        for (const AnimState& s : layer.states) {
            BoundState bs;
            bs.speed = s.speed;
            if (!s.clip.empty()) {
                const AnimClip* c = a.FindClip(s.clip);
                if (c)
                    bs.clip = static_cast<int>(c - a.clips.data());
                else
                    Log::Error(file + ": state \"" + s.name + "\" has no clip \"" + s.clip + "\"");
            }
            // A state whose clip is missing is still added, because Play and CurrentStateName use
            // one index for both this list and the asset's states.
            bl.states.push_back(bs);
        }
        if (!layer.defaultState.empty()) {
            // An unknown default state is reported and replaced by the first one, as max(0, -1) is
            // 0.
            bl.defaultState = std::max(0, stateIndex(layer.defaultState));
            if (stateIndex(layer.defaultState) < 0)
                Log::Error(file + ": layer \"" + layer.name + "\" has no default state \"" +
                           layer.defaultState + "\"");
        }
        // Transitions from "*" are stored first, so they take precedence over those from a named
        // state wherever they stand in the asset. Within each group the asset's order decides,
        // since TryTransition takes the first that passes.
        for (int pass = 0; pass < 2; ++pass)
            for (const AnimTransition& t : layer.transitions) {
                bool any = t.from == "*";
                if (any != (pass == 0))
                    continue;
                // A `from` of -1 means any state. The first condition's index is taken before the
                // conditions are appended: transitions with 2 and then 1 conditions get first 0,
                // count 2 and first 2, count 1.
                BoundTransition bt{any ? -1 : stateIndex(t.from),
                                   stateIndex(t.to),
                                   t.hasExitTime,
                                   t.exitTime,
                                   _conditions.size(),
                                   t.conditions.size()};
                bool ok = (any || bt.from >= 0) && bt.to >= 0;
                for (const AnimCondition& c : t.conditions) {
                    int p = paramIndex(c.parameter);
                    ok = ok && p >= 0;
                    _conditions.push_back({p, c.mode, c.threshold});
                }
                // Only transitions whose states and parameters all exist are kept, so
                // TryTransition and ConditionHolds can index without checks. The conditions of a
                // rejected one stay in _conditions, where no transition refers to them.
                if (ok)
                    bl.transitions.push_back(bt);
                else
                    Log::Error(file + ": transition \"" + t.from + "\" -> \"" + t.to +
                               "\" names an unknown state or parameter");
            }
        _graph.push_back(std::move(bl));
        LayerState ls;
        ls.weight = layer.defaultWeight;
        // A layer without states holds -1, which the readers of `state` test for before indexing.
        // The start state is set here directly, not through EnterState, so binding traces no state
        // change.
        ls.state = _graph.back().states.empty() ? -1 : _graph.back().defaultState;
        _layers.push_back(ls);
    }

    // Finding the objects now records their rest values before this binding has written anything.
    // A slot that finds nothing is tried again when it is next used.
    for (Slot& s : _slots)
        Resolve(s);
}

// ---------------------------------------------------------------------------------------------
// Parameters

AnimationController::ParamValue* AnimationController::FindParam(int id) {
    for (ParamValue& p : _params)
        if (p.id == id)
            return &p;
    return nullptr;
}

const AnimationController::ParamValue* AnimationController::FindParam(int id) const {
    for (const ParamValue& p : _params)
        if (p.id == id)
            return &p;
    return nullptr;
}

void AnimationController::StoreParam(ParamValue& p, float value) {
    // Only changes are traced. Setting a trigger that is already set does nothing, so two calls
    // before a transition count as one.
    if (p.value == value)
        return;
    p.value = value;
    if (GetWorld().Tracing())
        GetWorld().TraceWrite(TraceEvent("param")
                                  .Str("object", Object().Path())
                                  .Str("name", p.def->name)
                                  .Num("value", value));
}

// Every parameter type is stored as a float, and the type must match exactly. A failure warns once
// and changes nothing. A successful call only stores the value; transitions look at it in the next
// Evaluate.
void AnimationController::SetParam(int id, float value, AnimParameterType expected) {
    if (!EnsureBound()) {
        WarnOnce(0, "no controller asset");
        return;
    }
    ParamValue* p = FindParam(id);
    if (!p) {
        WarnOnce(id, "no parameter with id " + std::to_string(id));
        return;
    }
    if (p->type != expected) {
        WarnOnce(id, "parameter \"" + p->def->name + "\" has another type");
        return;
    }
    StoreParam(*p, value);
}

void AnimationController::SetBool(int id, bool value) {
    SetParam(id, value ? 1.0f : 0.0f, AnimParameterType::Bool);
}
void AnimationController::SetInteger(int id, int value) {
    // A float holds whole numbers exactly only up to 16,777,216 in size; larger ones may be
    // rounded.
    SetParam(id, static_cast<float>(value), AnimParameterType::Int);
}
void AnimationController::SetFloat(int id, float value) {
    SetParam(id, value, AnimParameterType::Float);
}
void AnimationController::SetTrigger(int id) {
    // Stays set until a transition that tests it is taken, or until ResetToDefault or a rebind
    // clears it.
    SetParam(id, 1, AnimParameterType::Trigger);
}

bool AnimationController::GetBool(int id) const {
    const ParamValue* p = EnsureBound() ? FindParam(id) : nullptr;
    if (!p)
        WarnOnce(id, "no parameter with id " + std::to_string(id));
    // The getters do not check the type: here any parameter other than 0 reads as true, and an
    // unknown one as false.
    return p && p->value != 0;
}
int AnimationController::GetInteger(int id) const {
    const ParamValue* p = EnsureBound() ? FindParam(id) : nullptr;
    if (!p)
        WarnOnce(id, "no parameter with id " + std::to_string(id));
    // Drops the fraction of a Float parameter: 2.7 reads as 2.
    return p ? static_cast<int>(p->value) : 0;
}
float AnimationController::GetFloat(int id) const {
    const ParamValue* p = EnsureBound() ? FindParam(id) : nullptr;
    if (!p)
        WarnOnce(id, "no parameter with id " + std::to_string(id));
    return p ? p->value : 0;
}

// ---------------------------------------------------------------------------------------------
// States

void AnimationController::EnterState(int layer, int state, double time) {
    LayerState& ls = _layers[static_cast<size_t>(layer)];
    // Stored before the trace, which reads the state's name back from the layer. Entering the
    // current state again restarts it at `time` and is traced too.
    ls.state = state;
    ls.time = time;
    if (GetWorld().Tracing())
        GetWorld().TraceWrite(TraceEvent("anim")
                                  .Str("object", Object().Path())
                                  .Int("layer", layer)
                                  .Str("state", CurrentStateName(layer)));
}

void AnimationController::Play(std::string_view state, int layer, float normalizedTime) {
    if (!EnsureBound()) {
        WarnOnce(0, "no controller asset");
        return;
    }
    const auto& layers = _bound->layers;
    // A negative layer searches all layers in order and plays the state on the first that has it.
    // With no layers at all `last` is -1, the loop does not run and the warning below is reached.
    int first = layer < 0 ? 0 : layer;
    int last = layer < 0 ? static_cast<int>(layers.size()) - 1 : layer;
    if (layer >= static_cast<int>(layers.size())) {
        Log::Warning(Object().Path() + ": animation controller has no layer " +
                     std::to_string(layer));
        return;
    }
    for (int l = first; l <= last; ++l) {
        const auto& states = layers[static_cast<size_t>(l)].states;
        for (size_t s = 0; s < states.size(); ++s) {
            if (states[s].name != state)
                continue;
            const BoundState& bs = _graph[static_cast<size_t>(l)].states[s];
            float length = bs.clip >= 0 ? _bound->clips[static_cast<size_t>(bs.clip)].length : 0;
            // Layer times are in seconds, so a normalised 0.5 on a clip of length 2 starts at 1.
            // Without a clip length the value is stored as given, and NormalizedTime hands it back
            // the same way.
            EnterState(l, static_cast<int>(s),
                       length > 0 ? normalizedTime * length : normalizedTime);
            // Shows the new state at once instead of at the next evaluation. A disabled controller
            // only remembers the state.
            ApplyNowIfLive();
            return;
        }
    }
    Log::Warning(Object().Path() + ": animation controller has no state \"" + std::string(state) +
                 "\"" + (layer < 0 ? "" : " on layer " + std::to_string(layer)));
}

void AnimationController::ResetToDefault() {
    if (!EnsureBound())
        return;
    for (ParamValue& p : _params)
        StoreParam(p, p.type == AnimParameterType::Trigger ? 0.0f : p.def->defaultValue);
    // Restores weights and states, skipping layers without states. Applying afterwards writes only
    // what the default states' clips animate; a property that only other clips touch keeps its
    // last value.
    for (size_t l = 0; l < _layers.size(); ++l) {
        _layers[l].weight = _bound->layers[l].defaultWeight;
        if (!_graph[l].states.empty())
            EnterState(static_cast<int>(l), _graph[l].defaultState, 0);
    }
    ApplyNowIfLive();
}

int AnimationController::LayerCount() const {
    // Binds as a side effect, so callers that check a layer against this count can then index
    // _layers.
    EnsureBound();
    return static_cast<int>(_layers.size());
}

float AnimationController::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= LayerCount())
        return 0;
    return _layers[static_cast<size_t>(layer)].weight;
}

void AnimationController::SetLayerWeight(int layer, float weight) {
    EnsureBound();
    if (layer < 0 || layer >= LayerCount()) {
        Log::Warning(Object().Path() + ": animation controller has no layer " +
                     std::to_string(layer));
        return;
    }
    // Takes effect at the next apply. For layer 0 the weight is stored and reported, but Apply
    // uses full weight there.
    _layers[static_cast<size_t>(layer)].weight = Clamp01(weight);
}

// Gives nullptr for a layer out of range, a layer without a state and a state without a clip, so
// callers need only one test.
const AnimClip* AnimationController::ClipOf(int layer) const {
    if (layer < 0 || layer >= LayerCount() || !_bound)
        return nullptr;
    int state = _layers[static_cast<size_t>(layer)].state;
    if (state < 0)
        return nullptr;
    int clip = _graph[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].clip;
    return clip >= 0 ? &_bound->clips[static_cast<size_t>(clip)] : nullptr;
}

const std::string& AnimationController::CurrentStateName(int layer) const {
    // The result is a reference, so the empty answer needs a string that outlives the call. Other
    // results refer to names inside the bound asset.
    static const std::string none;
    if (layer < 0 || layer >= LayerCount() || !_bound)
        return none;
    int state = _layers[static_cast<size_t>(layer)].state;
    return state < 0
               ? none
               : _bound->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].name;
}

float AnimationController::CurrentStateLength(int layer) const {
    const AnimClip* clip = ClipOf(layer);
    return clip ? clip->length : 0;
}

float AnimationController::NormalizedTime(int layer) const {
    if (layer < 0 || layer >= LayerCount())
        return 0;
    double time = _layers[static_cast<size_t>(layer)].time;
    const AnimClip* clip = ClipOf(layer);
    // Not wrapped for looping clips: 5 seconds into a clip of length 2 gives 2.5, so whole loops
    // are counted. Without a clip length the raw time is returned.
    return static_cast<float>(clip && clip->length > 0 ? time / clip->length : time);
}

float AnimationController::CurrentNormalizedTime(int layer) const {
    return NormalizedTime(layer);
}

// The test for a negative state keeps an empty name from matching a layer that has no state, for
// which CurrentStateName gives an empty string.
bool AnimationController::IsInState(std::string_view state, int layer) const {
    if (layer < 0 || layer >= LayerCount() || _layers[static_cast<size_t>(layer)].state < 0)
        return false;
    return CurrentStateName(layer) == state;
}

// ---------------------------------------------------------------------------------------------
// Evaluation

bool AnimationController::ConditionHolds(const BoundCondition& c) const {
    // All types compare as floats, and equality is exact, which suits Bool and Int values better
    // than computed Float ones.
    float v = _params[static_cast<size_t>(c.param)].value;
    switch (c.mode) {
        case ConditionMode::If:
            return v != 0;
        case ConditionMode::IfNot:
            return v == 0;
        case ConditionMode::Equals:
            return v == c.threshold;
        case ConditionMode::NotEqual:
            return v != c.threshold;
        case ConditionMode::Greater:
            return v > c.threshold;
        case ConditionMode::Less:
            return v < c.threshold;
    }
    return false;
}

// At most one transition a layer and evaluation, so a cycle of satisfied transitions cannot spin.
bool AnimationController::TryTransition(int layer) {
    const BoundLayer& bl = _graph[static_cast<size_t>(layer)];
    int current = _layers[static_cast<size_t>(layer)].state;
    for (const BoundTransition& t : bl.transitions) {
        // A transition from any state is skipped when its target is already current; otherwise it
        // would restart that state at every evaluation while its conditions hold. A named state
        // may still lead to itself.
        if (t.from >= 0 ? t.from != current : t.to == current)
            continue;
        // As the time counts on through loops, an exit time of 0.9 is met from 0.9 of the first
        // loop onwards, not once in each loop.
        if (t.hasExitTime && NormalizedTime(layer) + kTimeSlack < t.exitTime)
            continue;
        bool holds = true;
        for (size_t i = 0; holds && i < t.conditionCount; ++i)
            holds = ConditionHolds(_conditions[t.firstCondition + i]);
        if (!holds)
            continue;
        // Triggers are used up only once all conditions hold, so a failed attempt leaves them set.
        // Layers run in order, so a trigger spent by one layer is no longer seen by later ones in
        // the same evaluation.
        for (size_t i = 0; i < t.conditionCount; ++i) {
            ParamValue& p = _params[static_cast<size_t>(_conditions[t.firstCondition + i].param)];
            if (p.type == AnimParameterType::Trigger)
                StoreParam(p, 0);
        }
        // The new state starts at 0; time run past the exit point is not carried over.
        EnterState(layer, t.to, 0);
        return true;
    }
    return false;
}

void AnimationController::Evaluate(double dt) {
    if (!IsActiveAndEnabled() || !EnsureBound())
        return;
    for (size_t l = 0; l < _layers.size(); ++l) {
        LayerState& ls = _layers[l];
        if (ls.state < 0)
            continue;
        // Time moves before the transition is tried, so exit times see this frame. A state entered
        // now is shown at its time 0 by the ApplyAll below.
        ls.time += dt * _graph[l].states[static_cast<size_t>(ls.state)].speed;
        TryTransition(static_cast<int>(l));
    }
    ApplyAll();
}

void AnimationController::ApplyNowIfLive() {
    if (IsActiveAndEnabled())
        ApplyAll();
}

// Layers in order; each writes its clip's values into the slots, blended by its weight.
void AnimationController::Apply(int layer) {
    const AnimClip* clip = ClipOf(layer);
    if (!clip)
        return;
    // The lowest layer is the base and always counts in full.
    float weight = layer == 0 ? 1.0f : Clamp01(_layers[static_cast<size_t>(layer)].weight);
    if (weight <= 0)
        return;
    float t = ClipTime(*clip, _layers[static_cast<size_t>(layer)].time);
    auto [first, count] = _clipTracks[static_cast<size_t>(clip - _bound->clips.data())];
    for (size_t i = first; i < first + count; ++i) {
        const AnimTrack& track = *_tracks[i].track;
        Slot& s = _slots[static_cast<size_t>(_tracks[i].slot)];
        if (Discrete(track.property)) {
            // A value that cannot be mixed is taken whole from half weight upwards, replacing what
            // a lower layer chose.
            if (weight < 0.5f)
                continue;
            // With a key at 0.5, a time of 0.499995 plus the slack of 0.00001 passes it, so the
            // switch does not come a frame late.
            size_t k = KeyAt(track.keys, t + kKeySlack);
            s.value = track.keys[k].value;
            s.key = &track.keys[k];
        } else {
            float v = Sample(track, t);
            // A partial weight blends over what a lower layer wrote in this pass: 1 below and 2
            // here at weight 0.25 give 1.25. If none wrote, it blends from the rest value;
            // starting from the current value would creep towards the clip's value frame by frame.
            // Without a rest value the clip's own value is used.
            if (weight >= 1)
                s.value = v;
            else if (s.written)
                s.value = Lerp(s.value, v, weight);
            else
                s.value = Lerp(Resolve(s) ? s.rest : v, v, weight);
        }
        s.written = true;
    }
}

void AnimationController::ApplyAll() {
    // A nested run would clear the written flags of slots still waiting to be written. The state
    // set by the nested Play is already stored and shows at the next apply.
    if (_applying)
        return;  // a write woke a component that played this controller again
    _applying = true;
    for (Slot& s : _slots)
        s.written = false;
    // All layers finish blending before any object is touched, so no half-blended value reaches
    // the scene.
    for (int l = 0; l < LayerCount(); ++l)
        Apply(l);
    for (Slot& s : _slots)
        if (s.written)
            Write(s);
    _applying = false;
}

// The slot's object (and component), found again only when the one found before is gone.
SceneObject* AnimationController::Resolve(Slot& s) {
    SceneObject* o = s.object.Get();
    bool fresh = false;
    if (!o) {
        // An empty path means the controller's own object; other paths are searched from it.
        o = s.path->empty() ? &Object() : Object().Find(*s.path);
        if (!o) {
            if (!s.warned)
                Log::Warning(Object().Path() + ": animation track path \"" + *s.path +
                             "\" finds nothing");
            // One flag serves both failures, so a slot warns once per binding even though the
            // search is repeated at later uses.
            s.warned = true;
            return nullptr;
        }
        s.object = o;
        // The old component belonged to the object that is gone, so it has to be looked up again
        // on the new one.
        s.component = nullptr;
        fresh = true;
    }
    bool needsImage = OnImage(s.property);
    if ((needsImage || s.property == TrackProperty::GroupAlpha) && !s.component) {
        Component* c = needsImage ? static_cast<Component*>(o->GetComponent<Image>())
                                  : static_cast<Component*>(o->GetComponent<PanelGroup>());
        if (!c) {
            if (!s.warned)
                Log::Warning(o->Path() + ": animation track " + TrackPropertyName(s.property) +
                             " needs " + (needsImage ? "an Image" : "a PanelGroup"));
            s.warned = true;
            return nullptr;
        }
        s.component = c;
        fresh = true;
    }
    // Read only when something was newly found: later the property would already hold an animated
    // value, and blending from it would drift.
    if (fresh)
        s.rest = Read(*o, s.component.Get(), s.property);
    return o;
}

void AnimationController::Write(Slot& s) {
    SceneObject* o = Resolve(s);
    if (!o)
        return;
    float v = s.value;
    // Resolve has returned an object, so for the Image properties the component is present here.
    auto image = [&] { return static_cast<Image*>(s.component.Get()); };
    switch (s.property) {
        case TrackProperty::PositionX: {
            // Each slot holds one axis. Reading the whole vector first keeps the other axes, which
            // other slots or game code may have set.
            Vec3 p = o->LocalPosition();
            p.x = v;
            o->SetLocalPosition(p);
            break;
        }
        case TrackProperty::PositionY: {
            Vec3 p = o->LocalPosition();
            p.y = v;
            o->SetLocalPosition(p);
            break;
        }
        case TrackProperty::PositionZ: {
            Vec3 p = o->LocalPosition();
            p.z = v;
            o->SetLocalPosition(p);
            break;
        }
        case TrackProperty::ScaleX: {
            Vec3 sc = o->LocalScale();
            sc.x = v;
            o->SetLocalScale(sc);
            break;
        }
        case TrackProperty::ScaleY: {
            Vec3 sc = o->LocalScale();
            sc.y = v;
            o->SetLocalScale(sc);
            break;
        }
        case TrackProperty::Rotation:
            o->SetLocalRotation(v);
            break;
        case TrackProperty::ColorR:
            image()->color.r = v;
            break;
        case TrackProperty::ColorG:
            image()->color.g = v;
            break;
        case TrackProperty::ColorB:
            image()->color.b = v;
            break;
        case TrackProperty::ColorA:
            image()->color.a = v;
            break;
        case TrackProperty::GroupAlpha:
            static_cast<PanelGroup*>(s.component.Get())->alpha = v;
            break;
        case TrackProperty::Active:
            // Matches Read, which reports an active object as 1 and an inactive one as 0.
            o->SetActive(v >= 0.5f);
            break;
        case TrackProperty::Picture:
            // Discrete tracks store the key in force in Apply, because the picture lies in the key
            // and not in the numeric value.
            if (s.key)
                image()->picture = s.key->picture;
            break;
        case TrackProperty::AnchoredX:
            o->SetAnchoredPosition({v, o->AnchoredPosition().y});
            break;
        case TrackProperty::AnchoredY:
            o->SetAnchoredPosition({o->AnchoredPosition().x, v});
            break;
        case TrackProperty::SizeX:
            o->SetSizeDelta({v, o->SizeDelta().y});
            break;
        case TrackProperty::SizeY:
            o->SetSizeDelta({o->SizeDelta().x, v});
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// AnimationSystem

void AnimationSystem::Add(AnimationController* c) {
    // May run during Evaluate; the controller then lies beyond the count taken there.
    _controllers.push_back(c);
}

void AnimationSystem::Remove(AnimationController* c) {
    if (!_evaluating) {
        std::erase(_controllers, c);
        return;
    }
    // Evaluating: keep the indices still, drop the holes afterwards.
    auto it = std::find(_controllers.begin(), _controllers.end(), c);
    if (it == _controllers.end())
        return;
    *it = nullptr;
    // Counted so that Evaluate sweeps the list only when something was removed. A controller added
    // again in the same pass gets a new entry at the end.
    ++_holes;
}

void AnimationSystem::Evaluate(double dt) {
    _evaluating = true;
    // Controllers made live while evaluating wait for the next frame.
    size_t n = _controllers.size();
    // Goes by index because Add may grow the vector and invalidate iterators; the null test skips
    // controllers removed earlier in this pass.
    for (size_t i = 0; i < n; ++i)
        if (AnimationController* c = _controllers[i])
            c->Evaluate(dt);
    _evaluating = false;
    if (_holes) {
        std::erase(_controllers, nullptr);
        _holes = 0;
    }
}

}  // namespace Platform
