#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Ui.h"
#include "platform/core/World.h"

using namespace Platform;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Writes every pointer event it gets into the fixture's list as "object:event".
class Recorder : public Component,
                 public PointerPressedHandler,
                 public PointerReleasedHandler,
                 public PointerDraggedHandler,
                 public PointerClickHandler {
    CLINIC_COMPONENT(Recorder)
public:
    std::vector<std::string>* log = nullptr;
    Vec2 dragged{};
    SceneObject* lastTarget = nullptr;

    void OnPointerPressed(const PointerEvent& e) override { Note("pressed", e); }
    void OnPointerReleased(const PointerEvent& e) override { Note("released", e); }
    void OnPointerDragged(const PointerEvent& e) override {
        dragged = dragged + e.delta;
        Note("dragged", e);
    }
    void OnPointerClick(const PointerEvent& e) override { Note("click", e); }

private:
    void Note(const char* what, const PointerEvent& e) {
        lastTarget = e.target;
        if (log)
            log->push_back(Object().Name() + ":" + what);
    }
};

using Events = std::vector<std::string>;

// A 1000 x 700 pixel screen: one pixel is two canvas units, the world origin at (500, 350).
// A full-screen canvas holds the UI; boxes are anchored at its centre, so their anchored
// position is their world position.
struct UiTest : ::testing::Test {
    World world{WorldOptions{1, Screen{1000, 700, 96}}};
    Scene* scene = &world.NewEmptyScene();
    SceneObject* canvas;
    Events log;

    UiTest() { MakeCanvas(); }

    Canvas& MakeCanvas() {
        canvas = &scene->CreateObject("Canvas");
        UiRect& r = canvas->AddRect();
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.sizeDelta = {0, 0};
        return canvas->AddComponent<Canvas>();
    }

    SceneObject& Box(std::string name, SceneObject* parent, Vec2 at, Vec2 size, bool image = true) {
        SceneObject& o = scene->CreateObject(std::move(name), parent ? parent : canvas);
        o.AddRect().sizeDelta = size;
        o.SetAnchoredPosition(at);
        if (image)
            o.AddComponent<Image>();
        return o;
    }
    Recorder& Record(SceneObject& o) {
        auto& r = o.AddComponent<Recorder>();
        r.log = &log;
        return r;
    }
    Button& MakeButton(std::string name, SceneObject* parent, Vec2 at, int* clicks) {
        auto& b = Box(std::move(name), parent, at, {100, 60}).AddComponent<Button>();
        b.onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    static Vec2 Px(Vec2 world) { return {world.x / 2 + 500, world.y / 2 + 350}; }
    void Step() { world.Step(kFrame); }
    void Down(Vec2 at) {
        world.GetInput().QueuePointerDown(Px(at));
        Step();
    }
    void MoveTo(Vec2 at) {
        world.GetInput().QueuePointerMove(Px(at));
        Step();
    }
    void Up(Vec2 at) {
        world.GetInput().QueuePointerUp(Px(at));
        Step();
    }
    void Tap(Vec2 at) {
        Down(at);
        Up(at);
    }
};

TEST_F(UiTest, PressGoesToTheTopmostElementThenUpToTheNearestHandler) {
    SceneObject& panel = Box("Panel", nullptr, {0, 0}, {800, 400}, false);
    Record(panel);
    SceneObject& back = Box("Back", &panel, {0, 0}, {200, 200});
    Record(back);
    SceneObject& front = Box("Front", &panel, {100, 0}, {200, 200});
    Box("Glass", &panel, {0, 0}, {800, 400}).GetComponent<Image>()->takesPointerInput = false;
    // A sprite in the world: `size` times the object's scale, centred on it.
    SceneObject& tool = scene->CreateObject("Tool");
    tool.AddComponent<Image>();
    tool.SetLocalPosition({600, 0, 10});
    tool.SetLocalScale({2, 2, 1});
    Record(tool);
    world.FlushBirths();

    Tap({50, 0});  // Front is drawn over Back and has no handler: the press goes to Panel
    EXPECT_EQ(log, (Events{"Panel:pressed", "Panel:released", "Panel:click"}));
    EXPECT_EQ(panel.GetComponent<Recorder>()->lastTarget, &front)
        << "the event names the hit element";
    log.clear();
    Tap({-80, 0});  // only Back is there, and it handles the press itself
    EXPECT_EQ(log, (Events{"Back:pressed", "Back:released", "Back:click"}));
    log.clear();
    back.GetComponent<Recorder>()->SetEnabled(false);  // a disabled handler is passed over
    Tap({-80, 0});
    EXPECT_EQ(log, (Events{"Panel:pressed", "Panel:released", "Panel:click"}));
    log.clear();
    Tap({0, 300});  // outside every element that takes pointer input
    EXPECT_TRUE(log.empty());
    Tap({690, 0});
    Tap({720, 0});
    EXPECT_EQ(log, (Events{"Tool:pressed", "Tool:released", "Tool:click"}));
    log.clear();

    // Objects kept across scene loads are drawn after the active scene, so they are on top.
    SceneObject& overlay = scene->CreateObject("Overlay");
    overlay.AddComponent<Image>().size = {400, 400};
    Record(overlay);
    world.KeepAcrossScenes(overlay);
    world.FlushBirths();
    Tap({-80, 0});
    EXPECT_EQ(log, (Events{"Overlay:pressed", "Overlay:released", "Overlay:click"}));
}

TEST_F(UiTest, ReleaseAndDragFollowThePressWhereverThePointerGoes) {
    Recorder& a = Record(Box("A", nullptr, {-300, 0}, {200, 200}));
    Record(Box("B", nullptr, {300, 0}, {200, 200}));
    world.FlushBirths();

    Down({-300, 0});
    EXPECT_EQ(world.Ui().PressedObject(), &a.Object());
    MoveTo({-296, 0});  // 2 pixels: still a tap
    EXPECT_FALSE(world.Ui().IsDragging());
    MoveTo({0, 40});
    MoveTo({300, 0});
    Up({300, 0});  // over B, which never hears of it
    EXPECT_EQ(log, (Events{"A:pressed", "A:dragged", "A:dragged", "A:released"}));
    EXPECT_EQ(a.dragged, (Vec2{300, 0})) << "pixels, with the movement below the threshold kept";
    EXPECT_EQ(world.Ui().PressedObject(), nullptr);

    // Dragged away and back: the release is over the pressed element again, so it clicks.
    log.clear();
    Down({-300, 0});
    MoveTo({300, 0});
    MoveTo({-280, 0});
    Up({-280, 0});
    EXPECT_EQ(log, (Events{"A:pressed", "A:dragged", "A:dragged", "A:released", "A:click"}));
}

struct ButtonCase {
    const char* name;
    bool interactable, groupInteractable, canvasInput, releaseOver;
    int clicks;
};

TEST_F(UiTest, AButtonClicksOnlyWhenReleasedOverItWhileInteractable) {
    const ButtonCase cases[] = {
        {"released over it", true, true, true, true, 1},
        {"released beside it", true, true, true, false, 0},
        {"not interactable", false, true, true, true, 0},
        {"in a panel group that is not interactable", true, false, true, true, 0},
        {"under a canvas with pointer input off", true, true, false, true, 0},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.NewEmptyScene();
        scene = &world.ActiveScene();
        MakeCanvas().pointerInputEnabled = c.canvasInput;
        SceneObject& group = Box("Group", nullptr, {0, 0}, {600, 600}, false);
        group.AddComponent<PanelGroup>().interactable = c.groupInteractable;
        int clicks = 0;
        Button& button = MakeButton("Button", &group, {0, 0}, &clicks);
        button.interactable = c.interactable;
        world.FlushBirths();

        Down({0, 0});
        EXPECT_EQ(button.IsPressed(), c.interactable && c.groupInteractable && c.canvasInput);
        EXPECT_EQ(button.Tint().a, c.interactable && c.groupInteractable ? 1.0f : 0.4f);
        Up(c.releaseOver ? Vec2{10, 10} : Vec2{200, 0});
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(button.IsPressed());
    }
}

TEST_F(UiTest, ClosedPopupsAndSwitchedOffCanvasesLetPressesThrough) {
    int behind = 0;
    MakeButton("Behind", nullptr, {0, 0}, &behind);
    // A popup over the button: its background takes pointer input.
    SceneObject& popup = Box("Popup", nullptr, {0, 0}, {400, 400});
    auto& group = popup.AddComponent<PanelGroup>();
    Record(popup);
    world.FlushBirths();

    Tap({0, 0});
    EXPECT_EQ(log, (Events{"Popup:pressed", "Popup:released", "Popup:click"}));
    EXPECT_EQ(behind, 0) << "an open popup blocks what lies behind it";

    log.clear();
    group.interactable = false;
    group.blocksInput = false;
    Tap({0, 0});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(behind, 1) << "a closed popup is skipped";

    // With the canvas switched off the UI is skipped as a whole; a sprite behind it is not UI.
    group.blocksInput = true;
    SceneObject& sprite = scene->CreateObject("Sprite");
    sprite.SetSiblingIndex(0);
    sprite.AddComponent<Image>();
    Record(sprite);
    world.FlushBirths();
    canvas->GetComponent<Canvas>()->pointerInputEnabled = false;
    Tap({0, 0});
    EXPECT_EQ(behind, 1);
    EXPECT_EQ(log, (Events{"Sprite:pressed", "Sprite:released", "Sprite:click"}));
}

TEST_F(UiTest, PanelGroupsCombineDownTheHierarchy) {
    SceneObject& outer = Box("Outer", nullptr, {0, 0}, {100, 100}, false);
    SceneObject& inner = Box("Inner", &outer, {0, 0}, {100, 100}, false);
    SceneObject& leaf = Box("Leaf", &inner, {0, 0}, {100, 100}, false);
    auto& a = outer.AddComponent<PanelGroup>();
    auto& b = inner.AddComponent<PanelGroup>();
    a.alpha = 0.5f;
    b.alpha = 0.5f;
    a.interactable = false;
    a.blocksInput = false;
    EXPECT_FLOAT_EQ(PanelGroup::AlphaOf(leaf), 0.25f);
    EXPECT_FALSE(PanelGroup::InteractableAt(leaf));
    EXPECT_FALSE(PanelGroup::BlocksInputAt(leaf));
    EXPECT_FLOAT_EQ(PanelGroup::AlphaOf(*canvas), 1.0f) << "no group above: full values";
    b.ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(PanelGroup::AlphaOf(leaf), 0.5f);
    EXPECT_TRUE(PanelGroup::InteractableAt(leaf));
    EXPECT_TRUE(PanelGroup::BlocksInputAt(leaf));
    b.SetEnabled(false);
    EXPECT_FALSE(PanelGroup::InteractableAt(leaf)) << "a disabled group counts for nothing";
}

TEST_F(UiTest, ATargetDestroyedOrDisabledDuringThePressGetsNothingMore) {
    SceneObject& a = Box("A", nullptr, {0, 0}, {200, 200});
    Record(a);
    world.FlushBirths();
    Down({0, 0});
    world.Destroy(a);
    Step();  // freed at the end of this frame
    MoveTo({200, 0});
    Up({0, 0});
    EXPECT_EQ(log, (Events{"A:pressed"}));
    EXPECT_EQ(world.Ui().PressedObject(), nullptr);

    // A handler disabled between press and release hears nothing; the next press works again.
    log.clear();
    Recorder& b = Record(Box("B", nullptr, {0, 0}, {200, 200}));
    world.FlushBirths();
    Down({0, 0});
    b.SetEnabled(false);
    Up({0, 0});
    b.SetEnabled(true);
    Tap({0, 0});
    EXPECT_EQ(log, (Events{"B:pressed", "B:pressed", "B:released", "B:click"}));
}

// A scroll view (its own image is the viewport) with a content of two buttons side by side.
struct ScrollTest : UiTest {
    ScrollView* view;
    SceneObject* content;
    Button* cell;
    int clicks = 0;

    ScrollTest() {
        SceneObject& v = Box("Scroll", nullptr, {0, 0}, {1200, 600});
        content = &Box("Content", &v, {0, 0}, {1200, 400}, false);
        view = &v.AddComponent<ScrollView>();
        view->content = content;
        cell = &MakeButton("Cell", content, {0, 0}, &clicks);
        world.FlushBirths();
    }
};

TEST_F(ScrollTest, DraggingAButtonScrollsInsteadOfClicking) {
    Tap({0, 0});
    EXPECT_EQ(clicks, 1) << "a tap on a cell is a click";

    Down({0, 0});
    EXPECT_TRUE(cell->IsPressed());
    MoveTo({6, 4});  // a shaky finger: 3 and 2 pixels
    EXPECT_EQ(content->AnchoredPosition(), (Vec2{0, 0}));
    EXPECT_TRUE(cell->IsPressed());
    MoveTo({80, 30});
    EXPECT_EQ(content->AnchoredPosition(), (Vec2{80, 0})) << "horizontal only, nothing lost";
    EXPECT_FALSE(cell->IsPressed()) << "the drag took the press from the button";
    Up({80, 0});  // still over the cell, which moved along
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(view->IsDragging());
}

TEST_F(ScrollTest, AFlingKeepsGoingAndSlowsDown) {
    Down({0, 0});
    float x = 0;
    for (int i = 0; i < 12; ++i)
        MoveTo({x += 20, 0});  // 1200 units per second
    EXPECT_TRUE(view->IsDragging());
    EXPECT_FLOAT_EQ(content->AnchoredPosition().x, 240);
    float v0 = view->Velocity().x;
    EXPECT_GT(v0, 900);
    EXPECT_LE(v0, 1200);
    EXPECT_EQ(view->Velocity().y, 0);

    Up({x, 0});
    float v1 = view->Velocity().x;
    EXPECT_NEAR(v1, v0 * std::pow(0.135f, 1 / 60.0f), 1e-2);
    EXPECT_NEAR(content->AnchoredPosition().x, 240 + v1 / 60, 1e-3);
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_NEAR(view->Velocity().x, v1 * 0.135f, 0.5f) << "decelerationRate is kept per second";
    float resting = content->AnchoredPosition().x;
    EXPECT_GT(resting, 240 + v1 * 0.135f) << "a second of travel, slower than it started";
    EXPECT_LT(resting, 240 + v1);

    // The carousel snaps by writing the velocity: zero stops the content at once.
    view->SetVelocity({0, 0});
    Step();
    EXPECT_EQ(content->AnchoredPosition().x, resting);

    // A touch stops a fling; without inertia a release stops the content.
    view->SetVelocity({500, 0});
    Down({0, 0});
    EXPECT_EQ(view->Velocity().x, 0);
    Up({0, 0});
    view->inertia = false;
    Down({0, 0});
    for (int i = 0; i < 4; ++i)
        MoveTo({float(i + 1) * 20, 0});
    Up({80, 0});
    float stopped = content->AnchoredPosition().x;
    Step();
    EXPECT_EQ(view->Velocity().x, 0);
    EXPECT_EQ(content->AnchoredPosition().x, stopped);
}

TEST_F(UiTest, HorizontalLayoutPlacesActiveCellsFromTheLeftEdge) {
    // Content whose pivot is its left edge: its local x is where the row starts.
    SceneObject& row = Box("Row", nullptr, {0, 0}, {1000, 200}, false);
    row.GetUiRect()->pivot = {0, 0.5f};
    auto& layout = row.AddComponent<HorizontalLayout>();
    layout.paddingLeft = 20;
    layout.spacing = 50;
    SceneObject& a = Box("A", &row, {999, 999}, {300, 100}, false);
    SceneObject& hidden = Box("Hidden", &row, {0, 0}, {200, 100}, false);
    hidden.SetActive(false);
    SceneObject& c = Box("C", &row, {0, 0}, {100, 50}, false);
    c.GetUiRect()->pivot = {0, 0};
    SceneObject& plain = scene->CreateObject("NotUi", &row);
    plain.SetLocalPosition({5, 5, 0});
    world.FlushBirths();  // laid out when enabled

    EXPECT_EQ(a.LocalPosition(), (Vec3{170, 0, 0}));
    EXPECT_EQ(c.LocalPosition(), (Vec3{370, -25, 0})) << "centred vertically by its own pivot";
    EXPECT_EQ(plain.LocalPosition(), (Vec3{5, 5, 0})) << "only UI rectangles are laid out";

    // The first cell of 300 with inset 20 is centred when the row stands at -170.
    row.SetAnchoredPosition({-170, 0});
    EXPECT_NEAR(a.WorldRect().Center().x, 0, 1e-3);

    // Scale does not move neighbours; showing a cell does, after that frame's updates.
    a.SetLocalScale({0.5f, 0.5f, 1});
    hidden.SetActive(true);
    c.SetAnchoredPosition({0, 0});
    Step();
    EXPECT_EQ(hidden.LocalPosition(), (Vec3{470, 0, 0}));
    EXPECT_EQ(c.LocalPosition(), (Vec3{620, -25, 0}));
}

}  // namespace
