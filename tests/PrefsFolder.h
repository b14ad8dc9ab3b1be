#pragma once
// A preference file in a fresh temporary folder of its own, removed with everything in it when
// the test ends; and whole-file reads and writes of its neighbours.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Testing {

struct PrefsFolder {
    std::filesystem::path folder;
    std::string path;  // folder/prefs.txt, not made yet
    explicit PrefsFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        folder = mkdtemp(pattern.data());
        path = (folder / "prefs.txt").string();
    }
    ~PrefsFolder() { std::filesystem::remove_all(folder); }
    PrefsFolder(const PrefsFolder&) = delete;
    PrefsFolder& operator=(const PrefsFolder&) = delete;
};

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace Testing
