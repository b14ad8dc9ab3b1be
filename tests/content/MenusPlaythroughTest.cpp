// Plays the app from its first scene through both games' menus, patient selections and stages
// and back, in the clinic program itself, headless, by pointer input only (MenusPlaythrough.txt
// beside this file), and checks the scene flow and its timings in the trace.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#ifdef CLINIC_CONTENT_PICTURES
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWidth = 1280, kHeight = 720;
const std::string kCurtain = "Canvas/LoadingHolder/Curtain";
const std::string kContent = "Canvas/Carousel/Viewport/Content/";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MenusPlaythrough : public testing::Test {
protected:
    static void SetUpTestSuite() {
        _folder =
            new fs::path(fs::temp_directory_path() / ("clinic-menus-" + std::to_string(getpid())));
        fs::remove_all(*_folder);
        fs::create_directories(*_folder);
        std::string command =
            "cd '" + _folder->string() + "' && '" + CLINIC_PROGRAM +
            "' --headless --seed 1 --size " + std::to_string(kWidth) + "x" +
            std::to_string(kHeight) + " --script '" + CLINIC_CONTENT_DIR +
            "/MenusPlaythrough.txt' --trace trace.jsonl --seconds 80 --ads nofill" +
            " >out.txt 2>err.txt";
        int status = std::system(command.c_str());
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        _trace = new std::vector<json>;
        std::ifstream in(*_folder / "trace.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                _trace->push_back(json::parse(line));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (testing::UnitTest::GetInstance()->Passed())
            fs::remove_all(*_folder, ec);
        delete _folder;
        delete _trace;
    }

    using Events = std::vector<const json*>;
    static Events Select(const std::function<bool(const json&)>& keep) {
        Events out;
        for (const json& e : *_trace)
            if (keep(e))
                out.push_back(&e);
        return out;
    }
    static Events Scenes() {
        return Select([](const json& e) { return e["ev"] == "scene"; });
    }
    static Events Curtain(const std::string& state) {
        return Select([&](const json& e) {
            return e["ev"] == "anim" && e["object"] == kCurtain && e["state"] == state;
        });
    }
    static Events Sounds(const std::string& clip) {
        return Select([&](const json& e) {
            return e["ev"] == "sound" && e["op"] != "stop" && e["clip"] == clip;
        });
    }
    static double T(const json* e) { return e ? (*e)["t"].get<double>() : -1; }
    static int Frame(const json* e) { return e ? (*e)["frame"].get<int>() : -1; }
    // The first scene event for `path` after time `after`.
    static const json* SceneAt(const std::string& path, double after = -1) {
        for (const json* e : Scenes())
            if ((*e)["path"] == path && T(e) > after)
                return e;
        return nullptr;
    }

    static inline fs::path* _folder = nullptr;
    static inline int _status = -1;
    static inline std::vector<json>* _trace = nullptr;
};

TEST_F(MenusPlaythrough, GoesFromTheIntroThroughBothGamesAndBackWithoutAWarning) {
    ASSERT_EQ(_status, 0) << ReadFile(*_folder / "err.txt");
    for (const json* e :
         Select([](const json& e) { return e["ev"] == "log" && e["level"] != "info"; }))
        ADD_FAILURE() << e->dump();
    std::vector<std::string> paths;
    for (const json* e : Scenes())
        paths.push_back((*e)["path"]);
    EXPECT_EQ(paths,
              (std::vector<std::string>{
                  "Scenes/Common/Intro", "Scenes/Common/MainMenu", "Scenes/Quenby/MainMenu",
                  "Scenes/Quenby/PatientSelect", "Scenes/Quenby/MainStage",
                  "Scenes/Quenby/MainMenu", "Scenes/Common/MainMenu", "Scenes/Tavrel/SplashScreen",
                  "Scenes/Tavrel/MainMenu", "Scenes/Tavrel/PatientSelect",
                  "Scenes/Tavrel/MainStage", "Scenes/Tavrel/MainMenu", "Scenes/Common/MainMenu"}));
    // Each game's music starts from its beginning as its menu comes: Quenby's with the choice,
    // Tavrel's at the end of the splash.
    Events quenby = Sounds("MusicQuenby"), tavrel = Sounds("MusicTavrel");
    ASSERT_EQ(quenby.size(), 1u);
    ASSERT_EQ(tavrel.size(), 1u);
    EXPECT_EQ(Frame(quenby[0]) + 1, Frame(SceneAt("Scenes/Quenby/MainMenu")));
    EXPECT_EQ(Frame(tavrel[0]) + 1, Frame(SceneAt("Scenes/Tavrel/MainMenu")));
}

TEST_F(MenusPlaythrough, TheIntroWaitsFiveSecondsAndTheSplashThree) {
    const json* select = SceneAt("Scenes/Common/MainMenu");
    ASSERT_TRUE(select);
    // The routine starts before the first frame; the scene follows the frame after its request.
    EXPECT_NEAR(T(select), 5, 2.5 * kFrame);
    const json* splash = SceneAt("Scenes/Tavrel/SplashScreen");
    const json* menu = SceneAt("Scenes/Tavrel/MainMenu");
    ASSERT_TRUE(splash && menu);
    EXPECT_NEAR(T(menu) - T(splash), 3, 2.5 * kFrame);
}

TEST_F(MenusPlaythrough, TheOverlayArrivesForTwoSecondsAndDepartsAsTheNextSceneStarts) {
    Events arriving = Curtain("LoadingArriving"), departing = Curtain("LoadingDeparting");
    // Patient selection -> stage, stage -> menu, menu -> game select, twice.
    ASSERT_EQ(arriving.size(), 6u);
    for (const json* a : arriving) {
        const json* next = nullptr;
        for (const json* e : Scenes())
            if (T(e) > T(a)) {
                next = e;
                break;
            }
        ASSERT_TRUE(next) << a->dump();
        EXPECT_NEAR(T(next) - T(a), 2, 1.5 * kFrame) << (*next)["path"];
    }
    // No departure before the run's first change behind the overlay; from then on every scene
    // with a menu component plays it in its first frame (the splash has none).
    ASSERT_FALSE(departing.empty());
    EXPECT_GT(T(departing.front()), T(arriving.front()));
    for (const json* d : departing)
        EXPECT_TRUE(!Select([&](const json& e) {
                         return e["ev"] == "scene" && e["frame"] == (*d)["frame"];
                     }).empty())
            << d->dump();
    EXPECT_EQ(departing.size(), 8u);
}

TEST_F(MenusPlaythrough, TheDepartingOverlayHoldsInputForOneSecond) {
    // Back in the Quenby menu from the stage, the first back tap (0.4 s after the arrival) is
    // swallowed; the second (1.2 s after) starts the way back to the game select.
    const json* stage = SceneAt("Scenes/Quenby/MainStage");
    const json* menu = SceneAt("Scenes/Quenby/MainMenu", T(stage));
    ASSERT_TRUE(stage && menu);
    const json* back = nullptr;
    for (const json* a : Curtain("LoadingArriving"))
        if (T(a) > T(menu)) {
            back = a;
            break;
        }
    ASSERT_TRUE(back);
    EXPECT_GT(T(back) - T(menu), 1);
    EXPECT_NEAR(T(back) - T(menu), 1.45, 0.1);
}

TEST_F(MenusPlaythrough, TheCarouselSnapsAndItsButtonsMoveOneCellAtATime) {
    const json* select = SceneAt("Scenes/Quenby/PatientSelect");
    const json* stage = SceneAt("Scenes/Quenby/MainStage");
    ASSERT_TRUE(select && stage);
    // The swipe snapped to patient 1, so the forward button (tapped twice within 0.4 s, moving
    // once) brought the locked patient 2 to the middle.
    auto clicks = Select([&](const json& e) {
        return e["ev"] == "sound" && e["clip"] == "ButtonClick" && T(&e) > T(select) &&
               T(&e) < T(stage);
    });
    ASSERT_EQ(clicks.size(), 2u);  // forward once, backward once
    auto states = [&](const std::string& object) {
        std::vector<std::string> out;
        for (const json* e : Select([&](const json& e) {
                 return e["ev"] == "anim" && e["object"] == kContent + object;
             }))
            out.push_back((*e)["state"]);
        return out;
    };
    EXPECT_EQ(states("Cell2"), (std::vector<std::string>{"CharacterLocked"}));
    EXPECT_EQ(states("Cell1"), (std::vector<std::string>{"CharacterSelected"}));
    EXPECT_TRUE(states("Cell0").empty());
    EXPECT_TRUE(states("Cell3").empty());
}

TEST_F(MenusPlaythrough, ALockedPatientOffersAVideoAndGetsTheNoVideoNotice) {
    const json* locked = nullptr;
    for (const json& e : *_trace)
        if (e["ev"] == "anim" && e["state"] == "CharacterLocked")
            locked = &e;
    ASSERT_TRUE(locked);
    auto sameFrame = [&](const json* at) {
        std::vector<std::string> out;
        for (const json* e : Select(
                 [&](const json& e) { return e["ev"] == "sound" && e["frame"] == (*at)["frame"]; }))
            out.push_back((*e)["clip"]);
        return out;
    };
    EXPECT_EQ(sameFrame(locked),
              (std::vector<std::string>{"PatientSelected", "WrongSound", "PopupArrive"}));
    auto opened = [&](const std::string& popup, int value) {
        return Select([&](const json& e) {
            return e["ev"] == "param" && e["object"] == "Canvas/Popups/" + popup &&
                   e["name"] == "IsOpen" && e["value"] == value;
        });
    };
    ASSERT_EQ(opened("WatchVideoPopup", 1).size(), 1u);
    ASSERT_EQ(opened("NoVideoPopup", 1).size(), 1u);
    EXPECT_EQ(Frame(opened("WatchVideoPopup", 1)[0]), Frame(locked));
    // The watch button closes the offer and the advert service, with no video, opens the notice
    // in the same frame; its close button puts it away.
    EXPECT_EQ(Frame(opened("WatchVideoPopup", 0).at(0)), Frame(opened("NoVideoPopup", 1)[0]));
    EXPECT_EQ(sameFrame(opened("NoVideoPopup", 1)[0]),
              (std::vector<std::string>{"PopupDepart", "PopupArrive"}));
    EXPECT_EQ(opened("NoVideoPopup", 0).size(), 1u);
}

TEST_F(MenusPlaythrough, AFreePatientOpensTheStageAfterThreePointTwoSeconds) {
    for (const char* game : {"Quenby", "Tavrel"}) {
        const json* chosen = nullptr;
        const json* select = SceneAt(std::string("Scenes/") + game + "/PatientSelect");
        for (const json* e : Select([](const json& e) {
                 return e["ev"] == "anim" && e["state"] == "CharacterSelected";
             }))
            if (T(e) > T(select)) {
                chosen = e;
                break;
            }
        ASSERT_TRUE(chosen) << game;
        const json* stage = SceneAt(std::string("Scenes/") + game + "/MainStage", T(chosen));
        ASSERT_TRUE(stage) << game;
        EXPECT_NEAR(T(stage) - T(chosen), 3.2, 1.5 * kFrame) << game;
    }
}

#ifdef CLINIC_CONTENT_PICTURES

// The share of pixels near `rgb` in a box of the screenshot given in canvas units (origin at the
// screen centre, y up).
double Share(const fs::path& file, float x0, float y0, float x1, float y1, uint32_t rgb) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded)
        return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    const float k = 1400.0f / kHeight;
    int total = 0, near = 0;
    const auto* pixels = static_cast<const uint32_t*>(s->pixels);
    for (int y = static_cast<int>(kHeight / 2.0f - y1 / k); y < kHeight / 2.0f - y0 / k; ++y)
        for (int x = static_cast<int>(x0 / k + kWidth / 2.0f); x < x1 / k + kWidth / 2.0f; ++x) {
            uint32_t p = pixels[y * (s->pitch / 4) + x];
            ++total;
            near +=
                std::abs(static_cast<int>(p >> 16 & 0xFF) - static_cast<int>(rgb >> 16)) <= 40 &&
                std::abs(static_cast<int>(p >> 8 & 0xFF) - static_cast<int>(rgb >> 8 & 0xFF)) <=
                    40 &&
                std::abs(static_cast<int>(p & 0xFF) - static_cast<int>(rgb & 0xFF)) <= 40;
        }
    SDL_FreeSurface(s);
    return total ? static_cast<double>(near) / total : 0;
}

TEST_F(MenusPlaythrough, TheScreensShowTheTwoGamesAndThePatientInTheMiddle) {
    // The game select: the sky-blue Quenby card on the left, the coral Tavrel card on the right.
    fs::path select = *_folder / "game_select.png";
    constexpr uint32_t kSkyBlue = 0x4FB3FF, kCoral = 0xFF6B6B, kLeaf = 0x5CC25C;
    EXPECT_GT(Share(select, -740, -450, -100, 310, kSkyBlue), 0.08);
    EXPECT_LT(Share(select, 100, -450, 740, 310, kSkyBlue), 0.03);
    EXPECT_GT(Share(select, 100, -450, 740, 310, kCoral), 0.08);
    EXPECT_LT(Share(select, -740, -450, -100, 310, kCoral), 0.03);
    // After the swipe patient 1 (a leaf-green shirt) stands in the middle of the carousel, not
    // patient 0 (sky blue).
    fs::path carousel = *_folder / "quenby_select.png";
    EXPECT_GT(Share(carousel, -60, -235, 60, -195, kLeaf), 0.5);
    EXPECT_LT(Share(carousel, -60, -235, 60, -195, kSkyBlue), 0.05);
}

#endif  // CLINIC_CONTENT_PICTURES

}  // namespace
