// --prefs naming something that is no regular file: refused in one line with status 2, before
// anything opens it, and left where and as it was.

#include <sys/stat.h>

#include <algorithm>

#include "app/ProgramRunner.h"

namespace {

using namespace ProgramRunner;
namespace fs = std::filesystem;

TEST(PrefsFlag, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
    const std::string fifo = TestFile(".fifo"), folder = TestFile(".folder");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(folder);
    for (const std::string& path :
         {std::string("/dev/null"), std::string("/dev/zero"), fifo, folder}) {
        SCOPED_TRACE(path);
        Result r = Clinic("--headless --seconds 0.1 --prefs " + path);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("--prefs \"" + path + "\" is "), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(path));
        EXPECT_FALSE(fs::exists(path + ".damaged-1"));
        EXPECT_FALSE(fs::exists(path + ".lock"));
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A missing file is fine: the run makes it at its first write.
    Result r = Clinic("--headless --seconds 0.1 --prefs " + TestFile(".prefs"));
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
