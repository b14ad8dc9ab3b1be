/*
 * Runs the game world one frame at a time and owns the lifetime of its scenes, objects and
 * components. Step advances the clock, does a pending scene load, then drives callbacks, input,
 * physics, routines, animation and drawing in a fixed order, with births flushed between phases
 * and destroys carried out near the end. Two scenes are held, the active one and one for survivors
 * of a scene change. UpdateLiveness decides when a component gets its created, enabled and
 * disabled callbacks, and keeps the shared live list that ForEachLive walks. Deferred work refers
 * to objects by handle, so a target that is gone is skipped.
 */
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Animation.h"
#include "platform/core/Audio.h"
#include "platform/core/Contacts.h"
#include "platform/core/Log.h"
#include "platform/core/Particles.h"
#include "platform/core/Ui.h"

namespace Platform {
namespace {

// Forwards to the real store and traces every write.
class TracedPrefs : public PreferenceStore {
public:
    TracedPrefs(World& world, PreferenceStore& inner) : _world(world), _inner(inner) {}
    std::optional<std::string> GetString(std::string_view key) const override {
        return _inner.GetString(key);
    }
    bool SetString(std::string_view key, std::string_view value) override {
        // The write goes first so that the trace can carry its result; a failed write is traced
        // too, with ok false.
        bool ok = _inner.SetString(key, value);
        _world.TraceWrite(TraceEvent("prefs").Str("key", key).Str("value", value).Bool("ok", ok));
        return ok;
    }
    bool DeleteKey(std::string_view key) override {
        bool ok = _inner.DeleteKey(key);
        _world.TraceWrite(
            TraceEvent("prefs").Str("key", key).Str("deleted", "true").Bool("ok", ok));
        return ok;
    }
    std::optional<std::string> UpdateString(std::string_view key, const Change& change) override {
        // An empty result is traced as value "" with ok false, so ok is what tells it apart from a
        // stored empty string.
        std::optional<std::string> value = _inner.UpdateString(key, change);
        _world.TraceWrite(TraceEvent("prefs")
                              .Str("key", key)
                              .Str("value", value.value_or(""))
                              .Bool("ok", !!value));
        return value;
    }
    std::vector<std::string> Keys() const override { return _inner.Keys(); }
    bool Refresh() override { return _inner.Refresh(); }

private:
    World& _world;
    // Not owned: World::SetPrefs replaces the store and this wrapper together.
    PreferenceStore& _inner;
};

}  // namespace

World::World(WorldOptions options)
    : _options(options),
      _screen(options.screen),
      _random(options.seed),
      _contacts(std::make_unique<ContactSystem>()),
      _animation(std::make_unique<AnimationSystem>()),
      _particles(std::make_unique<ParticleSystem>()),
      _audio(std::make_unique<AudioSystem>(*this)),
      _ui(std::make_unique<UiSystem>(*this)),
      _adverts(std::make_unique<AdvertSystem>(*this)) {
    // Build index -1 marks a scene that comes from no registry entry. Both scenes exist from here
    // on, so the rest of the class uses them without a null check.
    _active.reset(new Scene(*this, "", -1));
    _survivors.reset(new Scene(*this, "Survivors", -1));
    // Gives Prefs() something to return before the program installs its own store.
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
}

World::~World() {
    // The log sink captures this world, so it has to be removed before the world goes.
    SetTrace(nullptr);
    _routines.StopAll();
    // Free every object without callbacks into a half-torn world.
    _active->_roots.clear();
    _survivors->_roots.clear();
    _coming.reset();
    _adverts->SetNetwork(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Scenes

bool World::LoadScene(std::string_view pathOrName) {
    int index = _registry.Resolve(pathOrName);
    if (index < 0) {
        Log::Error("no scene named \"" + std::string(pathOrName) + "\"");
        return false;
    }
    // Only noted here; the next Step does the load, so the caller's scene stays whole until then.
    // A second request before that replaces the first.
    _pendingScene = index;
    return true;
}

bool World::PrepareScene(std::string_view pathOrName) {
    const int index = _registry.Resolve(pathOrName);
    const SceneEntry* entry = _registry.Entry(index);
    if (!entry)
        return false;
    // Also true when that build failed: the result is kept in _comingBuilt, and DoLoadScene
    // reports it when the scene is loaded.
    if (_coming && _coming->_buildIndex == index)
        return true;  // built already
    // Must come before the build, since it also clears _comingBirths, which the new scene's
    // objects are about to fill.
    DropComingScene();
    auto coming = std::unique_ptr<Scene>(new Scene(*this, entry->path, index));
    // Its objects are noted for a birth of their own, at the load.
    _buildingAhead = true;
    _comingBuilt = entry->build(*coming);
    _buildingAhead = false;
    _coming = std::move(coming);
    return true;
}

void World::DropComingScene() {
    _coming.reset();
    _comingBirths.clear();
}

// Loads at once instead of at the next Step. The old scene's objects are freed before this
// returns, so the caller must not go on using references to them.
bool World::LoadSceneNow(std::string_view pathOrName) {
    int index = _registry.Resolve(pathOrName);
    if (index < 0) {
        Log::Error("no scene named \"" + std::string(pathOrName) + "\"");
        return false;
    }
    return DoLoadScene(index);
}

Scene& World::NewEmptyScene(std::string path) {
    for (auto& r : _active->_roots)
        MarkDestroying(*r);
    // Destroy callbacks run while the old scene is still the active one; only afterwards is it
    // replaced.
    FlushDestroys(true);
    DropComingScene();
    _active.reset(new Scene(*this, std::move(path), -1));
    _sceneStarted = true;
    return *_active;
}

bool World::DoLoadScene(int index) {
    const SceneEntry* entry = _registry.Entry(index);
    // Checked before anything is torn down, so an unknown index leaves the current scene as it
    // was.
    if (!entry)
        return false;
    for (auto& r : _active->_roots)
        MarkDestroying(*r);
    FlushDestroys(true);
    // The scene built ahead for this load is taken as it is (never born, it has had no
    // callbacks); any other is thrown away.
    const bool ahead = _coming && _coming->_buildIndex == index;
    std::vector<HandleId> comingBirths;
    if (ahead) {
        _active = std::move(_coming);
        comingBirths.swap(_comingBirths);
    } else {
        DropComingScene();
        _active.reset(new Scene(*this, entry->path, index));
    }
    ++_sceneLoads;
    // While this is false FreeObject writes no destroy lines. The old scene's objects were freed
    // above, so theirs come before the scene line.
    _sceneStarted = false;
    TraceWrite(TraceEvent("scene").Str("path", entry->path));
    // The births noted while building ahead join the normal queue, so FlushBirths below brings
    // this scene to life the same way as one built just now.
    if (ahead)
        _births.insert(_births.end(), comingBirths.begin(), comingBirths.end());
    const bool built = ahead ? _comingBuilt : entry->build(*_active);
    if (!built)
        Log::Error("scene \"" + entry->path + "\" could not be built");
    FlushBirths();
    _sceneStarted = true;
    return built;
}

void World::KeepAcrossScenes(SceneObject& object) {
    // Already a root among the survivors, so there is nothing to move.
    if (object._scene == _survivors.get() && !object._parent)
        return;
    auto& from = object._parent ? object._parent->_children : object._scene->_roots;
    int index = object.SiblingIndex();
    if (index < 0)
        return;
    // Holds the object while it belongs to no list; erasing the emptied slot then frees nothing.
    std::unique_ptr<SceneObject> self = std::move(from[static_cast<size_t>(index)]);
    from.erase(from.begin() + index);
    // Read while _parent is still set, because the position depends on it. For example, a child at
    // local x 20 under an unscaled, unrotated root at x 100 is at 120; without the SetPosition
    // below it would jump to 20 once it had no parent.
    Vec3 world = object.Position();
    object._parent = nullptr;
    object.ForEachInSubtree([&](SceneObject& o) { o._scene = _survivors.get(); });
    _survivors->_roots.push_back(std::move(self));
    object.SetPosition(world);
    // A root has no parent that could switch it off, so the parent's state is passed as active.
    object.RefreshActive(true);
}

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject* World::Find(std::string_view path) const {
    // The active scene wins when both scenes have an object at this path.
    if (SceneObject* o = _active->Find(path))
        return o;
    return _survivors->Find(path);
}

SceneObject* World::FindByName(std::string_view name, bool includeInactive) const {
    SceneObject* found = nullptr;
    ForEachObject([&](SceneObject& o) {
        if (o.Name() == name && (includeInactive || o.ActiveInHierarchy()))
            found = &o;
        // Returning false ends the walk, so the first match counts: parents before children, the
        // active scene before the survivors.
        return found == nullptr;
    });
    return found;
}

void World::ForEachObject(const std::function<bool(SceneObject&)>& visit) const {
    std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
        if (!visit(o))
            return false;
        // Walks by index and reads the size again each time, so a visitor may append children
        // without breaking the loop; those are then visited too.
        for (size_t i = 0; i < o._children.size(); ++i)
            if (!walk(*o._children[i]))
                return false;
        return true;
    };
    for (const Scene* s : {_active.get(), _survivors.get()})
        for (size_t i = 0; i < s->_roots.size(); ++i)
            if (!walk(*s->_roots[i]))
                return;
}

namespace {

// Collects a component's fields in order.
struct CollectFields : FieldVisitor {
    // These refer to the fields inside the visited component, not to copies, so the component must
    // outlive the list.
    std::vector<FieldRef> refs;
    void Field(std::string_view, FieldRef ref) override { refs.push_back(ref); }
};

// Copies field values from a collected list onto a component of the same type.
struct AssignFields : FieldVisitor {
    const std::vector<FieldRef>& from;
    size_t next = 0;
    explicit AssignFields(const std::vector<FieldRef>& f) : from(f) {}
    void Field(std::string_view, FieldRef to) override {
        // Fields are paired by position, so VisitFields has to report the same fields in the same
        // order on both components. On a mismatch the target field keeps its value and the source
        // entry is not used up.
        if (next >= from.size() || from[next].index() != to.index())
            return;
        const FieldRef& src = from[next++];
        std::visit(
            [&](auto dst) {
                using T = decltype(dst);
                // The index check above ensures that both variants hold the same alternative, so
                // this get cannot throw.
                const T& s = std::get<T>(src);
                if constexpr (std::is_pointer_v<T>) {
                    *dst = *s;
                } else if constexpr (std::is_same_v<T, ComponentRefField>) {
                    *dst.id = *s.id;
                } else if constexpr (std::is_same_v<T, ComponentRefListField>) {
                    size_t n = s.size(s.list);
                    // The list is sized first so that each index set below exists.
                    dst.resize(dst.list, n);
                    for (size_t i = 0; i < n; ++i)
                        dst.set(dst.list, i, s.get(s.list, i));
                } else if constexpr (std::is_same_v<T, AssetField>) {
                    dst.set(dst.slot, s.get(s.slot));
                } else if constexpr (std::is_same_v<T, AssetListField>) {
                    size_t n = s.size(s.list);
                    dst.resize(dst.list, n);
                    for (size_t i = 0; i < n; ++i)
                        dst.set(dst.list, i, s.get(s.list, i));
                } else if constexpr (std::is_same_v<T, EnumField>) {
                    dst.set(dst.value, s.get(s.value));
                }
            },
            to);
    }
};

// Re-points references found in the map (original -> copy).
struct RemapFields : FieldVisitor {
    const std::vector<std::pair<HandleId, HandleId>>& map;
    explicit RemapFields(const std::vector<std::pair<HandleId, HandleId>>& m) : map(m) {}
    HandleId Map(HandleId id) const {
        // A binary search, so the map must be sorted by original id, as Clone does. With pairs 5
        // to 21 and 8 to 22, id 8 becomes 22; id 6 lands on the pair for 8, does not match and
        // stays 6. References to things outside the cloned subtree therefore keep their target.
        auto it = std::lower_bound(map.begin(), map.end(), std::make_pair(id, HandleId{}),
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
        return it != map.end() && it->first == id ? it->second : id;
    }
    void Field(std::string_view, FieldRef ref) override {
        if (auto* r = std::get_if<Ref<SceneObject>*>(&ref)) {
            (*r)->SetId(Map((*r)->Id()));
        } else if (auto* l = std::get_if<std::vector<Ref<SceneObject>>*>(&ref)) {
            for (auto& x : **l)
                x.SetId(Map(x.Id()));
        } else if (auto* c = std::get_if<ComponentRefField>(&ref)) {
            *c->id = Map(*c->id);
        } else if (auto* cl = std::get_if<ComponentRefListField>(&ref)) {
            for (size_t i = 0; i < cl->size(cl->list); ++i)
                cl->set(cl->list, i, Map(cl->get(cl->list, i)));
        } else if (auto* e = std::get_if<UiEvent*>(&ref)) {
            // Both the target and an object passed as argument are re-pointed, so a cloned button
            // calls the handler in its own copy rather than the one in the original.
            for (PersistentCall& call : (*e)->calls) {
                call.target.SetId(Map(call.target.Id()));
                if (auto* o = std::get_if<Ref<SceneObject>>(&call.argument))
                    o->SetId(Map(o->Id()));
            }
        }
    }
};

}  // namespace

// Works in two passes: the subtree is copied first with references still pointing at the
// originals, then these are re-pointed. One pass would not do, since a field may refer to an
// object that is copied later. Birth runs before the return, so created and enabled callbacks have
// already happened for active parts, while BeforeFirstFrame waits for a Step.
SceneObject& World::Clone(const SceneObject& original, SceneObject* parent) {
    std::vector<std::pair<HandleId, HandleId>> map;
    std::vector<Component*> copies;
    // A copy without a parent goes to the active scene, even when the original is a survivor.
    Scene& scene = parent ? *parent->_scene : *_active;
    std::function<SceneObject&(const SceneObject&, SceneObject*)> copy =
        [&](const SceneObject& from, SceneObject* under) -> SceneObject& {
        SceneObject& to = scene.CreateObject(from._name, under);
        map.emplace_back(from.Handle(), to.Handle());
        to._activeSelf = from._activeSelf;
        // Parents are copied before their children, so the flag read from the parent is already
        // final.
        to._activeInHierarchy = (under ? under->_activeInHierarchy : true) && to._activeSelf;
        to._localPosition = from._localPosition;
        to._localScale = from._localScale;
        to._localRotation = from._localRotation;
        to._rect = from._rect;
        for (auto& c : from._components) {
            std::unique_ptr<Component> n = c->NewOfSameType();
            CollectFields src;
            c->VisitFields(src);
            AssignFields dst(src.refs);
            n->VisitFields(dst);
            n->_enabled = c->_enabled;
            n->_object = &to;
            map.emplace_back(c->Handle(), n->Handle());
            copies.push_back(n.get());
            to._components.push_back(std::move(n));
        }
        for (auto& ch : from._children)
            copy(*ch, &to);
        return to;
    };
    SceneObject& root = copy(original, parent);
    std::sort(map.begin(), map.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    RemapFields remap(map);
    for (Component* c : copies)
        c->VisitFields(remap);
    // The copy's births happen now, in hierarchy order, like a scene's.
    std::erase_if(_births, [&](HandleId id) {
        auto* o = static_cast<SceneObject*>(HandleTable::Resolve(id));
        return o && (o == &root || o->IsDescendantOf(root));
    });
    // The copies were taken out of the queue above, so FlushBirths does not handle them again.
    Birth(root);
    return root;
}

void World::Destroy(SceneObject& object, double delay) {
    if (object._destroying)
        return;
    // Without a delay the object is deactivated now but freed only in FlushDestroys, so pointers
    // to it hold for the rest of the frame's callbacks. With a delay it stays active until it is
    // due: asked at time 10 with delay 2, it is marked and freed in the first frame that reaches
    // 12.
    if (delay <= 0)
        MarkDestroying(object);
    _destroys.push_back({object.Handle(), _time + std::max(0.0, delay), false});
}

void World::Destroy(Component& component) {
    if (component._destroying)
        return;
    component._destroying = true;
    // The flag just set makes the component ineligible, so this call disables it and stops its
    // routines. Its memory stays until FlushDestroys.
    UpdateLiveness(component);
    _destroys.push_back({component.Handle(), _time, true});
}

void World::MarkDestroying(SceneObject& o) {
    // The whole subtree is flagged before activity is refreshed, so a callback that follows from
    // the refresh finds each object in it already marked.
    o.ForEachInSubtree([](SceneObject& x) { x._destroying = true; });
    o.RefreshActive(o._parent ? o._parent->_activeInHierarchy : true);
}

void World::FreeObject(SceneObject& o) {
    // Callbacks first, on the whole subtree, while everything still exists.
    o.ForEachInSubtree([&](SceneObject& x) {
        for (size_t i = 0; i < x._components.size(); ++i) {
            Component& c = *x._components[i];
            _routines.StopAllOf(c.Handle(), true);
            _calls.CancelAll(c.Handle());
            if (c._live) {  // not expected: destroying deactivates first
                c._live = false;
                // Leaves a hole instead of erasing, which would shift the entries behind it and
                // make their _liveIndex wrong. CompactLive closes the holes later.
                _live[c._liveIndex] = nullptr;
                ++_liveHoles;
                c.OnDisabled();
            }
            // A component whose object was never active had no OnCreated, so it gets no
            // OnDestroyed either.
            if (c._created)
                c.OnDestroyed();
        }
    });
    // Written before the object leaves its list, while its path can still be worked out. Tracing()
    // is asked first to avoid building the path for nothing.
    if (_sceneStarted && Tracing())
        TraceWrite(TraceEvent("destroy").Str("object", o.Path()));
    auto& list = o._parent ? o._parent->_children : o._scene->_roots;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &o; });
    // Erasing the owning pointer frees the object with its components and children; the reference
    // is dead after this.
    if (it != list.end())
        list.erase(it);
}

void World::FlushDestroys(bool all) {
    // Due entries are moved out before any callback runs, so a callback that calls Destroy adds to
    // _destroys without disturbing the loops below. With all set, due times are ignored.
    std::vector<PendingDestroy> due;
    std::erase_if(_destroys, [&](const PendingDestroy& d) {
        bool now = all || _time + kTimeEpsilon >= d.due;
        if (now)
            due.push_back(d);
        return now;
    });
    if (all) {
        // Scene change: everything in the old scene goes.
        for (auto& r : _active->_roots)
            due.push_back({r->Handle(), _time, false});
    }
    if (due.empty())
        return;
    // Delayed destroys were not marked when requested, so this happens now, for all of them before
    // the first one is freed.
    for (const PendingDestroy& d : due) {
        if (d.component)
            continue;
        if (auto* o = static_cast<SceneObject*>(HandleTable::Resolve(d.target));
            o && !o->_destroying)
            MarkDestroying(*o);
    }
    // Has to run between marking and freeing: it needs the destroying flags, and the objects must
    // still exist.
    _contacts->EndContactsOfDestroyed();
    for (const PendingDestroy& d : due) {
        Trackable* t = HandleTable::Resolve(d.target);
        // Already gone, for instance queued twice or freed along with its parent.
        if (!t)
            continue;
        if (d.component) {
            auto* c = static_cast<Component*>(t);
            _routines.StopAllOf(c->Handle(), true);
            _calls.CancelAll(c->Handle());
            if (c->_created)
                c->OnDestroyed();
            auto& comps = c->_object->_components;
            std::erase_if(comps, [&](auto& p) { return p.get() == c; });
        } else {
            FreeObject(*static_cast<SceneObject*>(t));
        }
    }
}

void World::FlushBirths() {
    // Birth callbacks may create more objects, so this repeats until none are waiting. Swapping
    // the list out lets them queue new births while this batch is worked through; the _born check
    // skips objects already born along with a parent.
    while (!_births.empty()) {
        std::vector<HandleId> births;
        births.swap(_births);
        for (HandleId id : births)
            if (auto* o = static_cast<SceneObject*>(HandleTable::Resolve(id)); o && !o->_born)
                Birth(*o);
    }
}

void World::Birth(SceneObject& root) {
    // Handles rather than pointers, because a callback on one object may remove another that is
    // still to come.
    std::vector<HandleId> order;
    root.ForEachInSubtree([&](SceneObject& o) {
        if (o._born)
            return false;
        // Set for the whole subtree before the first callback, so a nested Birth started by a
        // callback does not take the same objects again.
        o._born = true;
        order.push_back(o.Handle());
        return true;
    });
    for (HandleId id : order) {
        auto* o = static_cast<SceneObject*>(HandleTable::Resolve(id));
        if (!o)
            continue;
        for (size_t i = 0; i < o->_components.size(); ++i)
            UpdateLiveness(*o->_components[i]);
    }
}

// Brings a component's callbacks in line with its current state and does nothing when they already
// agree. An enabled component on an inactive object gets nothing yet; once the object is active it
// gets OnCreated, then OnEnabled. If it is disabled itself, OnCreated still runs but OnEnabled
// waits.
void World::UpdateLiveness(Component& c) {
    SceneObject& o = *c._object;
    if (!o._born)
        return;
    bool objectLive = o._activeInHierarchy && !c._destroying;
    if (objectLive && !c._created) {
        c._created = true;
        c.OnCreated();
    }
    // Worked out afresh after OnCreated, which may have disabled or destroyed the component or
    // switched its object off.
    bool eligible = o._activeInHierarchy && c._enabled && c._created && !c._destroying;
    if (eligible && !c._live) {
        c._live = true;
        // Set together with the push, so that _live[_liveIndex] is this component until
        // CompactLive renumbers it.
        c._liveIndex = _live.size();
        _live.push_back(&c);
        c.OnEnabled();
    } else if (!eligible && c._live) {
        c._live = false;
        _live[c._liveIndex] = nullptr;
        ++_liveHoles;
        c.OnDisabled();
    }
    // Disabling only the component leaves its routines running; they stop when the object goes
    // inactive or the component is being destroyed.
    if (c._created && (!o._activeInHierarchy || c._destroying))
        _routines.StopAllOf(c.Handle(), false);
}

void World::CompactLive() {
    if (_liveHoles == 0)
        return;
    // Keeps the order of the remaining entries, and so the order of callbacks. With A, a hole and
    // C, C moves from index 2 to 1, and the loop below updates its _liveIndex to match.
    std::erase(_live, nullptr);
    for (size_t i = 0; i < _live.size(); ++i)
        _live[i]->_liveIndex = i;
    _liveHoles = 0;
}

size_t World::LiveComponentCount() const {
    return _live.size() - _liveHoles;
}

template <class F>
void World::ForEachLive(F f) {
    // A copy: callbacks may enable or disable components. Nothing is freed before step 11.
    std::vector<Component*> snapshot = _live;
    // The flags are read at each turn, so a component disabled by an earlier callback in this pass
    // is left out. One enabled during the pass is not in the snapshot, and one whose
    // BeforeFirstFrame has not run is skipped until it has.
    for (Component* c : snapshot)
        if (c && c->_live && c->_started)
            f(*c);
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::Step(double dt) {
    _dt = dt;
    _time += dt;
    ++_frame;

    // 1. pending scene load
    if (_pendingScene >= 0) {
        // Cleared before the load, so a LoadScene called from one of its callbacks stays pending
        // for the next frame instead of being lost.
        int index = std::exchange(_pendingScene, -1);
        DoLoadScene(index);
    }
    FlushBirths();

    // 2. before the first frame
    {
        // A component that goes live during this loop is not in the snapshot; it starts in the
        // next frame and gets its first EachFrame then.
        std::vector<Component*> snapshot = _live;
        for (Component* c : snapshot)
            if (c && c->_live && !c->_started) {
                c->_started = true;
                c->BeforeFirstFrame();
            }
    }
    FlushBirths();

    // 3. input
    std::vector<InputEvent> events = _input.Sample();
    _ui->Deliver(events);
    for (const InputEvent& e : events)
        if (e.kind == InputEventKind::Pause || e.kind == InputEventKind::Resume) {
            bool paused = e.kind == InputEventKind::Pause;
            if (AudioOutput* out = _audio->Output())
                out->SetPaused(paused);
            ForEachLive([&](Component& c) { c.ApplicationPaused(paused); });
        }
    FlushBirths();

    // 4. physics steps
    _physicsAccumulator += dt;
    // Runs as many fixed steps as the elapsed time holds and carries the rest over. With a step of
    // 0.02 s and frames of 0.05 s, the first frame runs two steps and keeps 0.01, the next runs
    // three. A short frame may run none.
    while (_physicsAccumulator + kTimeEpsilon >= kPhysicsStep) {
        _physicsAccumulator -= kPhysicsStep;
        ForEachLive([](Component& c) { c.EachPhysicsStep(); });
        _contacts->Step();
        _routines.ResumePhysics(_frame, _time);
        FlushBirths();
    }
    // The epsilon lets a step run slightly early, which can leave a tiny negative rest.
    if (_physicsAccumulator < 0)
        _physicsAccumulator = 0;

    // 5. each frame
    ForEachLive([](Component& c) { c.EachFrame(); });
    FlushBirths();

    // 6. advert events, scheduled calls, then routines
    _adverts->Dispatch();
    FlushBirths();
    // Objects created by scheduled calls are born only after the routines have resumed, in the
    // flush that follows both.
    _calls.RunDue(_frame, _time);
    _routines.ResumeFrame(_frame, _time);
    FlushBirths();

    // 7. after all updates
    ForEachLive([](Component& c) { c.AfterAllUpdates(); });
    FlushBirths();

    // 8. animation, particles, sound
    _animation->Evaluate(dt);
    _particles->Evaluate(dt);
    _audio->Update(dt);

    // 9. drawing
    if (_drawHook)
        _drawHook(*this);

    // 10. end of frame
    _routines.ResumeEndOfFrame(_frame, _time);
    FlushBirths();

    // 11. destroys
    FlushDestroys(false);
    // Closes the holes only here, when none of the passes over components is under way.
    CompactLive();
    if (_endHook)
        _endHook(*this);
}

void World::Run(double seconds, double dt) {
    double elapsed = 0;
    // Runs whole steps, so it may pass the requested time: 0.25 s at 0.1 takes three. The epsilon
    // is there against rounding, as ten additions of 0.1 come out just under 1. dt must be
    // positive, or the loop would not end.
    while (elapsed + kTimeEpsilon < seconds) {
        Step(dt);
        elapsed += dt;
    }
}

// ---------------------------------------------------------------------------------------------
// Services

PreferenceStore& World::Prefs() {
    return *_tracedPrefs;
}

// The store must not be null, as it is dereferenced here. References obtained earlier from Prefs()
// are no longer valid afterwards, because the wrapper is replaced as well.
void World::SetPrefs(std::unique_ptr<PreferenceStore> store) {
    _prefs = std::move(store);
    _tracedPrefs = std::make_unique<TracedPrefs>(*this, *_prefs);
}

void World::SetTrace(Trace* trace) {
    // The old sink is removed first, so switching traces does not write each log line twice. Null
    // turns tracing off. The trace is not owned and must outlive its use here.
    if (_logSink)
        Log::RemoveSink(_logSink);
    _logSink = 0;
    _trace = trace;
    if (_trace)
        _logSink = Log::AddSink([this](LogLevel level, std::string_view text) {
            TraceWrite(TraceEvent("log").Str("level", LogLevelName(level)).Str("text", text));
        });
}

void World::TraceWrite(const TraceEvent& event) {
    // Stamps the event with the current time and frame, and drops it when no trace is set.
    if (_trace)
        _trace->Write(_time, _frame, event);
}

void World::OpenUrl(const std::string& address) {
    // Traced even when no opener is set, so the request still shows up in the trace.
    TraceWrite(TraceEvent("url").Str("address", address));
    if (_urlOpener)
        _urlOpener(address);
}

}  // namespace Platform
