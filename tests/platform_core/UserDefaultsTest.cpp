#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/UserDefaults.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

TEST(UserDefaults, TypedValuesSurviveARestart) {
    testsupport::TempDir dir;
    fs::path file = dir / "defaults.json";
    {
        plat::UserDefaults defaults(file);
        defaults.set("username", "alice");
        defaults.set("count", 7);
        defaults.set("ratio", 0.5);
        defaults.set("flag", true);
        defaults.setData("blob", {0, 1, 2, 250, 255});
    }
    plat::UserDefaults reopened(file);
    EXPECT_EQ(reopened.string("username"), "alice");
    EXPECT_EQ(reopened.integer("count"), 7);
    EXPECT_DOUBLE_EQ(reopened.real("ratio"), 0.5);
    EXPECT_TRUE(reopened.boolean("flag"));
    EXPECT_EQ(reopened.data("blob"), (std::vector<uint8_t>{0, 1, 2, 250, 255}));
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::none);
}

// A change is on disk when set() returns; synchronize() then has nothing to
// write. After a write that failed, synchronize() writes what was kept back.
TEST(UserDefaults, EachChangeIsWrittenOnceAndAFailedWriteIsCaughtUpBySynchronize) {
    testsupport::TempDir dir;
    const fs::path file = dir / "defaults.json";
    plat::UserDefaults defaults(file);
    defaults.set("username", "alice");
    EXPECT_TRUE(defaults.isSaved());
    EXPECT_EQ(plat::UserDefaults(file).string("username"), "alice");
    const auto written = fs::last_write_time(file);
    fs::last_write_time(file, written - std::chrono::hours(1));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(fs::last_write_time(file), written - std::chrono::hours(1)) << "nothing was written again";
    fs::remove(file);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(plat::UserDefaults(file).string("username"), "alice") << "a missing file is written again";

    const fs::path blocked = dir / "blocked" / "defaults.json";
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    plat::UserDefaults stuck(blocked);
    {
        plat::log::Capture capture;
        stuck.set("count", 7);
        EXPECT_FALSE(stuck.isSaved());
        EXPECT_FALSE(stuck.synchronize());
        EXPECT_TRUE(capture.contains("cannot write user defaults"));
    }
    fs::remove(dir / "blocked");
    EXPECT_TRUE(stuck.synchronize());
    EXPECT_TRUE(stuck.isSaved());
    EXPECT_EQ(plat::UserDefaults(blocked).integer("count"), 7);
}

TEST(UserDefaults, RegisteredDefaultsAnswerUntilOverridden) {
    testsupport::TempDir dir;
    plat::UserDefaults defaults(dir / "d.json");
    defaults.registerDefaults({{"root", "https://example.invalid/"}});
    EXPECT_EQ(defaults.string("root"), "https://example.invalid/");
    defaults.set("root", "https://127.0.0.1:9/");
    EXPECT_EQ(defaults.string("root"), "https://127.0.0.1:9/");
    defaults.remove("root");
    EXPECT_EQ(defaults.string("root"), "https://example.invalid/");
}

TEST(UserDefaults, CorruptFileStartsEmptyWithALogLine) {
    testsupport::TempDir dir;
    std::ofstream(dir / "bad.json") << "{not json";
    plat::log::Capture capture;
    plat::UserDefaults defaults(dir / "bad.json");
    EXPECT_FALSE(defaults.has("anything"));
    EXPECT_TRUE(capture.contains("is not a JSON object"));
}

TEST(StandardFolders, LiveUnderTheSandboxedXdgFolders) {
    fs::path home = testsupport::sandboxHome();
    EXPECT_EQ(plat::folders::applicationSupport(), home / ".local/share");
    EXPECT_EQ(plat::folders::caches(), home / ".cache");
    EXPECT_TRUE(fs::is_directory(plat::folders::documents()));
    EXPECT_TRUE(fs::is_directory(plat::folders::downloads()));
}

TEST(Log, MacrosKeepTheFunctionAndLineForm) {
    plat::log::Capture capture;
    LUM_LOG_ERROR("open failed %d", 5);
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ERROR TestBody [Line ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("] open failed 5"), std::string::npos);
}
