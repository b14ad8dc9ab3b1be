/*
 * Tests the life of scene objects from building through cloning, searching and scene loads to
 * destruction, then the arithmetic of transforms and UI rectangles. An object test typically
 * builds a tree, brings it to life with FlushBirths or a frame, and compares the events its
 * Recorder components wrote through gEvents. Activation acts at once while destruction and
 * LoadScene wait for a frame, so the tests clear the list between steps to see what each one
 * caused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/core/Log.h"

using namespace Platform;
using Testing::TestWorld;

namespace {

// Null outside an ObjectTest, and Note then drops the event.
std::vector<std::string>* gEvents = nullptr;

// Records every callback it gets, with its object's name.
class Recorder : public Component {
    CLINIC_COMPONENT(Recorder)
public:
    Ref<SceneObject> target;
    Ref<Recorder> peer;
    int value = 0;
    void VisitFields(FieldVisitor& v) override {
        Describe(v, "target", target);
        Describe(v, "peer", peer);
        Describe(v, "value", value);
    }
    void Note(const std::string& what) {
        if (gEvents)
            gEvents->push_back(Object().Name() + ":" + what);
    }

protected:
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void BeforeFirstFrame() override { Note("first"); }
    void EachPhysicsStep() override { Note("physics"); }
    void EachFrame() override { Note("frame"); }
    void AfterAllUpdates() override { Note("late"); }
    void OnDisabled() override { Note("disabled"); }
    void OnDestroyed() override { Note("destroyed"); }
};

struct ObjectTest : ::testing::Test {
    std::vector<std::string> events;
    TestWorld t;
    ObjectTest() { gEvents = &events; }
    // Runs before the members are destroyed, so callbacks from the world's teardown would find
    // gEvents null and leave no record.
    ~ObjectTest() override { gEvents = nullptr; }
};

TEST_F(ObjectTest, LifecycleOrderForANewTree) {
    SceneObject& root = t.Make("root");
    root.AddComponent<Recorder>();
    SceneObject& child = root.CreateChild("child");
    child.AddComponent<Recorder>();
    SceneObject& off = root.CreateChild("off");
    off.AddComponent<Recorder>();
    // Switched off before its birth, so it misses the flush below and gets its created only on its
    // first activation.
    off.SetActive(false);
    EXPECT_TRUE(events.empty()) << "nothing is called while a tree is being built";
    t.world.FlushBirths();
    // Birth goes object by object: the parent gets both created and enabled before the child gets
    // either.
    EXPECT_EQ(events, (std::vector<std::string>{"root:created", "root:enabled", "child:created",
                                                "child:enabled"}));
    events.clear();
    t.Frames(1);  // 1/60 s: no physics step yet
    // A frame goes phase by phase instead: both objects get BeforeFirstFrame before either gets
    // EachFrame, and both get EachFrame before either gets AfterAllUpdates.
    EXPECT_EQ(events, (std::vector<std::string>{"root:first", "child:first", "root:frame",
                                                "child:frame", "root:late", "child:late"}));
    events.clear();
    off.SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"off:created", "off:enabled"}));
    events.clear();
    // Takes effect inside the call and reaches the children after their parent.
    root.SetActive(false);
    EXPECT_EQ(events,
              (std::vector<std::string>{"root:disabled", "child:disabled", "off:disabled"}));
}

TEST_F(ObjectTest, PhysicsStepsFollowTheAccumulator) {
    t.Make("a").AddComponent<Recorder>();
    t.world.FlushBirths();
    int physics = 0;
    for (int i = 0; i < 60; ++i) {
        events.clear();
        // Time left over is carried to the next frame: the first holds 0.0167 s and gives no step,
        // the second reaches 0.0333 s, gives one and keeps 0.0133 s.
        t.world.Step(1.0 / 60);
        for (auto& e : events)
            physics += e == "a:physics";
    }
    EXPECT_EQ(physics, 50) << "one second holds fifty 0.02 s steps";
}

TEST_F(ObjectTest, HandlesReadAsNoneOnceDestroyed) {
    SceneObject& o = t.Make("doomed");
    Recorder& r = o.AddComponent<Recorder>();
    t.world.FlushBirths();
    // Taken while the object lives. The plain references o and r must not be used after the frame
    // that frees the object, whereas the handles may still be asked.
    Ref<SceneObject> ho(o);
    Ref<Recorder> hr(r);
    t.world.Destroy(o);
    EXPECT_FALSE(o.ActiveInHierarchy()) << "inactive at once";
    EXPECT_TRUE(ho) << "freed only at the end of the frame";
    t.Frames(1);
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hr);
    EXPECT_EQ(hr.Get(), nullptr);
    EXPECT_EQ(events.back(), "doomed:destroyed");
}

TEST_F(ObjectTest, DestroyAfterADelayHappensAtTheFirstEndOfFrameAtOrAfterIt) {
    SceneObject& o = t.Make("later");
    t.world.FlushBirths();
    Ref<SceneObject> h(o);
    t.world.Destroy(o, 1.0);
    // 59 frames make 0.983 s, short of the delay; the sixtieth reaches 1 s and its end frees the
    // object.
    t.Frames(59);
    EXPECT_TRUE(h && h->ActiveInHierarchy());
    t.Frames(1);
    EXPECT_FALSE(h);
}

TEST_F(ObjectTest, CloneCopiesFieldsAndRepointsInnerReferences) {
    SceneObject& outside = t.Make("outside");
    SceneObject& root = t.Make("template");
    SceneObject& inner = root.CreateChild("inner");
    Recorder& a = root.AddComponent<Recorder>();
    Recorder& b = inner.AddComponent<Recorder>();
    a.target = Ref<SceneObject>(inner);
    a.peer = Ref<Recorder>(b);
    a.value = 7;
    // The only reference that leads out of the cloned tree, so the copy must keep it as it is.
    b.target = Ref<SceneObject>(outside);
    root.SetLocalPosition({10, 20, 0});
    t.world.FlushBirths();
    events.clear();

    SceneObject& copy = t.world.Clone(root);
    auto* ca = copy.GetComponent<Recorder>();
    auto* cb = copy.Child(0)->GetComponent<Recorder>();
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->value, 7);
    EXPECT_EQ(ca->target.Get(), copy.Child(0)) << "inner object reference re-pointed";
    EXPECT_EQ(ca->peer.Get(), cb) << "inner component reference re-pointed";
    EXPECT_EQ(cb->target.Get(), &outside) << "outside reference kept";
    EXPECT_EQ(copy.LocalPosition(), (Vec3{10, 20, 0}));
    // The copy keeps the name template, and its callbacks have arrived without a flush or a frame:
    // Clone starts the copy before it returns.
    EXPECT_EQ(events, (std::vector<std::string>{"template:created", "template:enabled",
                                                "inner:created", "inner:enabled"}));
}

TEST_F(ObjectTest, FindByPathNameAndType) {
    SceneObject& canvas = t.Make("Canvas");
    SceneObject& list = canvas.CreateChild("List");
    list.CreateChild("Item");
    SceneObject& second = list.CreateChild("Item");
    second.AddComponent<Recorder>();
    SceneObject& hidden = canvas.CreateChild("Hidden");
    hidden.SetActive(false);
    t.world.FlushBirths();
    // The index counts siblings of the same name from zero, so Item[1] is the second one.
    EXPECT_EQ(t.world.Find("Canvas/List/Item[1]"), &second);
    EXPECT_EQ(t.world.Find("Canvas/Hidden"), &hidden) << "paths find inactive objects";
    EXPECT_EQ(t.world.Find("Canvas/Nope"), nullptr);
    EXPECT_EQ(t.world.FindByName("Hidden"), nullptr);
    EXPECT_EQ(t.world.FindByName("Hidden", true), &hidden);
    EXPECT_EQ(t.world.FindFirst<Recorder>(), second.GetComponent<Recorder>());
    // Path leaves the index out, so the two items give the same text and it cannot tell them
    // apart.
    EXPECT_EQ(second.Path(), "Canvas/List/Item");
    EXPECT_EQ(second.SiblingIndex(), 1);
    second.SetSiblingIndex(0);
    EXPECT_EQ(list.Child(0), &second);
    LogCapture log;
    EXPECT_EQ(list.Child(5), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no child 5"));
}

TEST_F(ObjectTest, SurvivorsOutliveSceneLoads) {
    t.world.Scenes().Add("Scenes/A", [](Scene& s) {
        s.CreateObject("a-object").AddComponent<Recorder>();
        return true;
    });
    t.world.Scenes().Add("Scenes/B", [](Scene& s) {
        s.CreateObject("b-object");
        return true;
    });
    t.world.LoadSceneNow("Scenes/A");
    SceneObject* service = t.world.Find("a-object");
    ASSERT_TRUE(service);
    t.world.KeepAcrossScenes(*service);
    Ref<SceneObject> h(service);
    // The last part of the path is enough to name a scene.
    EXPECT_TRUE(t.world.LoadScene("B"));
    EXPECT_EQ(t.world.ActiveScene().Name(), "A") << "loads take effect at the next frame";
    t.Frames(1);
    EXPECT_EQ(t.world.ActiveScene().Path(), "Scenes/B");
    // The index follows the order of the Add calls from zero: A is 0, B is 1.
    EXPECT_EQ(t.world.ActiveScene().BuildIndex(), 1);
    EXPECT_TRUE(h);
    EXPECT_TRUE(t.world.Find("b-object"));
    LogCapture log;
    EXPECT_FALSE(t.world.LoadScene("Scenes/Missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scenes/Missing"));
}

// The scene the loading overlay names is built when it is named, and waits unborn until it
// loads: out of every search, with no callback, and the load takes those very objects, starting
// them as a build at the load would. Another scene named, or another loaded, throws it away.
TEST_F(ObjectTest, AComingSceneIsBuiltWhenNamedAndStartsOnlyWhenItLoads) {
    int builds = 0;
    // Makes a builder for a small scene. The name is captured by value because the builder
    // outlives this call, the counter by reference so that the three builders share it.
    auto scene = [&builds](std::string name) {
        return [&builds, name](Scene& s) {
            ++builds;
            SceneObject& root = s.CreateObject(name);
            root.AddComponent<Recorder>();
            SceneObject& child = root.CreateChild(name + "-child");
            child.AddComponent<Recorder>().target = Ref<SceneObject>(root);
            s.CreateObject(name + "-off").SetActive(false);
            return true;
        };
    };
    t.world.Scenes().Add("Scenes/Menu", scene("menu"));
    t.world.Scenes().Add("Scenes/Select", scene("select"));
    t.world.Scenes().Add("Scenes/Other", scene("other"));
    t.world.LoadSceneNow("Scenes/Menu");
    t.Frames(1);
    events.clear();
    builds = 0;

    EXPECT_EQ(t.world.ComingScene(), nullptr);
    EXPECT_FALSE(t.world.PrepareScene("Scenes/Gone"));
    EXPECT_EQ(t.world.ComingScene(), nullptr);
    EXPECT_TRUE(t.world.PrepareScene("Select"));
    EXPECT_TRUE(t.world.PrepareScene("Scenes/Select")) << "named twice, built once";
    EXPECT_EQ(builds, 1);
    ASSERT_NE(t.world.ComingScene(), nullptr);
    EXPECT_EQ(t.world.ComingScene()->Path(), "Scenes/Select");
    SceneObject* child = t.world.ComingScene()->Find("select/select-child");
    ASSERT_NE(child, nullptr);
    // Held to show that the load uses this very object: if the prepared scene were discarded and
    // built anew, the handle would read as none.
    Ref<SceneObject> held(child);
    t.Frames(3);
    EXPECT_EQ(t.world.FindByName("select", true), nullptr) << "not in the world's searches";
    EXPECT_EQ(t.world.ActiveScene().Path(), "Scenes/Menu");
    // rfind with position 0 matches only at the start of the text, so npos means the event's
    // object has no name beginning with select.
    for (const std::string& e : events)
        EXPECT_EQ(e.rfind("select", 0), std::string::npos) << e << ": a callback before its load";

    events.clear();
    ASSERT_TRUE(t.world.LoadScene("Scenes/Select"));
    t.Frames(1);
    EXPECT_EQ(builds, 1) << "the load took what was built";
    EXPECT_EQ(t.world.ComingScene(), nullptr);
    EXPECT_EQ(t.world.Find("select/select-child"), held.Get()) << "the same objects";
    EXPECT_EQ(child->GetComponent<Recorder>()->target.Get(), t.world.Find("select"));
    // How many physics steps fall into this frame depends on time left from earlier frames, which
    // is not what is tested here.
    std::erase_if(events, [](const std::string& e) { return e.ends_with(":physics"); });
    EXPECT_EQ(events,
              (std::vector<std::string>{"menu:disabled", "menu-child:disabled", "menu:destroyed",
                                        "menu-child:destroyed", "select:created", "select:enabled",
                                        "select-child:created", "select-child:enabled",
                                        "select:first", "select-child:first", "select:frame",
                                        "select-child:frame", "select:late", "select-child:late"}))
        << "the old scene goes, then the new one starts in its order";

    // Named, then another named: the first is thrown away without a callback; then a load of a
    // scene not named throws the second away too, and builds its own.
    events.clear();
    EXPECT_TRUE(t.world.PrepareScene("Scenes/Menu"));
    Ref<SceneObject> firstMenu(t.world.ComingScene()->Find("menu"));
    // Replacing the prepared scene frees its objects within the call, whereas Destroy leaves an
    // object in memory until the end of the frame.
    EXPECT_TRUE(t.world.PrepareScene("Scenes/Other"));
    EXPECT_FALSE(firstMenu) << "thrown away";
    Ref<SceneObject> other(t.world.ComingScene()->Find("other"));
    ASSERT_TRUE(t.world.LoadScene("Scenes/Menu"));
    t.Frames(1);
    EXPECT_FALSE(other);
    // The count runs select 1, menu 2, other 3 and menu again 4, since the prepared menu was
    // discarded before the menu was loaded.
    EXPECT_EQ(builds, 4);
    EXPECT_EQ(t.world.ActiveScene().Path(), "Scenes/Menu");
    for (const std::string& e : events)
        EXPECT_EQ(e.rfind("other", 0), std::string::npos) << e;
}

TEST(TransformTest, WorldPositionFollowsParentsScaleAndRotation) {
    TestWorld t;
    SceneObject& parent = t.Make("p");
    parent.SetLocalPosition({100, 50, 0});
    parent.SetLocalScale({2, 2, 1});
    parent.SetLocalRotation(90);
    SceneObject& child = parent.CreateChild("c");
    child.SetLocalPosition({10, 0, 5});
    Vec3 w = child.Position();
    // The local (10, 0) is scaled to (20, 0), turned by 90 degrees to (0, 20) and moved by (100,
    // 50), giving (100, 70).
    EXPECT_NEAR(w.x, 100, 1e-3);
    EXPECT_NEAR(w.y, 70, 1e-3);
    EXPECT_NEAR(w.z, 5, 1e-3);
    // Setting a world position has to undo the parent's transform: here the local position works
    // out as (-25, 50, 0).
    child.SetPosition({0, 0, 0});
    Vec3 back = child.Position();
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
    EXPECT_NEAR(child.LossyScale().x, 2, 1e-6);
}

TEST(TransformTest, UiRectangles) {
    TestWorld t;  // 1280 x 720 screen: 1400 units high, 2488.9 wide
    SceneObject& canvas = t.Make("Canvas");
    UiRect& cr = canvas.AddRect();
    cr.anchorMin = {0, 0};
    cr.anchorMax = {1, 1};
    cr.sizeDelta = {0, 0};
    EXPECT_NEAR(canvas.LocalRect().height, 1400, 1e-3);

    SceneObject& centred = canvas.CreateChild("Centred");
    centred.AddRect().sizeDelta = {200, 100};
    centred.SetAnchoredPosition({30, 40});
    EXPECT_EQ(centred.LocalPosition().XY(), (Vec2{30, 40})) << "centre anchors: local = anchored";

    SceneObject& corner = canvas.CreateChild("TopRight");
    UiRect& r = corner.AddRect();
    r.anchorMin = r.anchorMax = {1, 1};
    r.pivot = {1, 1};
    r.sizeDelta = {100, 50};
    corner.SetAnchoredPosition({-10, -20});
    // The anchor is the canvas's top right corner at (halfW, 700) and the pivot is the rectangle's
    // own top right corner, so that corner lies 10 to the left of the anchor and 20 below it.
    Rect world = corner.WorldRect();
    float halfW = canvas.LocalRect().width / 2;
    EXPECT_NEAR(world.x + world.width, halfW - 10, 1e-3);
    EXPECT_NEAR(world.y + world.height, 700 - 20, 1e-3);
    EXPECT_EQ(corner.OffsetMax(), (Vec2{-10, -20}));
    // The lower left offset is the upper right one less the size: -10 - 100 = -110 and -20 - 50 =
    // -70.
    EXPECT_EQ(corner.OffsetMin(), (Vec2{-110, -70}));

    SceneObject& stretch = canvas.CreateChild("Stretch");
    UiRect& s = stretch.AddRect();
    s.anchorMin = {0, 0};
    s.anchorMax = {1, 1};
    s.sizeDelta = {0, 0};
    // With stretched anchors the offsets act as insets from the parent's edges: 30 off the bottom
    // and 30 off the top leave 1340 of 1400.
    stretch.SetOffsetMin({20, 30});
    stretch.SetOffsetMax({-20, -30});
    EXPECT_NEAR(stretch.LocalRect().height, 1400 - 60, 1e-3);
    EXPECT_NEAR(stretch.RectInParent().x, -halfW + 20, 1e-3);
}

}  // namespace
