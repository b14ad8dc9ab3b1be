// The guidance beside the treatment: the Tavrel tool guide (injuries pulsing while a tool is
// held, the tool an injury needs first, done marks in the tray), the patient's reactions in both
// games and the idle nudge. Each test plays a real stage in-process with an input script and
// looks at the world between frames through the application's frame hook; the reactions are
// also read from the trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "platform/core/Animation.h"
#include "platform/core/Input.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"
#include "stage/HealingItem.h"
#include "stage/IdleNudge.h"
#include "stage/ItemDrag.h"
#include "tavrel/ToolGuide.h"

namespace {

using nlohmann::json;
using Platform::SceneObject;
using Platform::World;

struct Played {
    int status = -1;
    std::vector<json> trace;
    // Frames in which the pointer went down (seen by the hook after the frame).
    std::vector<uint64_t> pressFrames;
};

// Plays `scene` with the input script `script` (one command a line) until it ends, calling
// `everyFrame` between frames.
Played Play(const std::string& scene, const std::string& script,
            const std::function<void(World&)>& everyFrame = nullptr) {
    const std::string scriptFile = ProgramRunner::TestFile(".script.txt");
    const std::string traceFile = ProgramRunner::TestFile(".trace.jsonl");
    ProgramRunner::WriteFile(scriptFile, script + "quit\n");
    App::Options options;
    options.headless = true;
    options.scene = scene;
    options.script = scriptFile;
    options.trace = traceFile;
    options.seed = 1;
    options.ads = App::AdsBehaviour::NoFill;
    if (scene.find("Tavrel") != std::string::npos)
        options.game = App::StartGame::Tavrel;
    Played played;
    App::Application app(options);
    app.SetFrameHook([&](World& world, double) {
        if (world.GetInput().PointerPressedThisFrame() &&
            (played.pressFrames.empty() || played.pressFrames.back() != world.Frame()))
            played.pressFrames.push_back(world.Frame());
        if (everyFrame)
            everyFrame(world);
        return true;
    });
    played.status = app.Run();
    std::istringstream in(ProgramRunner::ReadFile(traceFile));
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            played.trace.push_back(json::parse(line));
    return played;
}

template <class T>
T* ComponentAt(World& world, const std::string& path) {
    SceneObject* o = world.Find(path);
    return o ? o->GetComponent<T>() : nullptr;
}

std::string Names(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> names;
    for (const SceneObject* o : objects)
        names.push_back(o->Name());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ",") + n;
    return out;
}

// What the hook saw at one moment.
struct Moment {
    double time;
    std::string held, glowing;
};

// The first moment at or after `time`.
const Moment& At(const std::vector<Moment>& moments, double time) {
    for (const Moment& m : moments)
        if (m.time >= time)
            return m;
    static const Moment none{};
    ADD_FAILURE() << "nothing seen at " << time << " s";
    return none;
}

const char* kGuide = "Canvas/ToolGuide";
const char* kPage1 = "Canvas/Tray/Pages/Page1/";
const char* kFront = "Canvas/Hand/Front/";

Tavrel::Items::ToolGuide* GuideOf(World& world) {
    return ComponentAt<Tavrel::Items::ToolGuide>(world, kGuide);
}

TEST(TavrelToolGuide, AHeldToolLightsExactlyTheInjuriesItCanTreatNow) {
    std::vector<Moment> moments;
    float smallest = 1e9f, largest = 0, afterRelease = 0;
    const std::string script =
        std::string("wait 0.5\n") + "press " + kPage1 + "Creme\nwait 0.6\nrelease\nwait 0.4\n" +
        "press " + kPage1 + "Plaster\nwait 0.6\nrelease\nwait 0.4\n" + "press " + kPage1 +
        "Sprinkle\nwait 0.6\nrelease\nwait 0.4\n" + "press " + kPage1 + "Bandage\nwait 0.6\n" +
        "release\nwait 0.4\n"
        // The creme on the first cut until it heals; the plaster then has that cut only.
        "drag " +
        kPage1 + "Creme to " + kFront + "Cut0 over 0.6 hold 1.6\nwait 1\n" + "press " + kPage1 +
        "Plaster\nwait 0.6\nrelease\nwait 0.4\n";
    Played played = Play("Scenes/Tavrel/MainStage", script, [&](World& world) {
        Tavrel::Items::ToolGuide* guide = GuideOf(world);
        ASSERT_NE(guide, nullptr);
        auto* held = guide->HeldTool();
        moments.push_back(
            {world.Time(), held ? held->Object().Name() : "", Names(guide->GlowingInjuries())});
        if (auto* cut =
                ComponentAt<Platform::Image>(world, std::string(kFront) + "Cut1/Pictures/Cut")) {
            if (world.Time() > 0.6 && world.Time() < 1.1) {
                smallest = std::min(smallest, cut->size.x);
                largest = std::max(largest, cut->size.x);
            }
            if (world.Time() > 1.3 && world.Time() < 1.4)
                afterRelease = cut->size.x;
        }
    });
    ASSERT_EQ(played.status, 0);
    struct Case {
        double at;
        const char* held;
        const char* glowing;
    } cases[] = {
        {0.3, "", ""},
        {1.0, "Creme", "Cut0,Cut1"},
        {1.4, "", ""},
        {2.0, "Plaster", ""},  // both cuts still need the creme
        {3.0, "Sprinkle", "Bite0,Bite1"},
        {4.0, "Bandage", ""},  // no bite sprayed yet
        {5.7, "Creme", "Cut0,Cut1"},
        {8.0, "Plaster", "Cut0"},  // creamed; Cut1 still needs the creme
    };
    for (const Case& c : cases) {
        const Moment& m = At(moments, c.at);
        EXPECT_EQ(m.held, c.held) << "at " << c.at << " s";
        EXPECT_EQ(m.glowing, c.glowing) << "at " << c.at << " s";
    }
    // The picture pulses while its tool is held and is back to its own size once it is let go.
    EXPECT_GE(smallest, 220);
    EXPECT_GT(largest, 220 * 1.1f);
    EXPECT_FLOAT_EQ(afterRelease, 220);
}

TEST(TavrelToolGuide, ADressingToolOverAnUntreatedInjuryBlinksTheToolItNeedsAndShowsItsPicture) {
    struct Seen {
        double time;
        std::string sprinkle, creme;
        bool badge;
        std::string badgePicture;
        float badgeX;
    };
    std::vector<Seen> seen;
    std::string spray, tube;
    float bite0X = 0;
    const std::string script =
        std::string("wait 0.5\n") + "press " + kPage1 + "Bandage\n" + "move " + kFront +
        "Bite0 0.5\nwait 0.5\n" + "move @60,160 0.3\nwait 0.4\nrelease\nwait 0.6\n" + "press " +
        kPage1 + "Plaster\n" + "move " + kFront + "Cut1 0.5\nwait 0.5\n" + "release\nwait 0.6\n";
    Played played = Play("Scenes/Tavrel/MainStage", script, [&](World& world) {
        auto state = [&](const char* tool) {
            auto* c = ComponentAt<Platform::AnimationController>(
                world, std::string(kPage1) + tool + "/Picture");
            return c ? c->CurrentStateName(0) : std::string("none");
        };
        SceneObject* badge = world.Find(std::string(kGuide) + "/NeededTool");
        auto* picture =
            ComponentAt<Platform::Image>(world, std::string(kGuide) + "/NeededTool/Picture");
        ASSERT_TRUE(badge && picture);
        auto released = [&](const char* tool) {
            auto* i = ComponentAt<Platform::Image>(
                world, std::string(kPage1) + tool + "/Picture/Released");
            return i && i->picture ? i->picture->path : std::string();
        };
        spray = released("Sprinkle");
        tube = released("Creme");
        if (SceneObject* b = world.Find(std::string(kFront) + "Bite0"))
            bite0X = b->Position().x;
        seen.push_back({world.Time(), state("Sprinkle"), state("Creme"), badge->ActiveInHierarchy(),
                        picture->picture ? picture->picture->path : "", badge->Position().x});
    });
    ASSERT_EQ(played.status, 0);
    auto at = [&](double t) -> const Seen& {
        for (const Seen& s : seen)
            if (s.time >= t)
                return s;
        return seen.back();
    };
    EXPECT_EQ(at(0.4).sprinkle, "Idle");
    EXPECT_FALSE(at(0.4).badge);
    // Over the unsprayed bite: the sprinkle blinks and its picture shows beside the bite.
    EXPECT_EQ(at(1.4).sprinkle, "ItemBlinking");
    EXPECT_TRUE(at(1.4).badge);
    EXPECT_EQ(at(1.4).badgePicture, spray);
    EXPECT_NEAR(at(1.4).badgeX, bite0X + 190, 1);
    // Off the bite: back to rest, the picture gone.
    EXPECT_EQ(at(2.2).sprinkle, "Idle");
    EXPECT_FALSE(at(2.2).badge);
    // The plaster over an uncreamed cut: the creme blinks, its picture shows.
    EXPECT_EQ(at(3.7).creme, "ItemBlinking");
    EXPECT_TRUE(at(3.7).badge);
    EXPECT_EQ(at(3.7).badgePicture, tube);
    EXPECT_FALSE(at(4.4).badge);
    EXPECT_NE(spray, tube);
}

TEST(TavrelToolGuide, AFinishedToolPlaysItsDoneMarkInTheTrayAndStaysDraggable) {
    bool creme = false, plaster = false, stillDraggable = false;
    const std::string script = std::string("wait 0.5\n") + "drag " + kPage1 + "Creme to " + kFront +
                               "Cut0 over 0.6 hold 1.6\nwait 1\n" + "drag " + kPage1 + "Creme to " +
                               kFront + "Cut1 over 0.6 hold 1.6\nwait 1.5\n";
    bool markBeforeSecondCut = false;
    Played played = Play("Scenes/Tavrel/MainStage", script, [&](World& world) {
        SceneObject* mark = world.Find(std::string(kPage1) + "CremeDone");
        if (world.Time() < 4 && mark)
            markBeforeSecondCut = true;
        if (mark) {
            auto* c = mark->GetComponent<Platform::AnimationController>();
            creme = mark->ActiveInHierarchy() && c && c->IsInState("ItemDoneAnimation");
        }
        plaster = plaster || world.Find(std::string(kPage1) + "PlasterDone");
        auto* drag = ComponentAt<Common::MainStage::Item::Base::ItemDrag>(
            world, std::string(kPage1) + "Creme");
        stillDraggable = drag && drag->Enabled();
    });
    ASSERT_EQ(played.status, 0);
    EXPECT_FALSE(markBeforeSecondCut);
    EXPECT_TRUE(creme);
    EXPECT_FALSE(plaster);  // its cuts still wait for plasters
    EXPECT_TRUE(stillDraggable);
    int done = 0;
    for (const json& e : played.trace)
        if (e["ev"] == "anim" && e["object"] == std::string(kPage1) + "CremeDone" &&
            e["state"] == "ItemDoneAnimation")
            ++done;
    EXPECT_GE(done, 1);
}

// --- the patient's reactions --------------------------------------------------------------

struct Reaction {
    const char* cause;     // what happened, for the messages
    const char* ev;        // the trace event of the cause: "sound", "anim" or "press"
    const char* name;      // its clip or state (empty for a press)
    const char* reaction;  // the state the patient's Reaction layer plays
};

// Every cause of `table` is followed, in its own frame or the next, by the reaction on the
// patient's Reaction layer (layer 1 of `patient`).
void ExpectReactions(const Played& played, const std::string& patient,
                     const std::vector<Reaction>& table) {
    std::map<std::string, std::vector<uint64_t>> reactions;
    for (const json& e : played.trace)
        if (e["ev"] == "anim" && e["object"] == patient && e["layer"] == 1)
            reactions[e["state"].get<std::string>()].push_back(e["frame"].get<uint64_t>());
    for (const Reaction& r : table) {
        std::vector<uint64_t> causes;
        if (std::string(r.ev) == "press")
            causes = played.pressFrames;
        for (const json& e : played.trace)
            if (e["ev"] == r.ev && ((e["ev"] == "sound" && e["clip"] == r.name) ||
                                    (e["ev"] == "anim" && e["state"] == r.name)))
                causes.push_back(e["frame"].get<uint64_t>());
        ASSERT_FALSE(causes.empty()) << r.cause << ": the cause never happened";
        bool followed = false;
        for (uint64_t cause : causes)
            for (uint64_t f : reactions[r.reaction])
                if (f >= cause && f <= cause + 1)
                    followed = true;
        EXPECT_TRUE(followed) << r.cause << ": no \"" << r.reaction << "\" within a frame";
    }
}

TEST(PatientReactions, TheTavrelHandTwitchesStretchesAndWigglesWithinAFrameOfTheirCause) {
    const std::string script =
        std::string("wait 0.5\ntap Canvas/Hand/Front\nwait 1\n") + "drag " + kPage1 + "Creme to " +
        kFront + "Cut0 over 0.6 hold 1.6\nwait 1.2\n" +
        "tap Canvas/TopMenu/NextButton\nwait 0.8\n" +
        "drag Canvas/Tray/Pages/Page2/Tweezers to Canvas/Hand/Back/Thorn2 over 0.6 hold 0.2\n"
        "wait 3\n";
    Played played = Play("Scenes/Tavrel/MainStage", script);
    ASSERT_EQ(played.status, 0);
    ExpectReactions(played, "Canvas/Hand",
                    {{"touched with no tool", "press", "", "Wiggle"},
                     {"a cut healed", "sound", "SmallParticle", "Stretch"},
                     {"a thorn pulled", "sound", "TweezersSound", "Twitch"}});
    // The turn of the hand plays on its own layer, untouched.
    bool turned = false;
    for (const json& e : played.trace)
        turned = turned || (e["ev"] == "anim" && e["object"] == "Canvas/Hand" && e["layer"] == 0 &&
                            e["state"] == "FrontToBackTurn");
    EXPECT_TRUE(turned);
}

TEST(PatientReactions, TheQuenbyPatientGigglesIsRelievedAndWincesWithinAFrameOfTheirCause) {
    const std::string groups = "Canvas/PatientArea/Injuries/Groups/";
    const std::string sewing = "Canvas/Popups/SewingPopup/";
    std::string script = "wait 0.5\ntap Canvas/CharacterZoomButton\nwait 2.5\n";
    script += "tap " + groups + "Group1/Bump\nwait 1\n";
    script += "drag Canvas/ItemsHolder/Tray/Tools/EyeDrops to " + groups +
              "Group1/RedEyeLeft over 0.6 hold 2\nwait 1\n";
    script += "key n\nwait 2\n";
    script += "drag Canvas/ItemsHolder/Tray/Tools/Syringe to " + groups +
              "Group2/InjectionSpotLeft over 0.6 hold 0.2\nwait 5\n";
    script += "drag Canvas/ItemsHolder/Tray/Tools/Needle to " + groups +
              "Group2/Cut over 0.6 hold 0.2\nwait 1\n";
    script += "press " + sewing + "Needle\nmove " + sewing + "Threads/Thread0 0.3\nmove " + sewing +
              "Threads/Thread0/NeedleInput 0.3\nmove " + sewing +
              "Threads/Thread0/NeedleOutput 0.5\nrelease\nwait 1\n";
    std::string patient;
    std::string zoom;
    Played played = Play("Scenes/Quenby/MainStage", script, [&](World& world) {
        if (SceneObject* holder = world.Find("Canvas/PatientArea/CharacterHolder"))
            if (SceneObject* p = holder->ChildOrNone(0))
                if (SceneObject* body = p->ChildOrNone(0)) {
                    patient = body->Path();
                    if (auto* c = body->GetComponent<Platform::AnimationController>())
                        zoom = c->CurrentStateName(0);
                }
    });
    ASSERT_EQ(played.status, 0);
    ExpectReactions(played, patient,
                    {{"touched with no tool", "press", "", "Giggle"},
                     {"a red eye healed", "sound", "SmallParticle", "Relief"},
                     {"an injection", "anim", "InjectionPlaceActive", "Wince"},
                     {"a stitch", "sound", "WoundSewed", "Wince"}});
    // The zoom of phase 1 is still what the base layer shows.
    EXPECT_EQ(zoom, "CharacterEZoom2");
}

// --- the idle nudge -------------------------------------------------------------------------

TEST(IdleNudge, AppearsAfterEightStillSecondsAtAToolWithWorkAndHidesOnATouch) {
    struct Glide {
        double shown = 0, hidden = 0;
        Platform::Vec3 from{}, last{};
    };
    std::vector<Glide> glides;
    bool was = false;
    Platform::Vec3 creme{}, cut{};
    std::string target;
    // Still from the start; the second glide is cut short by a touch.
    const std::string script = "wait 19\ntap @60,160\nwait 0.5\n";
    Played played = Play("Scenes/Tavrel/MainStage", script, [&](World& world) {
        SceneObject* hint = world.Find("Canvas/IdleHint");
        SceneObject* hand = world.Find("Canvas/IdleHint/Hand");
        ASSERT_TRUE(hint && hand);
        auto* nudge = hint->GetComponent<Common::MainStage::IdleNudge>();
        ASSERT_NE(nudge, nullptr);
        if (SceneObject* c = world.Find(std::string(kPage1) + "Creme"))
            creme = c->Position();
        if (SceneObject* c = world.Find(std::string(kFront) + "Cut0"))
            cut = c->Position();
        const Common::MainStage::IdleNudge::Target next = nudge->NextUseful();
        if (next.tool && target.empty()) {
            target = next.tool->Object().Name() + ">" + next.injury->Name();
            EXPECT_FALSE(next.tool->injuriesToMaintain.empty());
        }
        const bool is = hand->ActiveInHierarchy();
        if (is && !was)
            glides.push_back({world.Time(), 0, hint->Position(), hint->Position()});
        if (is)
            glides.back().last = hint->Position();
        if (!is && was)
            glides.back().hidden = world.Time();
        was = is;
    });
    ASSERT_EQ(played.status, 0);
    // The creme, the first tool with an injury of its own (the plaster's cuts wait for it).
    EXPECT_EQ(target, "Creme>Cut0");
    ASSERT_EQ(glides.size(), 2u);
    // Once after 8 s, from the creme to the cut it goes on, for 1.4 s and a rest of 0.6 s.
    EXPECT_NEAR(glides[0].shown, 8, 0.1);
    EXPECT_NEAR(glides[0].from.x, creme.x, 1);
    EXPECT_NEAR(glides[0].from.y, creme.y, 1);
    EXPECT_NEAR(glides[0].last.x, cut.x, 1);
    EXPECT_NEAR(glides[0].last.y, cut.y, 1);
    EXPECT_NEAR(glides[0].hidden, 10, 0.1);
    // Again after a further 8 s of stillness; the touch at 19 s hides it at once.
    EXPECT_NEAR(glides[1].shown, 18, 0.1);
    EXPECT_NEAR(glides[1].hidden, 19, 0.1);
}

TEST(IdleNudge, OnceThePageShownIsDoneItGlidesFromTheTrayToTheArrowThatTurnsTheHand) {
    // The front treated by pointer, then stillness.
    const std::string script =
        "wait 0.5\n"
        "drag Canvas/Tray/Pages/Page1/Creme to Canvas/Hand/Front/Cut0 over 0.6 hold 1.6\n"
        "wait 1\n"
        "drag Canvas/Tray/Pages/Page1/Creme to Canvas/Hand/Front/Cut1 over 0.6 hold 1.6\n"
        "wait 1.2\n"
        "drag Canvas/Tray/Pages/Page1/Plaster to Canvas/Hand/Front/Cut1 over 0.6 hold 0.3\n"
        "wait 0.8\n"
        "tap Canvas/Popups/PlasterPopup/Frame/Plasters/Plaster1\n"
        "wait 5.6\n"
        "drag Canvas/Tray/Pages/Page1/Plaster to Canvas/Hand/Front/Cut0 over 0.6 hold 0.3\n"
        "wait 0.8\n"
        "tap Canvas/Popups/PlasterPopup/Frame/Plasters/Plaster2\n"
        "wait 5.6\n"
        "drag Canvas/Tray/Pages/Page1/Sprinkle to Canvas/Hand/Front/Bite0 over 0.6 hold 1.4\n"
        "wait 1\n"
        "drag Canvas/Tray/Pages/Page1/Sprinkle to Canvas/Hand/Front/Bite1 over 0.6 hold 1.4\n"
        "wait 1.2\n"
        "drag Canvas/Tray/Pages/Page1/Bandage to Canvas/Hand/Front/Bite0 over 0.6 hold 0.3\n"
        "wait 1.5\n"
        "drag Canvas/Tray/Pages/Page1/Bandage to Canvas/Hand/Front/Bite1 over 0.6 hold 0.3\n"
        "wait 17\n";
    struct Glide {
        bool frontDone = false;
        Platform::Vec3 from{}, last{};
    };
    std::vector<Glide> glides;
    bool was = false;
    Platform::Vec3 tray{}, next{};
    Played played = Play("Scenes/Tavrel/MainStage", script, [&](World& world) {
        SceneObject* hint = world.Find("Canvas/IdleHint");
        SceneObject* hand = world.Find("Canvas/IdleHint/Hand");
        SceneObject* arrow = world.Find("Canvas/TopMenu/NextButton");
        ASSERT_TRUE(hint && hand && arrow);
        auto* nudge = hint->GetComponent<Common::MainStage::IdleNudge>();
        ASSERT_NE(nudge, nullptr);
        tray = world.Find("Canvas/Tray")->Position();
        next = arrow->Position();
        const bool is = hand->ActiveInHierarchy();
        if (is && !was)
            glides.push_back({nudge->NextUseful().tool == nullptr, hint->Position(), {}});
        if (is)
            glides.back().last = hint->Position();
        was = is;
    });
    ASSERT_EQ(played.status, 0);
    ASSERT_FALSE(glides.empty());
    // The last glide comes once every tool of the front is done.
    const Glide& last = glides.back();
    EXPECT_TRUE(last.frontDone);
    EXPECT_NEAR(last.from.x, tray.x, 1);
    EXPECT_NEAR(last.from.y, tray.y, 1);
    EXPECT_NEAR(last.last.x, next.x, 1);
    EXPECT_NEAR(last.last.y, next.y, 1);
}

TEST(IdleNudge, WaitsWhileTheQuenbyStageHasNotOpened) {
    bool shown = false;
    Played played = Play("Scenes/Quenby/MainStage", "wait 10\n", [&](World& world) {
        if (SceneObject* hand = world.Find("Canvas/IdleHint/Hand"))
            shown = shown || hand->ActiveInHierarchy();
    });
    ASSERT_EQ(played.status, 0);
    EXPECT_FALSE(shown);
}

}  // namespace
