// Fuzz target: the preference file as it is read at start. Any bytes give a store (a damaged
// file is set aside and the store starts from what can be recovered of it and of a previous
// generation holding the same bytes cut in half); what a store reads back is written and read
// again unchanged.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/FilePreferenceStore.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLogs();
    // In memory where there is a memory file system: every write is flushed to the disk.
    static const fs::path dir =
        (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
        ("clinic-fuzz-prefs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "prefs.txt").string();
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        std::ofstream previous(file + ".previous", std::ios::binary);
        previous.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size / 2));
    }

    // Every line that parses is salvaged, and a key met twice keeps both values.
    Platform::FilePreferenceStore::ValueRules rules;
    rules.salvageable = [](std::string_view, std::string_view) { return true; };
    rules.merge = [](std::string_view, std::string_view older, std::string_view newer) {
        return std::string(older) + std::string(newer);
    };
    Platform::FilePreferenceStore store(file, rules);
    if (store.Writable() &&
        store.SetString("fuzz\tkey\n", std::string(reinterpret_cast<const char*>(data), size))) {
        Platform::FilePreferenceStore again(file);
        Fuzz::Require(again.Keys() == store.Keys(), "a written file reads back with the same keys");
        for (const std::string& key : store.Keys())
            Fuzz::Require(again.GetString(key) == store.GetString(key),
                          "a written value reads back unchanged");
    }
    return 0;
}
