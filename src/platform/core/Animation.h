#pragma once
// Animation controllers: data assets (parameters, layers, states, clips with keyframed tracks,
// transitions) and the AnimationController component that plays one on its object.
//
// A track animates a property of the controller's object or of a descendant given by a relative
// path ("" is the object itself, "Badge/Star" a descendant). Parameters are addressed by the id
// NameToId(name). Every state change ("anim") and parameter change ("param") is traced.
//
// Each frame every live controller advances its layers by dt times the state's speed, then each
// layer fires at most one transition ("*" ones first; one never re-enters the state it is in),
// switching at once to the target state at time 0; a trigger that a firing transition tests is
// cleared. Then the layers apply their clips in order: layer 0 fully, a higher layer mixed over
// the lower ones by its weight (over the value the property had when bound, where no lower layer
// animates it); Active and Picture come from the highest layer of weight 0.5 or more.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Object.h"

namespace Platform {

enum class AnimParameterType { Bool, Int, Float, Trigger };

struct AnimParameter {
    std::string name;
    AnimParameterType type = AnimParameterType::Bool;
    float defaultValue = 0;
};

// Animatable properties. Colour channels and ColorA act on the object's Image; GroupAlpha on its
// PanelGroup; Active on the object's active flag (value >= 0.5 is active); Picture swaps the
// Image's picture (step keys only); Anchored* and Size* on the UI rectangle.
enum class TrackProperty {
    PositionX,
    PositionY,
    PositionZ,
    ScaleX,
    ScaleY,
    Rotation,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    GroupAlpha,
    Active,
    Picture,
    AnchoredX,
    AnchoredY,
    SizeX,
    SizeY,
};
bool TrackPropertyFromName(std::string_view name, TrackProperty& out);
const char* TrackPropertyName(TrackProperty p);

struct Keyframe {
    float time = 0;  // seconds from the clip's start
    float value = 0;
    std::shared_ptr<const Picture> picture;  // Picture tracks
};

struct AnimTrack {
    std::string path;  // relative to the controller's object
    TrackProperty property = TrackProperty::PositionX;
    bool step = false;           // hold each key's value until the next key (else linear)
    std::vector<Keyframe> keys;  // sorted by time
};

struct AnimClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimTrack> tracks;
};

enum class ConditionMode { If, IfNot, Equals, NotEqual, Greater, Less };

struct AnimCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimTransition {
    std::string from;  // a state name, or "*" for any state
    std::string to;
    std::vector<AnimCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;  // normalized time of `from` at or after which the transition may fire
};

struct AnimState {
    std::string name;
    std::string clip;  // clip name; empty: a state that animates nothing
    float speed = 1;
};

struct AnimLayer {
    std::string name;
    float defaultWeight = 1;
    std::string defaultState;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
};

class AnimationControllerAsset : public Asset {
public:
    AssetKind Kind() const override { return AssetKind::AnimationController; }
    std::vector<AnimParameter> parameters;
    std::vector<AnimLayer> layers;
    std::vector<AnimClip> clips;
    const AnimClip* FindClip(std::string_view name) const;
};

class AnimationController : public Component {
    CLINIC_COMPONENT(AnimationController)
public:
    std::shared_ptr<const AnimationControllerAsset> controller;

    ~AnimationController() override;
    void VisitFields(FieldVisitor& v) override;
    // "Play" (state name), "SetTrigger" (parameter name), "ResetToDefault".
    void VisitOperations(OperationVisitor& v) override;

    // The name-to-identifier function for parameters (stable across runs and builds).
    static int NameToId(std::string_view name);

    // Parameters: by id or by name. Unknown parameters are logged once and ignored.
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(NameToId(name), value); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(NameToId(name)); }
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(NameToId(name), value); }
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(NameToId(name)); }
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(NameToId(name), value); }
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(NameToId(name)); }
    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(NameToId(name)); }

    // Plays a state by name on a layer (-1: the first layer that has it) from a normalized time.
    // Takes effect at once: the state's values at that time are applied now.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    // Every layer back to its default state at time 0 and its default weight, parameters back to
    // their defaults; the values at time 0 are applied now.
    void ResetToDefault();

    int LayerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // The current state of a layer: its name, its clip's length in seconds (0 without a clip),
    // and the normalized time (seconds played / length; keeps growing past 1 for loops; seconds
    // played for a state without a clip).
    const std::string& CurrentStateName(int layer = 0) const;
    float CurrentStateLength(int layer = 0) const;
    float CurrentNormalizedTime(int layer = 0) const;
    bool IsInState(std::string_view state, int layer = 0) const;

    // Advances the layers by dt (frozen while disabled), fires transitions, applies the tracks.
    void Evaluate(double dt);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    struct LayerState {
        int state = -1;   // index into the layer's states
        double time = 0;  // seconds in the state
        float weight = 1;
    };
    struct ParamValue {
        int id;
        AnimParameterType type;
        float value;
        const AnimParameter* def;  // inside _bound
    };
    // One animated property of one object. Tracks of every clip that write the same property
    // share a slot, so layers can blend into it.
    struct Slot {
        const std::string* path;
        TrackProperty property;
        Ref<SceneObject> object;
        Ref<Component> component;  // the Image or PanelGroup, for the properties on those
        float rest = 0;  // the value before animation: what a partly weighted layer blends from
        bool warned = false;
        // This evaluation's result.
        bool written = false;
        float value = 0;
        const Keyframe* key = nullptr;  // Picture
    };
    struct BoundTrack {
        const AnimTrack* track;
        int slot;
    };
    struct BoundState {
        int clip = -1;  // index into the asset's clips
        float speed = 1;
    };
    struct BoundCondition {
        int param;  // index into _params
        ConditionMode mode;
        float threshold;
    };
    struct BoundTransition {
        int from;  // -1: any state
        int to;
        bool hasExitTime;
        float exitTime;
        size_t firstCondition, conditionCount;  // in _conditions
    };
    struct BoundLayer {
        std::vector<BoundState> states;
        std::vector<BoundTransition> transitions;  // any-state ones first
        int defaultState = 0;
    };

    void Bind();
    bool EnsureBound() const;
    void EnterState(int layer, int state, double time);
    bool TryTransition(int layer);
    bool ConditionHolds(const BoundCondition& c) const;
    void Apply(int layer);
    void ApplyAll();
    void ApplyNowIfLive();
    SceneObject* Resolve(Slot& slot);
    void Write(Slot& slot);
    const AnimClip* ClipOf(int layer) const;
    float NormalizedTime(int layer) const;
    ParamValue* FindParam(int id);
    const ParamValue* FindParam(int id) const;
    void SetParam(int id, float value, AnimParameterType expected);
    void StoreParam(ParamValue& p, float value);
    void WarnOnce(int key, const std::string& text) const;

    std::shared_ptr<const AnimationControllerAsset> _bound;
    std::vector<LayerState> _layers;
    std::vector<ParamValue> _params;
    std::vector<BoundLayer> _graph;
    std::vector<BoundCondition> _conditions;
    std::vector<Slot> _slots;
    std::vector<BoundTrack> _tracks;
    std::vector<std::pair<size_t, size_t>> _clipTracks;  // per clip: first track, count
    mutable std::vector<int> _warned;                    // keys of problems already logged
    bool _registered = false;                            // in the world's AnimationSystem
    bool _applying = false;
};

class AnimationSystem {
public:
    void Add(AnimationController* c);
    void Remove(AnimationController* c);
    // Advances every live controller by dt and applies its tracks (step 8 of the frame).
    void Evaluate(double dt);
    size_t Count() const { return _controllers.size() - _holes; }

private:
    std::vector<AnimationController*> _controllers;
    bool _evaluating = false;
    size_t _holes = 0;  // entries removed while evaluating
};

}  // namespace Platform
