// A writer killed at any instant leaves a complete preference file: either the value set before
// a write or the one after it, never a damaged file.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/core/FilePreferenceStore.h"
#include "platform/core/Log.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// Write number j sets key j % kKeys to "j<TAB>payload", so the file after write m is known
// exactly: every key holds the latest write number <= m that falls on it.
constexpr long kKeys = 8;

const std::string& Payload() {
    static const std::string payload = [] {
        std::string p;
        while (p.size() < 4000)
            p += "Zähne\t\\n\n👁️ line ";
        return p;
    }();
    return payload;
}

std::string Key(long j) {
    return "key" + std::to_string(j % kKeys);
}
std::string Value(long j) {
    return std::to_string(j) + "\t" + Payload();
}

// The write number m that the store's content is the result of; -1 for none (empty), or -2 when
// the content is no complete value set.
long WrittenUpTo(const FilePreferenceStore& store) {
    long m = -1;
    for (const std::string& key : store.Keys()) {
        std::string v = *store.GetString(key);
        m = std::max(m, std::strtol(v.c_str(), nullptr, 10));
    }
    if (store.Keys().size() > static_cast<size_t>(kKeys))
        return -2;
    for (long r = 0; r < kKeys; ++r) {
        long expected = m - ((m - r) % kKeys + kKeys) % kKeys;
        std::optional<std::string> got = store.GetString("key" + std::to_string(r));
        if (expected < 0 ? got.has_value() : got != Value(expected))
            return -2;
    }
    return m;
}

// Writes without end, telling the parent through `done` after each write that returned.
[[noreturn]] void WriteUntilKilled(const std::string& path, int done) {
    FilePreferenceStore store(path);
    long next = WrittenUpTo(store) + 1;
    for (long j = next; j < next + 1000000; ++j) {
        store.SetString(Key(j), Value(j));
        if (write(done, "w", 1) != 1)
            break;
    }
    _exit(0);
}

TEST(PreferenceCrashTest, KilledWriterLeavesOldOrNewValueSet) {
    std::string pattern = (fs::temp_directory_path() / "clinic-crash-XXXXXX").string();
    fs::path folder = mkdtemp(pattern.data());
    const std::string path = (folder / "prefs.txt").string();

    std::mt19937 random(20240611);
    // A write takes a few milliseconds, most of it flushing to the disk: the kills fall anywhere
    // in it, or (after no completed write) while the child is still opening the store.
    std::uniform_int_distribution<int> delayMicros(0, 8000);
    const int rounds = 50;
    int mustAdvance = 0;
    long previous = -1;
    int advanced = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            WriteUntilKilled(path, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        int writesFirst = round % 4;
        if (writesFirst > 0)
            ++mustAdvance;
        char note;
        for (int w = 0; w < writesFirst; ++w)
            ASSERT_EQ(read(pipeEnds[0], &note, 1), 1);
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(pipeEnds[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        LogCapture log;
        FilePreferenceStore store(path);
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
        long m = WrittenUpTo(store);
        EXPECT_GE(m, previous) << "not a complete value set, or an older one than before";
        if (m > previous)
            ++advanced;
        previous = std::max(previous, m);
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos);
    }
    // Each round that waited for a completed write must show it.
    EXPECT_GE(advanced, mustAdvance);
    fs::remove_all(folder);
}

}  // namespace
