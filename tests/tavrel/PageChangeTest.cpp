// A started treatment outlives the tray's page: the pages deactivate the tools of the pages not
// shown, and each tool's treatment must still end and count.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TavrelTools.h"
#include "tavrel/Bandage.h"
#include "tavrel/Creme.h"
#include "tavrel/IceBag.h"
#include "tavrel/Laser.h"
#include "tavrel/Plaster.h"
#include "tavrel/Rasp.h"
#include "tavrel/Sprinkle.h"
#include "tavrel/Tweezers.h"

using namespace Platform;
using Common::MainStage::Item::Base::HealingItem;
using Testing::TavrelInjury;
using Testing::TavrelTools;

namespace {

// Steps one frame at a time until `done` (at most `seconds`).
bool StepUntil(TavrelTools& s, double seconds, const std::function<bool()>& done) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
        s.t.Frames(1);
    return done();
}

TEST(TavrelPageChangeTest, ATreatmentStartedBeforeThePageChangesEndsAndCounts) {
    struct Case {
        const char* tool;
        bool layered;     // a cut, a bite or a thorn (pictures in child 0)
        bool rub;         // healed by rubbing
        bool dressing;    // one contact starts the routine
        double lastsFor;  // seconds from the start of the treatment to its count, at most
    };
    const Case cases[] = {
        {"Creme", true, false, false, 1.5},   {"Sprinkle", true, false, false, 1.5},
        {"Rasp", false, false, false, 1.5},   {"Laser", false, false, false, 1.5},
        {"IceBag", false, true, false, 2.5},  {"Bandage", true, false, true, 6.5},
        {"Tweezers", true, false, true, 2.5}, {"Plaster", true, false, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        LogCapture logs;
        TavrelTools s;
        const std::string name = c.tool;
        TavrelInjury injury =
            c.layered
                ? s.Layered("Injury", {-350, 0}, {"BandagePlaceActive", "ThornActive", "CutActive"})
                : s.Flat("Injury", {-350, 0});
        HealingItem* tool = nullptr;
        Tavrel::Items::Plaster* plaster = nullptr;
        auto list = [&](HealingItem& t) { t.injuriesToMaintain.push_back(injury.object); };
        auto fading = [&](Common::MainStage::Item::Base::HoldHealingItem& t) {
            t.healingTime = 0.4f;
            list(t);
        };
        if (name == "Creme")
            tool = &s.MakeTool<Tavrel::Items::Creme>(name, {-700, -500}, fading);
        else if (name == "Sprinkle")
            tool = &s.MakeTool<Tavrel::Items::Sprinkle>(name, {-700, -500}, fading);
        else if (name == "Rasp")
            tool = &s.MakeTool<Tavrel::Items::Rasp>(name, {-700, -500}, fading);
        else if (name == "Laser")
            tool = &s.MakeTool<Tavrel::Items::Laser>(name, {-700, -500}, fading);
        else if (name == "IceBag")
            tool = &s.MakeTool<Tavrel::Items::IceBag>(name, {-700, -500}, [&](auto& t) {
                t.healingTime = 0.3f;
                list(t);
            });
        else if (name == "Bandage")
            tool = &s.MakeTool<Tavrel::Items::Bandage>(name, {-700, -500}, list);
        else if (name == "Tweezers")
            tool = &s.MakeTool<Tavrel::Items::Tweezers>(name, {-700, -500}, list);
        else
            tool = plaster = &s.MakeTool<Tavrel::Items::Plaster>(name, {-700, -500}, [&](auto& p) {
                p.plasterSelectPopupDialog = TavrelTools::Group(s.picker);
                list(p);
            });
        s.Ready();

        // The child treats the injury with the pointer; the page changes the moment the tool's
        // work is done (the last heal, the dressing's or the thorn's contact, the plaster's pick).
        s.Press(*tool);
        s.DragOnto(*injury.object, 12);
        const Vec2 at = s.ScreenAt(injury.object->Position());
        auto started = [&] {
            return !tool->IsInjuryToMaintain(*injury.object) || TavrelTools::IsOpen(s.picker) ||
                   s.Events({"once:BandageSound", "once:TweezersSound"}).size() > 0;
        };
        for (int i = 0; i < 240 && !started(); ++i) {
            if (c.rub)
                s.t.world.GetInput().QueuePointerMove(at + Vec2{i % 2 ? -6.0f : 6.0f, 0});
            s.t.Frames(1);
        }
        if (plaster) {
            ASSERT_TRUE(TavrelTools::IsOpen(s.picker));
            s.Release();
            s.stage->ClosePopup(TavrelTools::Group(s.picker));
            s.stage->StartRoutine(plaster->ApplyPickedPlaster(std::make_shared<Picture>()),
                                  plaster);
        }
        s.page->SetActive(false);
        s.Release();
        EXPECT_TRUE(StepUntil(s, c.lastsFor, [&] { return s.Operations() == 1; }))
            << "the operation was lost with the page";
        EXPECT_TRUE(tool->injuriesToMaintain.empty());
        // Back on its page, the tool is done, home and visible.
        s.page->SetActive(true);
        s.t.Seconds(2);
        EXPECT_TRUE(tool->AreAllInjuriesHealed());
        EXPECT_EQ(tool->Object().GetComponent<PanelGroup>()->alpha, 1);
        EXPECT_FALSE(TavrelTools::DragOf(*tool).isHoldingItem);
        EXPECT_EQ(s.Operations(), 1);
        EXPECT_EQ(TavrelTools::Problems(logs), "");
    }
}

}  // namespace
