#pragma once
// The layout rule that keeps a tool's treatment from being cut short: a tool anywhere over an
// injury of its own touches no other injury. Any contact with an object outside a tool's list
// can stop its heal (a rub ends when another contact begins, a hold when one ends), so injuries
// that show together (the children of one parent: a hand's side, a face's injury group) must lie
// apart by at least the tool's held contact area, across or up and down.

#include <string>
#include <vector>

namespace Common::MainStage::Item::Base {

class HealingItem;

class InjuryNeighbours {
public:
    // One line for each injury of `tool`'s list and each other injury beside it (an injury of
    // any tool of the scene, under the same parent, not in `tool`'s list) that the tool's contact
    // area, at its held scale, can overlap together with it. The rule concerns the scene as it is
    // laid out: once the world plays, the tray's pages and the hand animate, and a tool's first
    // frame need not find them at rest, so nothing is checked then (clinic --check checks a
    // scene before it plays).
    static void Check(const HealingItem& tool, std::vector<std::string>& problems);
};

}  // namespace Common::MainStage::Item::Base
