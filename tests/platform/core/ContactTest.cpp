#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/core/Contacts.h"

using namespace Platform;
using Testing::TestWorld;

namespace {

class Toucher : public Component {
    CLINIC_COMPONENT(Toucher)
public:
    std::vector<std::string> log;

protected:
    void ContactBegins(SceneObject& o) override { log.push_back("begins " + o.Name()); }
    void ContactContinues(SceneObject& o) override { log.push_back("continues " + o.Name()); }
    void ContactEnds(SceneObject& o) override { log.push_back("ends " + o.Name()); }
};

struct ContactFixture {
    TestWorld t;
    SceneObject& tool = t.Make("tool");
    SceneObject& injury = t.Make("injury");
    Toucher& toolLog = tool.AddComponent<Toucher>();
    Toucher& injuryLog = injury.AddComponent<Toucher>();
    ContactArea& toolArea = tool.AddComponent<ContactArea>();
    ContactArea& injuryArea = injury.AddComponent<ContactArea>();
    ContactFixture() {
        injury.SetLocalPosition({500, 0, 0});
        t.Frames(1);
    }
    void Step() { t.world.Step(0.02); }
};

TEST(ContactTest, BeginsContinuesEndsAsAreasMove) {
    ContactFixture f;
    f.Step();
    EXPECT_TRUE(f.toolLog.log.empty());
    f.tool.SetLocalPosition({450, 0, 0});  // boxes 100 wide: overlapping
    f.Step();
    f.Step();
    f.tool.SetLocalPosition({0, 0, 0});
    f.Step();
    EXPECT_EQ(f.toolLog.log, (std::vector<std::string>{"begins injury", "continues injury", "ends injury"}));
    EXPECT_EQ(f.injuryLog.log, (std::vector<std::string>{"begins tool", "continues tool", "ends tool"}));
}

TEST(ContactTest, EndsWhenAnAreaIsDisabledDeactivatedOrDestroyed) {
    struct Case {
        const char* name;
        void (*cut)(ContactFixture&);
    };
    const Case cases[] = {
        {"area disabled", [](ContactFixture& f) { f.injuryArea.SetEnabled(false); }},
        {"object deactivated", [](ContactFixture& f) { f.injury.SetActive(false); }},
        {"object destroyed", [](ContactFixture& f) { f.t.world.Destroy(f.injury); }},
    };
    for (const Case& c : cases) {
        ContactFixture f;
        f.tool.SetLocalPosition({500, 0, 0});
        f.Step();
        c.cut(f);
        f.t.Frames(2);
        EXPECT_EQ(f.toolLog.log, (std::vector<std::string>{"begins injury", "ends injury"})) << c.name;
    }
}

TEST(ContactTest, ScaleAndOffsetShapeTheBoxAndPairsComeInCreationOrder) {
    TestWorld t;
    SceneObject& centre = t.Make("centre");
    Toucher& log = centre.AddComponent<Toucher>();
    centre.AddComponent<ContactArea>();
    for (const char* name : {"first", "second", "third"}) {
        SceneObject& o = t.Make(name);
        o.SetLocalPosition({300, 0, 0});
        ContactArea& a = o.AddComponent<ContactArea>();
        a.offset = {-100, 0};  // box centre at 200
        o.SetLocalScale({1.1f, 1, 1});  // reaches 200 - 55 = 145... not yet 50
    }
    t.Frames(1);
    t.world.Step(0.02);
    EXPECT_TRUE(log.log.empty());
    for (auto& root : t.scene->Roots())
        if (root->Name() != "centre") root->SetLocalScale({3, 1, 1});  // 300 - 300 = 0, width 300
    t.world.Step(0.02);
    EXPECT_EQ(log.log, (std::vector<std::string>{"begins first", "begins second", "begins third"}));
}

}  // namespace
