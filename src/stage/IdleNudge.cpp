/*
 * Keeps one clock of stillness and turns it into a gliding hand. EachFrame drives it in a fixed
 * order: pointer input hides the hand and restarts the clock, a running glide is advanced next,
 * and after those come IsPlayable, the idle time and the search for a target. NextUseful is asked
 * first and PageWithWork when it finds nothing; Show then records the two ends of the glide, which
 * later frames interpolate. The component moves its own object, and the hand, as its child, comes
 * along and is merely switched on and off.
 */
#include "stage/IdleNudge.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Handle.h"
#include "platform/core/Input.h"
#include "platform/core/Scheduler.h"
#include "platform/core/World.h"
#include "stage/HealingItem.h"
#include "stage/ItemDrag.h"
#include "stage/TreatmentStage.h"

namespace Common::MainStage {

using Item::Base::HealingItem;
using Item::Base::ItemDrag;
using Platform::SceneObject;

namespace {

// A null pointer counts as not showing, so unset page controls and blockers need no test of their
// own at the callers.
bool IsShowingObject(const SceneObject* o) {
    return o && !o->IsDestroying() && o->ActiveInHierarchy();
}

}  // namespace

IdleNudge::Target IdleNudge::NextUseful() const {
    Target found;
    SceneObject* t = tray.Get();
    if (!t)
        return found;
    t->ForEachInSubtree([&](SceneObject& o) {
        // Once a tool is found, later objects are left alone, so the first match in tray order
        // stays.
        if (found.tool || !o.ActiveInHierarchy())
            return false;
        HealingItem* item = o.GetComponent<HealingItem>();
        const ItemDrag* drag = o.GetComponent<ItemDrag>();
        if (!item || !drag || !drag->Enabled())
            return true;
        for (const auto& injury : item->injuriesToMaintain)
            if (IsShowingObject(injury.Get())) {
                // Tool and injury are set together, so a caller that has tested `tool` may use
                // `injury` too.
                found = {item, injury.Get()};
                break;
            }
        return true;
    });
    return found;
}

SceneObject* IdleNudge::PageWithWork() const {
    SceneObject* t = tray.Get();
    if (!t)
        return nullptr;
    // Inactive tools are on the pages not shown; one after a tool in play is on a later page.
    bool afterShown = false;
    // With tools A (inactive), B (in play) and C (inactive), work left on A gives previousPage,
    // because no active tool has been met yet; if A is done and C has work, B has set afterShown
    // and the result is nextPage.
    SceneObject* control = nullptr;
    bool found = false;
    t->ForEachInSubtree([&](SceneObject& o) {
        if (found)
            return false;
        const HealingItem* item = o.GetComponent<HealingItem>();
        if (!item || !o.GetComponent<ItemDrag>())
            return true;
        if (o.ActiveInHierarchy()) {
            afterShown = true;
            return true;
        }
        // Unlike NextUseful, this counts injuries that are still hidden, since those of another
        // page need not show yet. An empty list, or one whose injuries are gone, is no work.
        if (item->ItemDone() ||
            std::none_of(
                item->injuriesToMaintain.begin(), item->injuriesToMaintain.end(),
                [](const Platform::Ref<SceneObject>& i) { return i && !i->IsDestroying(); }))
            return true;
        found = true;
        control = afterShown ? nextPage.Get() : previousPage.Get();
        return false;
    });
    return IsShowingObject(control) ? control : nullptr;
}

bool IdleNudge::IsShowing() const {
    const SceneObject* h = hand.Get();
    return h && h->ActiveSelf();
}

bool IdleNudge::IsPlayable() const {
    Platform::World& world = GetWorld();
    // Routines of this scene's objects: the long-lived services' own (an advert retried, a
    // fade) are not the child's business.
    const Platform::Scene* scene = Object().GetScene();
    const size_t running = world.Routines().RunningCountWhere([&](Platform::HandleId owner) {
        // An owner that no longer resolves, or is not a component, gives nullptr here and its
        // routine is not counted.
        const auto* c =
            dynamic_cast<const Platform::Component*>(Platform::HandleTable::Resolve(owner));
        return c && c->Object().GetScene() == scene;
    });
    if (running > 0)
        return false;
    if (PopupHost* host = PopupHost::Of(world); host && host->CurrentlyOpenPopup())
        return false;
    for (const auto& b : blockers)
        if (IsShowingObject(b.Get()))
            return false;
    bool held = false;
    if (SceneObject* t = tray.Get())
        t->ForEachInSubtree([&](SceneObject& o) {
            if (const ItemDrag* drag = o.GetComponent<ItemDrag>(); drag && drag->isHoldingItem)
                held = true;
        });
    return !held;
}

void IdleNudge::BeforeFirstFrame() {
    _stillSince = GetWorld().Time();
    // Starting from the real pointer position keeps the first frame from taking the difference to
    // {0, 0} as a movement.
    _lastPointer = GetWorld().GetInput().PointerPosition();
    if (SceneObject* h = hand.Get(); h && h->ActiveSelf())
        h->SetActive(false);
}

// Ends the glide as well as hiding the hand; otherwise _gliding would still be set when the
// component is enabled again.
void IdleNudge::OnDisabled() {
    Hide();
}

void IdleNudge::Hide() {
    _gliding = false;
    if (SceneObject* h = hand.Get(); h && h->ActiveSelf())
        h->SetActive(false);
}

void IdleNudge::Show(Platform::Vec3 from, Platform::Vec3 to) {
    SceneObject* h = hand.Get();
    if (!h)
        return;
    _from = from;
    _to = to;
    _gliding = true;
    _glideStart = GetWorld().Time();
    // The object is placed before the hand is switched on, so the hand does not appear where the
    // last glide ended. The object's own z is kept, here and during the glide.
    Object().SetPosition({_from.x, _from.y, Object().Position().z});
    h->SetActive(true);
}

void IdleNudge::EachFrame() {
    Platform::World& world = GetWorld();
    const Platform::Input& input = world.GetInput();
    const double now = world.Time();
    const Platform::Vec2 pointer = input.PointerPosition();
    // The release counts as well as the press, so stillness is measured from the moment the finger
    // lifts.
    const bool touched = input.PointerPressedThisFrame() || input.PointerReleasedThisFrame() ||
                         input.PointerHeld() || pointer.x != _lastPointer.x ||
                         pointer.y != _lastPointer.y;
    _lastPointer = pointer;
    if (touched) {
        Hide();
        _stillSince = now;
        return;
    }
    if (_gliding) {
        // Progress is in units of the glide: 1 is arrival and the part above 1 is the rest. With
        // 1.4 s and 0.6 s the end is at 1 + 0.6 / 1.4 = 1.43, which is 2 s after the start. The
        // floor of 0.01 avoids a division by zero when glideSeconds is 0.
        const double t = (now - _glideStart) / std::max(0.01f, glideSeconds);
        if (t >= 1 + restSeconds / std::max(0.01f, glideSeconds)) {
            Hide();
            _stillSince = now;
            return;
        }
        const float k = static_cast<float>(std::clamp(t, 0.0, 1.0));
        // Smoothstep, slow at both ends: a quarter of the time gives 0.16 of the way, half gives
        // 0.5.
        const float e = k * k * (3 - 2 * k);
        Object().SetPosition({_from.x + (_to.x - _from.x) * e, _from.y + (_to.y - _from.y) * e,
                              Object().Position().z});
        return;
    }
    // The clock restarts on each unplayable frame, so a full idleSeconds must pass afterwards: a
    // popup closed at 10 s allows a nudge at 18 s with the default of 8.
    if (!IsPlayable()) {
        _stillSince = now;
        return;
    }
    if (now - _stillSince < idleSeconds)
        return;
    if (const Target target = NextUseful(); target.tool) {
        Show(target.tool->Object().Position(), target.injury->Position());
        return;
    }
    // The shown page is done: the way to the page that is not.
    SceneObject* page = PageWithWork();
    // With nothing to point at, the search waits another idleSeconds instead of walking the tray
    // on every frame.
    if (!page || !tray) {
        _stillSince = now;
        return;
    }
    Show(tray->Position(), page->Position());
}

void IdleNudge::VisitFields(Platform::FieldVisitor& v) {
    Describe(v, "tray", tray);
    Describe(v, "hand", hand);
    Describe(v, "previousPage", previousPage);
    Describe(v, "nextPage", nextPage);
    Describe(v, "blockers", blockers);
    Describe(v, "idleSeconds", idleSeconds);
    Describe(v, "glideSeconds", glideSeconds);
    Describe(v, "restSeconds", restSeconds);
}

void IdleNudge::CheckLayout(std::vector<std::string>& problems) const {
    if (!tray)
        problems.push_back("tray is not set");
    if (!hand)
        problems.push_back("hand is not set");
    else if (!hand->IsDescendantOf(Object()))
        problems.push_back("hand is not a child of the nudge");
}

}  // namespace Common::MainStage
