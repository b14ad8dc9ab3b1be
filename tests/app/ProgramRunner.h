#pragma once
// Runs the clinic program itself and reads what it writes (the program tests).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace ProgramRunner {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out, err;
};

// A file name of this test's own in a folder of this process's own, so that tests and test runs
// can go side by side. The folder goes when the process ends.
inline std::string TestFile(const std::string& suffix) {
    struct Folder {
        fs::path path = fs::temp_directory_path() / ("clinic-test-app-" + std::to_string(getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static Folder folder;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return (folder.path / (std::string(info->test_suite_name()) + "." + info->name() + suffix))
        .string();
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// An asset folder of the test's own, with only the files given.
inline std::string AssetRoot(const std::vector<std::pair<std::string, std::string>>& files) {
    fs::path root = TestFile(".assets");
    fs::remove_all(root);
    fs::create_directories(root);
    for (const auto& [path, text] : files) {
        fs::create_directories((root / path).parent_path());
        WriteFile((root / path).string(), text);
    }
    return root.string();
}

// Runs the program with the arguments, on an asset folder of the test's own (empty unless
// given) so that the game's own scenes and assets stay out of it. `environment` changes the
// program's environment, as env(1) takes it ("-u DISPLAY SDL_AUDIODRIVER=dummy"); `launcher`
// runs the program ("prlimit --fsize=4096").
inline Result Clinic(const std::string& args, std::string assets = {},
                     const std::string& environment = {}, const std::string& launcher = {}) {
    if (assets.empty())
        assets = AssetRoot({});
    std::string out = TestFile(".out"), err = TestFile(".err");
    std::string command = "env " + environment + " CLINIC_ASSETS=" + assets + " " + launcher + " " +
                          std::string(CLINIC_PROGRAM) + " " + args + " >" + out + " 2>" + err;
    int status = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

inline std::vector<nlohmann::json> ReadTrace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << "line " << number << ": " << line;
        if (!j.is_object())
            continue;
        EXPECT_TRUE(j.contains("t") && j["t"].is_number()) << "line " << number << ": " << line;
        EXPECT_TRUE(j.contains("frame") && j["frame"].is_number_unsigned())
            << "line " << number << ": " << line;
        EXPECT_TRUE(j.contains("ev") && j["ev"].is_string()) << "line " << number << ": " << line;
        events.push_back(j);
    }
    return events;
}

inline size_t CountEvents(const std::vector<nlohmann::json>& events, const std::string& ev,
                          const std::string& text = {}) {
    size_t n = 0;
    for (const auto& e : events)
        if (e.value("ev", "") == ev && e.dump().find(text) != std::string::npos)
            ++n;
    return n;
}

}  // namespace ProgramRunner
