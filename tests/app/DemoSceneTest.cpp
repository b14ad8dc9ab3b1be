// The demonstration scene, made only of data, played by the program headless with a script.

#include <SDL.h>
#include <SDL_image.h>

#include "app/ProgramRunner.h"

namespace {

using namespace ProgramRunner;

// Pixels of a screenshot near a colour, in a square around a point (top-left origin).
int CountNear(const std::string& png, int cx, int cy, int half, SDL_Color want) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    // A value no count can have, so callers can tell a missing screenshot from one without
    // matching pixels.
    if (!loaded)
        return -1;
    // This format fixes the byte order as red, green, blue, alpha on every platform, which the
    // indexing of p below relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    int count = 0;
    // The square excludes its far edges, so half = 50 covers 100 x 100 pixels. Clamping to the
    // image keeps reads inside it, and a point near the border simply counts fewer pixels.
    for (int y = std::max(0, cy - half); y < std::min(s->h, cy + half); ++y)
        for (int x = std::max(0, cx - half); x < std::min(s->w, cx + half); ++x) {
            // Rows are stepped by pitch, since a surface may pad them beyond four bytes a pixel.
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            // Each channel may be off by up to 39 and alpha is ignored. For the sunshine colour
            // (255, 201, 60) that accepts red from 216, green 162 to 240 and blue 21 to 99.
            if (std::abs(p[0] - want.r) < 40 && std::abs(p[1] - want.g) < 40 &&
                std::abs(p[2] - want.b) < 40)
                ++count;
        }
    SDL_FreeSurface(s);
    return count;
}

TEST(DemoScene, TapOpensThePanelAndADraggedToolBurstsOnTheTarget) {
    std::string script = TestFile(".script"), trace = TestFile(".jsonl");
    std::string closed = TestFile(".closed.png"), open = TestFile(".open.png");
    // The waits and the drag add up to 1.9 s, inside the 3 s cap given below; a longer script
    // needs a higher cap or its end is cut off.
    WriteFile(script, "wait 0.3\nscreenshot " + closed +
                          "\ntap Canvas/OpenButton\nwait 0.6\nscreenshot " + open +
                          "\ndrag Canvas/Tool to Canvas/Target over 0.5 hold 0.2\nwait 0.3\n");
    Result r = Clinic("--headless --size 1280x720 --scene Scenes/Demo/Demo --seconds 3 --script " +
                          script + " --trace " + trace,
                      CLINIC_ASSET_ROOTS);
    ASSERT_EQ(r.status, 0) << r.err;
    auto events = ReadTrace(trace);
    // Exact counts, so a tap handled twice fails as surely as one not handled.
    EXPECT_EQ(CountEvents(events, "sound", "ButtonClick"), 1u) << "the tap is heard";
    EXPECT_EQ(CountEvents(events, "param", "\"IsOpen\""), 1u) << "the tap opens the panel";
    EXPECT_EQ(CountEvents(events, "anim", "\"Opening\""), 1u);
    EXPECT_EQ(CountEvents(events, "sound", "SmallParticle"), 1u) << "the tool reached the target";
    EXPECT_EQ(CountEvents(events, "screenshot"), 2u);

    // The badge in the panel (a sunshine medal at world (-300, 120): pixel (486, 298)) shows only
    // once the panel is open; the background behind it is cream.
    const SDL_Color sunshine{0xFF, 0xC9, 0x3C, 0xFF};
    // The pixel depends on --size 1280x720: from the centre (640, 360) it lies 154 left and 62 up,
    // about 0.51 pixels a world unit with y pointing up. Another size needs another point.
    int before = CountNear(closed, 486, 298, 50, sunshine);
    int after = CountNear(open, 486, 298, 50, sunshine);
    // Needed because the -1 of a missing picture would pass the "less than 200" check below.
    ASSERT_GE(before, 0) << "no screenshot " << closed;
    ASSERT_GE(after, 0) << "no screenshot " << open;
    EXPECT_LT(before, 200);
    EXPECT_GT(after, 1500);
}

TEST(DemoScene, BrokenSceneFilesNameFileObjectAndFieldAndExitWithOne) {
    struct Case {
        const char* text;
        // Only the part after the file name, which is put in front when the output is searched.
        const char* message;
    };
    // Each case breaks one level: the JSON syntax, a component type, a field name, a value's type,
    // and a path to another object. The last one nests its object to show that the message gives
    // the full path, Box/Lid.
    const Case cases[] = {
        {"{\"objects\": [\n  {\"name\": \"Box\",, }]}", ": bad JSON at line 2"},
        {R"({"objects": [{"name": "Box", "components": [{"type": "Imagee"}]}]})",
         ": Box: components[0]: unknown component type \"Imagee\""},
        {R"({"objects": [{"name": "Box", "components": [{"type": "Image", "colour": "#FFFFFF"}]}]})",
         ": Box: Image.colour: unknown field"},
        {R"({"objects": [{"name": "Box", "components": [{"type": "Image", "color": 3}]}]})",
         ": Box: Image.color: expected a colour"},
        {R"({"objects": [{"name": "Box", "children": [{"name": "Lid", "components": [{"type": "ScrollView", "content": "Box/Nothing"}]}]}]})",
         ": Box/Lid: ScrollView.content: no object at \"Box/Nothing\""},
    };
    for (const Case& c : cases) {
        std::string file = TestFile(".broken.json");
        WriteFile(file, c.text);
        Result r = Clinic("--headless --seconds 0.1 --scene " + file);
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_NE(r.err.find(file + c.message), std::string::npos) << r.err;
    }
}

TEST(DemoScene, TheValidatorPassesTheGameAndFailsABrokenLayout) {
    Result r = Clinic("--check", CLINIC_ASSET_ROOTS);
    EXPECT_EQ(r.status, 0) << r.err;
    // The demo's target without its particle effect or contact area breaks its layout.
    std::string file = TestFile(".layout.json");
    // One object with two faults: both must be reported by the same run, so the validator may not
    // stop at the first.
    WriteFile(file, R"({"objects": [{"name": "Target", "components": [{"type": "DemoTarget"}]}]})");
    r = Clinic("--check --scene " + file);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Target: DemoTarget: burst: needs a particle effect"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Target: DemoTarget: needs a ContactArea"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// --patient picks the template the Quenby stage places, as the patient selection would: the
// hair at the top of the head is the chosen patient's (patient 2 fair, patient 3 auburn).
TEST(StartSelection, PatientFlagPlacesThatPatient) {
    // The colours are far enough apart that no pixel counts for both: the accepted green runs from
    // 125 to 203 for patient 2 and from 31 to 109 for patient 3.
    const std::pair<int, SDL_Color> cases[] = {{2, {0xE0, 0xA4, 0x40, 0xFF}},
                                               {3, {0xB5, 0x46, 0x2F, 0xFF}}};
    for (const auto& [patient, hair] : cases) {
        std::string script = TestFile(".script"), shot = TestFile(".png");
        // The picture is taken at 2.5 s, which must stay below the 3 s cap of the run.
        WriteFile(script, "wait 2.5\nscreenshot " + shot + "\n");
        Result r = Clinic(
            "--headless --size 1280x720 --scene Scenes/Quenby/MainStage --game Quenby --patient " +
                std::to_string(patient) + " --seconds 3 --script " + script,
            CLINIC_ASSET_ROOTS);
        ASSERT_EQ(r.status, 0) << r.err;
        // The square holds 24 x 24 = 576 pixels, so over a third must match. A missing screenshot
        // gives -1 and fails here as well.
        EXPECT_GT(CountNear(shot, 530, 335, 12, hair), 200) << "patient " << patient;
    }
}

}  // namespace
