/*
 * Checks how scene files become live objects, and how picture sizes and sound lengths are read
 * from asset files. The scene tests share a fixture that writes files to a temporary directory,
 * registers component types, loads JSON through SceneLoader and looks up the result in the world
 * by path. Probe gives them one component on which values, references, events and error messages
 * can be checked. The asset tests write small files of their own and then ask an AssetStore for
 * them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/SceneLoader.h"
#include "platform/core/Ui.h"
#include "platform/core/World.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

class Probe : public Component {
    CLINIC_COMPONENT(Probe)
public:
    // The defaults differ from what the scene texts set, 1 against 2.5, 3 and 9 for speed, so a
    // field left unread fails a check.
    float speed = 1;
    bool flag = false;
    Vec3 offset{};
    Color tint{};
    Ref<SceneObject> target;
    std::vector<Ref<SceneObject>> list;
    Ref<Probe> peer;
    std::shared_ptr<const Picture> picture;
    UiEvent onDone;
    std::string said;
    // The names given here are the keys a scene file may use for Probe's own fields. Another key
    // is refused, as the "sped" case below expects, so a new field must be described here before a
    // scene text can set it.
    void VisitFields(FieldVisitor& v) override {
        Describe(v, "speed", speed);
        Describe(v, "flag", flag);
        Describe(v, "offset", offset);
        Describe(v, "tint", tint);
        Describe(v, "target", target);
        Describe(v, "list", list);
        Describe(v, "peer", peer);
        Describe(v, "picture", picture);
        Describe(v, "onDone", onDone);
    }
    // Makes Say callable by name from an event list. The lambda takes text, which is why a call
    // with the number 3 is refused further down.
    void VisitOperations(OperationVisitor& v) override {
        Operation(v, "Say", [this](const std::string& text) { said = text; });
    }
};

struct SceneFiles : ::testing::Test {
    // The process id keeps test programs running at the same time out of each other's directory.
    // Within one process, the destructor clears it away before the next test creates it again.
    fs::path dir = fs::temp_directory_path() / ("scene-loader-" + std::to_string(::getpid()));
    ComponentRegistry registry;
    World world;
    SceneFiles() {
        fs::create_directories(dir / "pictures");
        fs::create_directories(dir / "templates");
        Write(
            "pictures/dot.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80" viewBox="0 0 120 80"></svg>)");
        // Left names its sibling twice with the same path, once as an object and once as the Probe
        // on that object. The path "." is the template's root, whatever name the instance is
        // given.
        Write("templates/pair.json", R"({"name": "Pair", "children": [
            {"name": "Left", "components": [{"type": "Probe", "target": "Right", "peer": "Right"}]},
            {"name": "Right", "components": [{"type": "Probe", "target": "."}]}]})");
        // Types must be registered before a load, or the loader reports them as unknown. The
        // engine's own are needed for the Image cases.
        registry.Add<Probe>();
        RegisterEngineComponents(registry);
    }
    ~SceneFiles() override { fs::remove_all(dir); }
    // The subdirectory must already exist, as an ofstream doesn't create it. The temporary stream
    // closes at the end of the statement, so the text is in the file when the call returns.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    // Each call makes its own AssetStore and loader and fills a new scene in the shared world.
    // Errors are not cleared here, so a caller that counts them empties the list first. Births are
    // flushed whether or not the load worked.
    bool Load(const std::string& text, std::vector<std::string>& errors) {
        AssetStore assets({dir.string()});
        SceneLoader loader(registry, assets);
        Scene& scene = world.NewEmptyScene();
        bool ok = loader.LoadText(scene, text, "test.json", errors);
        world.FlushBirths();
        return ok;
    }
};

TEST_F(SceneFiles, BuildsObjectsComponentsReferencesAssetsAndTemplates) {
    std::vector<std::string> errors;
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
         "children": [
           {"name": "Button", "active": false, "rect": {"size": [200, 100], "anchoredPosition": [10, 20]},
            "components": [{"type": "Probe", "speed": 2.5, "flag": true, "offset": [1, 2],
                            "tint": "#FF000080", "target": "Canvas", "list": ["Canvas", "Later"],
                            "peer": "Later", "picture": "pictures/dot.svg",
                            "onDone": [{"target": "Later", "component": "Probe", "operation": "Say", "argument": "hi"}]}]}]},
        {"name": "Later", "position": [5, 6, 7], "scale": [2, 2], "components": [{"type": "Probe", "enabled": false}]},
        {"template": "templates/pair.json", "name": "MyPair", "position": [100, 0],
         "overrides": [{"object": "Right", "components": [{"type": "Probe", "speed": 9}]}]}
    ]})",
                     errors))
        << (errors.empty() ? "" : errors[0]);

    SceneObject* button = world.Find("Canvas/Button");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_EQ(button->AnchoredPosition(), (Vec2{10, 20}));
    auto* p = button->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->offset, (Vec3{1, 2, 0}));
    // The last two hex digits are alpha: 80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p->target.Get(), world.Find("Canvas"));
    ASSERT_EQ(p->list.size(), 2u);
    EXPECT_EQ(p->list[1].Get(), world.Find("Later")) << "references may point forward";
    EXPECT_EQ(p->peer.Get(), world.Find("Later")->GetComponent<Probe>());
    ASSERT_TRUE(p->picture);
    EXPECT_FLOAT_EQ(p->picture->width, 120);
    // The file disables Later's Probe, yet the operation must still run: being disabled doesn't
    // stop an event from reaching a component.
    p->onDone.Invoke();
    EXPECT_EQ(world.Find("Later")->GetComponent<Probe>()->said, "hi");
    EXPECT_FALSE(world.Find("Later")->GetComponent<Probe>()->Enabled());
    EXPECT_EQ(world.Find("Later")->LocalPosition(), (Vec3{5, 6, 7}));

    // The instance's own name replaces the template's, so its paths start with MyPair, not Pair.
    SceneObject* left = world.Find("MyPair/Left");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->GetComponent<Probe>()->target.Get(), world.Find("MyPair/Right"))
        << "template paths start at the template's root";
    // This target comes from the template and the speed below from the override, both on the same
    // Probe. An override changes the fields it lists and leaves the others as the template set
    // them.
    EXPECT_EQ(world.Find("MyPair/Right")->GetComponent<Probe>()->target.Get(),
              world.Find("MyPair"));
    EXPECT_FLOAT_EQ(world.Find("MyPair/Right")->GetComponent<Probe>()->speed, 9)
        << "override applied";
}

// Both found by the scene fuzzer: the fields of a template instanced inside a template pointed
// into a document already freed when they were applied; a template holding two copies of itself
// took minutes, doubling at every level down to the depth limit.
TEST_F(SceneFiles, TemplatesInsideTemplatesKeepTheirFieldsAndATemplateThatIncludesItselfFails) {
    // A path in the innermost file starts at its own instance, so "Right" must resolve to
    // Outer/Inner/Right and not be looked for directly under Outer.
    Write("templates/outer.json",
          R"({"name": "Outer", "components": [{"type": "Probe", "speed": 3}],
        "children": [{"template": "templates/pair.json", "name": "Inner"}]})");
    std::vector<std::string> errors;
    ASSERT_TRUE(Load(R"({"objects": [{"template": "templates/outer.json"}]})", errors))
        << (errors.empty() ? "" : errors[0]);
    EXPECT_FLOAT_EQ(world.Find("Outer")->GetComponent<Probe>()->speed, 3);
    EXPECT_EQ(world.Find("Outer/Inner/Left")->GetComponent<Probe>()->target.Get(),
              world.Find("Outer/Inner/Right"));

    // Twice itself: refused at the first repetition, not doubled down to the depth limit.
    Write("templates/self.json", R"({"name": "Self", "components": [{"type": "Probe", "speed": 2}],
        "children": [{"template": "templates/self.json"}, {"template": "templates/self.json"}]})");
    // Each of the two children is refused once, hence two errors. Expanding them further would
    // double the count at every level, to 4, 8 and so on.
    errors.clear();
    EXPECT_FALSE(Load(R"({"objects": [{"template": "templates/self.json"}]})", errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("\"templates/self.json\" includes itself"), std::string::npos)
        << errors[0];
}

TEST_F(SceneFiles, BrokenFilesNameFileObjectAndField) {
    // The message is a piece of the first error expected. An empty one marks a text that must
    // load.
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{\"objects\": [\n {\"name\": \"A\",, }]}", "test.json: bad JSON at line 2"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Imagee"}]}]})",
         "test.json: A: components[0]: unknown component type \"Imagee\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "sped": 1}]}]})",
         "test.json: A: Probe.sped: unknown field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": "fast"}]}]})",
         "test.json: A: Probe.speed: expected a number, got a string"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "target": "Nowhere"}]}]}]})",
         "test.json: A/B: Probe.target: no object at \"Nowhere\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "A"}, {"type": "Image"}]}]})",
         ""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Image", "picture": "pictures/none.svg"}]}]})",
         "test.json: A: Image.picture: no picture \"pictures/none.svg\""},
        {R"({"objects": [{"template": "templates/none.json"}]})",
         "no template file \"templates/none.json\""},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "test.json: A: unknown field \"colour\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": "#GG0000"}]}]})",
         "test.json: A: Probe.tint: expected a colour"},
        // Every part of a template instance is checked before it is used.
        {R"({"objects": [{"template": 5, "name": "P"}]})",
         "test.json: P: template: expected a file path"},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": {"object": "Left"}}]})",
         "test.json: Pair: overrides: expected a list"},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [5]}]})",
         "test.json: Pair: overrides[0]: expected an object, got a number"},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [{"object": 3}]}]})",
         "test.json: Pair: overrides[0].object: expected an object path, got a number"},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [{"object": "Middle"}]}]})",
         "test.json: Pair: overrides[0].object: no object \"Middle\" in the template"},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [{"object": "Left", "actve": false}]}]})",
         "test.json: Pair: overrides[0].actve: unknown field"},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [{"object": "Left", "name": "West"}]}]})",
         "test.json: Pair: overrides[0].name: an override cannot rename an object"},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [{"object": "Left", "components": {"type": "Probe"}}]}]})",
         "test.json: Pair/Left: overrides[0].components: expected a list, got an object"},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [{"object": "Left", "components": [5]}]}]})",
         "test.json: Pair/Left: overrides[0].components[0]: needs a \"type\""},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [{"object": "Left", "components": [{"type": 5}]}]}]})",
         "test.json: Pair/Left: overrides[0].components[0]: needs a \"type\""},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [{"object": "Left", "components": [{"type": "Probe", "index": "0"}]}]}]})",
         "test.json: Pair/Left: overrides[0].components[0].index: expected a whole number, got a "
         "string"},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [{"object": "Left", "components": [{"type": "Image", "add": "yes"}]}]}]})",
         "test.json: Pair/Left: overrides[0].components[0].add: expected a boolean, got a string"},
        {R"({"objects": [{"template": "templates/pair.json", "overrides": [{"object": "Left", "components": [{"type": "Image"}]}]}]})",
         "test.json: Pair/Left: overrides[0].components[0]: no component \"Image\" to override"},
        {R"({"objects": [{"template": "templates/pair.json", "name": "Two", "overrides": [{"object": "Left",
             "components": [{"type": "Probe", "index": 0, "speed": 3}, {"type": "Image", "add": true}]}]}]})",
         ""},
        {R"({"objects": [{"template": "templates/pair.json", "children": 5}]})",
         "test.json: Pair: children: expected a list"},
        {R"({"objects": [{"template": "templates/pair.json", "componets": []}]})",
         "test.json: Pair: unknown field \"componets\""},
        // Values of the wrong kind anywhere else.
        {R"({"objects": [{"name": "A", "position": [1e999, 0]}]})",
         "test.json: bad JSON at line 1, column 45: number overflow parsing '1e999'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe",
             "onDone": [{"target": "A", "component": 5, "operation": "Say"}]}]}]})",
         "test.json: A: Probe.onDone[0].component: expected a component type, got a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe",
             "onDone": [{"target": "A", "operation": "Say", "argument": [1]}]}]}]})",
         "test.json: A: Probe.onDone[0].argument: expected a boolean, number, string or "
         "{\"object\": PATH}, got a list"},
        // A call names an operation its target has, with the argument it takes; with no
        // component named, the first component that has the operation is the target.
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe",
             "onDone": [{"target": "A", "operation": "Sya", "argument": "hi"}]}]}]})",
         "test.json: A: Probe.onDone[0].operation: Probe on \"A\" has no operation \"Sya\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe",
             "onDone": [{"target": "A", "operation": "Say", "argument": 3}]}]}]})",
         "test.json: A: Probe.onDone[0].argument: Say needs a text"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Image"}, {"type": "Probe",
             "onDone": [{"target": "A", "operation": "Say", "argument": "hi"}]}]}]})",
         ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        bool ok = Load(c.text, errors);
        if (!*c.message) {
            EXPECT_TRUE(ok) << c.text << "\n" << (errors.empty() ? "" : errors[0]);
            continue;
        }
        EXPECT_FALSE(ok) << c.text;
        // Ends the test here, since errors[0] below must not be read from an empty list. The
        // message is searched for, not compared whole, so details after it, such as a column, may
        // vary.
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
}

}  // namespace

namespace {

// Builds through shared documents parse a file once while it is in use, read it again once it
// has changed, never keep a broken one, and let go of files no build has used for a while.
TEST_F(SceneFiles, SharedDocumentsParseAFileOnceUntilItChanges) {
    AssetStore assets({dir.string()});
    // Loaders are made anew for each build, so what is reused between builds has to be held here.
    SceneDocuments documents;
    Write("scene.json", R"({"objects": [{"template": "templates/pair.json", "name": "A"}]})");
    auto build = [&](std::vector<std::string>& errors) {
        SceneLoader loader(registry, assets, &documents);
        bool ok = loader.Load(world.NewEmptyScene(), "scene.json", errors);
        world.FlushBirths();
        return ok;
    };
    std::vector<std::string> errors;
    ASSERT_TRUE(build(errors)) << errors[0];
    std::string error;
    // Getting the same pointer after the second build shows that the parsed document was reused
    // and not replaced.
    auto first = documents.Get(assets, "templates/pair.json", error);
    ASSERT_TRUE(build(errors));
    EXPECT_EQ(documents.Get(assets, "templates/pair.json", error), first) << "not parsed again";
    EXPECT_TRUE(world.Find("A/Right"));

    Write("scene.json", R"({"objects": [{"name": "Changed"}]})");
    ASSERT_TRUE(build(errors));
    EXPECT_TRUE(world.Find("Changed")) << "a changed file is read again";

    Write("scene.json", R"({"objects": [)");
    // A broken text kept as if it were good would show in the second round. Clearing the errors
    // each time makes the count that of one build.
    for (int i = 0; i < 2; ++i) {
        errors.clear();
        EXPECT_FALSE(build(errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("scene.json: bad JSON at line 1"), std::string::npos) << errors[0];
    }
    EXPECT_EQ(documents.Get(assets, "nothing.json", error), nullptr);
    EXPECT_TRUE(error.empty()) << "no such file: no parse error";

    // The loop includes the limit, so kKeepBuilds + 1 builds begin without using a file. With a
    // limit of 3 that would be 4.
    for (uint64_t i = 0; i <= SceneDocuments::kKeepBuilds; ++i)
        documents.BeginBuild();
    EXPECT_EQ(documents.Size(), 0u) << "unused for long enough, every file is let go";
}

TEST(AssetStoreTest, PictureSizesFromEitherQuoteOrTheViewBox) {
    fs::path dir = fs::temp_directory_path() / ("asset-store-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "single.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32'></svg>";
    std::ofstream(dir / "box.svg") << "<svg viewBox=\"0 0 300 150\"></svg>";
    std::ofstream(dir / "none.svg") << "<svg></svg>";
    AssetStore assets({dir.string()});
    std::string error;
    // single.svg states its width and height, while box.svg has only a viewBox, whose third and
    // fourth numbers, 300 and 150, are the size.
    auto single = assets.GetPicture("single.svg", error);
    auto box = assets.GetPicture("box.svg", error);
    ASSERT_TRUE(single && box) << error;
    EXPECT_EQ(single->width, 64);
    EXPECT_EQ(box->height, 150);
    EXPECT_FALSE(assets.GetPicture("none.svg", error));
    EXPECT_NE(error.find("no width/height or viewBox"), std::string::npos) << error;
    EXPECT_FALSE(assets.GetPicture("../etc/passwd", error)) << "paths stay inside the asset roots";
    fs::remove_all(dir);
}

// An Ogg page as the length reader sees it: capture pattern, flags, granule position, one
// segment of payload (the checksum is not checked).
std::string OggPage(uint64_t granule, const std::string& payload) {
    // Up to the payload the page takes 28 bytes: 4 of capture pattern, a zero version, zero flags,
    // 8 of granule position, 12 zeros, a segment count of 1 and one segment size.
    std::string page = "OggS";
    page += '\0';
    page += '\0';
    // Lowest byte first: 22050 is 0x5622, so it is written as 0x22, 0x56 and six zeros.
    for (int i = 0; i < 8; ++i)
        page += static_cast<char>((granule >> (8 * i)) & 0xff);
    page += std::string(12, '\0');  // serial, sequence, checksum
    page += '\1';
    // One byte holds the size, and the payload must stay below 255 bytes: in Ogg a segment of 255
    // means the packet goes on in the next segment.
    page += static_cast<char>(payload.size());
    return page + payload;
}

TEST(AssetStoreTest, SoundLengthsOfWavAndOggFiles) {
    fs::path dir = fs::temp_directory_path() / ("asset-sounds-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    // "\x01vorbis", version 0, one channel, 22050 Hz.
    std::string id = std::string("\x01vorbis") + std::string(4, '\0') + "\x01" +
                     std::string("\x22\x56\0\0", 4) + std::string(13, '\0');
    // The last page's granule position is the total number of samples, so the length is 55125 /
    // 22050 = 2.5 seconds. Stopping at the middle page would give 1 second. Binary mode keeps the
    // bytes as written. The rate in the id needs its explicit length of 4, as its zero bytes would
    // otherwise end the string early.
    std::ofstream(dir / "sounds/Tune.ogg", std::ios::binary)
        << OggPage(0, id) << OggPage(22050, "audio") << OggPage(55125, "end");
    // The name ends in .ogg but the bytes are not Ogg, so the content must decide and not the
    // extension.
    std::ofstream(dir / "sounds/Fake.ogg", std::ios::binary) << "RIFF....WAVE";
    AssetStore assets({dir.string()});
    std::string error;
    auto tune = assets.GetClip("sounds/Tune", error);
    ASSERT_TRUE(tune) << error;
    EXPECT_DOUBLE_EQ(tune->length, 2.5);
    EXPECT_FALSE(assets.GetClip("sounds/Fake", error));
    EXPECT_NE(error.find("not an Ogg Vorbis file"), std::string::npos) << error;
    fs::remove_all(dir);
}

TEST(AssetStoreTest, PictureSizeIsReadFromTheSvgStartTagAlone) {
    struct Case {
        std::string svg;
        float width, height;
    };
    // A long prolog: the start tag is read on to, and across, the end of the first bytes read.
    const std::string comment = "<!--" + std::string(5000, '-') + "-->";
    // This is 4 + 4082 + 3 = 4089 characters long, so a first read of 4096 bytes would end after
    // "<svg wi", inside an attribute name. The string above has 5007, which puts the whole tag
    // beyond that point.
    const std::string upTo = "<!--" + std::string(4096 - 14, '-') + "-->";
    // Width and height win when both are usable, in either order, with a px suffix dropped. If one
    // is not, as with auto or 0, both come from the viewBox: the height of 10 is ignored, and "
    // -10 -10 20 40" gives 20 by 40. Commas separate its numbers as well as spaces do. The
    // metadata before the tag and the rect inside the picture carry sizes that must not be picked
    // up.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<metadata width=\"5\" height=\"5\"/>\n"
         "<svg width=\"64px\" height=\"32px\">",
         64, 32},
        {"<svg height=\"20\" viewBox=\"0 0 300 150\" width=\"40\">", 40, 20},
        {"<svg\n  width='12.5'\n  height='9'>", 12.5f, 9},
        {"<svg viewBox='0,0,48,24'>", 48, 24},
        {"<svg width=\"auto\" height=\"10\" viewBox=\" -10 -10 20 40\">", 20, 40},
        {"<svg width=\"0\" height=\"10\" viewBox=\"0 0 5 6\">", 5, 6},
        {"<svg viewBox=\"0 0 7 8\"><rect width=\"50\" height=\"60\"/></svg>", 7, 8},
        {comment + "<svg width='3' height='4'>", 3, 4},
        {upTo + "<svg width='30' height='40'>", 30, 40},
    };
    fs::path dir = fs::temp_directory_path() / ("asset-sizes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Files are named by their index, so the second loop can match each picture to its expected
    // size.
    for (size_t i = 0; i < std::size(cases); ++i)
        std::ofstream(dir / (std::to_string(i) + ".svg")) << cases[i].svg;
    AssetStore assets({dir.string()});
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string error;
        auto picture = assets.GetPicture(std::to_string(i) + ".svg", error);
        ASSERT_TRUE(picture) << cases[i].svg << "\n" << error;
        EXPECT_EQ(picture->width, cases[i].width) << cases[i].svg;
        EXPECT_EQ(picture->height, cases[i].height) << cases[i].svg;
    }
    fs::remove_all(dir);
}

}  // namespace
