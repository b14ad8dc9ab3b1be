/*
 * Compares, for one tool, the size of its held contact area with the room between each of its
 * injuries and the foreign injuries beside it. Check first gathers the injuries listed by the
 * scene's tools, then tests pairs of world boxes and adds a line for each pair that lies too
 * close. It changes nothing in the scene and keeps no state between calls.
 */
#include "stage/InjuryNeighbours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Contacts.h"
#include "platform/core/World.h"
#include "stage/HealingItem.h"
#include "stage/ItemDrag.h"

namespace Common::MainStage::Item::Base {

using Platform::SceneObject;

namespace {

const Platform::ContactArea* AreaOf(const SceneObject& o) {
    return o.GetComponent<Platform::ContactArea>();
}

// The tool's contact area in world units while the player holds it.
Platform::Vec2 HeldAreaSize(const HealingItem& tool, const Platform::ContactArea& area) {
    const SceneObject& o = tool.Object();
    Platform::Vec3 scale = o.LossyScale();
    if (const ItemDrag* drag = o.GetComponent<ItemDrag>(); drag && drag->scaleWhenGrabbed) {
        const Platform::Vec3 rest = o.LocalScale();
        // The world scale contains the resting local scale, so that is divided out and the grabbed
        // scale put in: world scale 2, resting 1 and grabbed 1.5 give 3, and an area 40 wide
        // becomes 120. A resting scale of 0 cannot be divided out, so the world scale is then used
        // as it is.
        if (rest.x != 0 && rest.y != 0) {
            scale.x *= drag->scaleVector.x / rest.x;
            scale.y *= drag->scaleVector.y / rest.y;
        }
    }
    // A mirrored tool has a negative scale; its size must still be positive for the comparisons in
    // Check.
    return {std::abs(area.size.x * scale.x), std::abs(area.size.y * scale.y)};
}

std::string Units(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(v));
    return text;
}

}  // namespace

void InjuryNeighbours::Check(const HealingItem& tool, std::vector<std::string>& problems) {
    const Platform::ContactArea* toolArea = AreaOf(tool.Object());
    if (!toolArea || tool.injuriesToMaintain.empty() || tool.GetWorld().Frame() > 0)
        return;
    const Platform::Vec2 held = HeldAreaSize(tool, *toolArea);

    // Every injury of the scene: whatever some tool has in its list.
    std::vector<const SceneObject*> injuries;
    // Several tools may list the same injury; it is kept once, so that a pair is not reported
    // again for each of them.
    for (const HealingItem* other : tool.GetWorld().FindAll<HealingItem>(true))
        for (const auto& injury : other->injuriesToMaintain)
            if (const SceneObject* i = injury.Get();
                i && std::find(injuries.begin(), injuries.end(), i) == injuries.end())
                injuries.push_back(i);

    for (const auto& own : tool.injuriesToMaintain) {
        const SceneObject* mine = own.Get();
        const Platform::ContactArea* mineArea = mine ? AreaOf(*mine) : nullptr;
        if (!mineArea)
            continue;
        const Platform::Rect a = mineArea->WorldBox();
        for (const SceneObject* beside : injuries) {
            // Injuries of the tool's own list may be touched together, and those under another
            // parent are not treated as neighbours.
            if (beside == mine || beside->Parent() != mine->Parent() ||
                tool.IsInjuryToMaintain(*beside))
                continue;
            const Platform::ContactArea* besideArea = AreaOf(*beside);
            if (!besideArea)
                continue;
            const Platform::Rect b = besideArea->WorldBox();
            // The room between the two boxes across and up and down (negative: they overlap).
            const float gapX = std::abs(a.Center().x - b.Center().x) - (a.width + b.width) / 2;
            const float gapY = std::abs(a.Center().y - b.Center().y) - (a.height + b.height) / 2;
            // The area reaches both boxes only if it spans both gaps at once. With centres 100
            // apart across, widths 60 and 40 leave gapX = 50; a held width of 60 spans that, so
            // gapY must then be at least held.y. A gap equal to the held size passes.
            if (gapX < held.x && gapY < held.y)
                problems.push_back("over injury \"" + mine->Path() +
                                   "\" the tool's contact area (" + Units(held.x) + " x " +
                                   Units(held.y) + " held) can touch injury \"" + beside->Path() +
                                   "\" too: they are " + Units(gapX) + " apart across and " +
                                   Units(gapY) + " up and down");
        }
    }
}

}  // namespace Common::MainStage::Item::Base
