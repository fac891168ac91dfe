/*
 * Writes settings through one object and reads them back through another on the same file, so that
 * what is checked is the file and not the memory of the writer. Rewrites are detected by setting
 * the file's modification time back an hour and seeing whether it stays there. Failed writes are
 * provoked by a plain file standing where a folder is needed, and log messages are read through a
 * capture that has to exist before the action that logs. The write-behind test holds the write
 * queue with a gate, and the last tests check the standard folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WriteQueue.h"
#include "testsupport/WriteQueueGate.h"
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
        // Includes a zero and the bytes 250 and 255, which cannot occur in UTF-8 text, so the data
        // has to be stored in a form that does not treat it as a string.
        defaults.setData("blob", {0, 1, 2, 250, 255});
    }
    // The writer has been destroyed by now, so every value below comes from the file.
    plat::UserDefaults reopened(file);
    EXPECT_EQ(reopened.string("username"), "alice");
    EXPECT_EQ(reopened.integer("count"), 7);
    EXPECT_DOUBLE_EQ(reopened.real("ratio"), 0.5);
    EXPECT_TRUE(reopened.boolean("flag"));
    EXPECT_EQ(reopened.data("blob"), (std::vector<uint8_t>{0, 1, 2, 250, 255}));
    // No temporary file may stay behind, and the settings must not be readable by other users.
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
    // Moves the time back so that even a rewrite within the same clock tick would be noticed.
    fs::last_write_time(file, written - std::chrono::hours(1));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(fs::last_write_time(file), written - std::chrono::hours(1)) << "nothing was written again";
    fs::remove(file);
    // The values in memory have not changed since the last write, so synchronize() has to look at
    // the file itself to notice that it is gone.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(plat::UserDefaults(file).string("username"), "alice") << "a missing file is written again";

    const fs::path blocked = dir / "blocked" / "defaults.json";
    // A folder cannot be created over a plain file, so every write fails until the file is
    // removed.
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    plat::UserDefaults stuck(blocked);
    {
        plat::log::Capture capture;
        stuck.set("count", 7);
        EXPECT_FALSE(stuck.isSaved());
        EXPECT_FALSE(stuck.synchronize());
        EXPECT_TRUE(capture.contains("cannot write user defaults"));
    }
    // With the obstacle gone, synchronize() makes the missing folder as well as the file.
    fs::remove(dir / "blocked");
    EXPECT_TRUE(stuck.synchronize());
    EXPECT_TRUE(stuck.isSaved());
    EXPECT_EQ(plat::UserDefaults(blocked).integer("count"), 7);
}

// Changes made inside a batch stay in memory (the file keeps the state
// before it, whole) and the outermost batch writes them in one go; a set that
// leaves the value as it was writes nothing.
TEST(UserDefaults, ABatchWritesItsChangesOnceAtItsEndAndUnchangedValuesAreNotWritten) {
    testsupport::TempDir dir;
    const fs::path file = dir / "defaults.json";
    plat::UserDefaults defaults(file);
    defaults.set("username", "alice");
    const auto before = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, before);
    defaults.set("username", "alice");
    // Removing a key that is not there counts as no change, just like setting the same value
    // again.
    defaults.remove("never-set");
    EXPECT_EQ(fs::last_write_time(file), before) << "an unchanged value is not written again";
    {
        plat::UserDefaults::Batch outer(defaults);
        defaults.set("username", "bob");
        {
            plat::UserDefaults::Batch inner(defaults);
            defaults.set("myPhone", "7881000001");
            // A removal followed by a new value inside the batch leaves only the end result,
            // "carol", to be written.
            defaults.remove("username");
            defaults.set("username", "carol");
        }
        // The inner batch has ended but the outer one is open, so nothing may be saved yet: this
        // object already answers with the new phone, while a fresh reader of the file still gets
        // "alice" and no phone.
        EXPECT_FALSE(defaults.isSaved());
        EXPECT_EQ(defaults.string("myPhone"), "7881000001");
        plat::UserDefaults onDisk(file);
        EXPECT_EQ(onDisk.string("username"), "alice");
        EXPECT_FALSE(onDisk.has("myPhone"));
        EXPECT_EQ(fs::last_write_time(file), before) << "nothing is written while a batch is open";
    }
    EXPECT_TRUE(defaults.isSaved());
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    plat::UserDefaults reopened(file);
    EXPECT_EQ(reopened.string("username"), "carol");
    EXPECT_EQ(reopened.string("myPhone"), "7881000001");

    // The time is set back again, because the batch above has just rewritten the file.
    const auto written = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, written);
    {
        plat::UserDefaults::Batch unchanged(defaults);
        defaults.set("username", "carol");
    }
    EXPECT_EQ(fs::last_write_time(file), written) << "a batch without a change writes nothing";
}

// A batch written behind: the values answer at once and the file follows
// on the write queue (a missing file is written too); synchronize() waits
// for it. A change written now meanwhile is not undone by the older queued
// write, and a queued write that fails is logged and caught up later.
TEST(UserDefaults, ABatchWrittenBehindAnswersAtOnceAndSynchronizeWaitsForIt) {
    testsupport::TempDir dir;
    const fs::path file = dir / "defaults.json";
    plat::UserDefaults defaults(file);
    {
        // Holds back the write queue for this scope, so the checks inside see the state before the
        // queued write and those after it the state once it is done.
        testsupport::WriteQueueGate gate;
        {
            plat::UserDefaults::Batch together(defaults, plat::UserDefaults::Batch::Write::Behind);
            defaults.set("username", "alice");
        }
        EXPECT_EQ(defaults.string("username"), "alice");
        EXPECT_FALSE(defaults.isSaved());
        EXPECT_FALSE(fs::exists(file)) << "the file is written behind";
    }
    EXPECT_TRUE(defaults.isSaved());
    EXPECT_EQ(plat::UserDefaults(file).string("username"), "alice");

    fs::remove(file);
    {
        // The batch is empty, so the only reason to write is that the file was removed.
        testsupport::WriteQueueGate gate;
        { plat::UserDefaults::Batch unchanged(defaults, plat::UserDefaults::Batch::Write::Behind); }
    }
    EXPECT_EQ(plat::UserDefaults(file).string("username"), "alice") << "a missing file is written again";

    {
        testsupport::WriteQueueGate gate;
        {
            plat::UserDefaults::Batch together(defaults, plat::UserDefaults::Batch::Write::Behind);
            defaults.set("myPhone", "7881000001");
        }
        // Made outside a batch, so it is written at once, overtaking the batch's write that is
        // still held. The file then already holds both values, which is why isSaved() is true
        // before the gate opens.
        defaults.set("count", 7);
        EXPECT_TRUE(defaults.isSaved());
    }
    // The held write has had its turn by now. Had it carried the state from when the batch ended,
    // "count" would be missing here.
    plat::UserDefaults reread(file);
    EXPECT_EQ(reread.string("myPhone"), "7881000001");
    EXPECT_EQ(reread.integer("count"), 7) << "the older queued write did not replace the newer file";

    const fs::path blocked = dir / "blocked" / "defaults.json";
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    plat::UserDefaults stuck(blocked);
    {
        plat::log::Capture capture;
        {
            plat::UserDefaults::Batch together(stuck, plat::UserDefaults::Batch::Write::Behind);
            stuck.set("count", 8);
        }
        // The write fails on the queue and not at the end of the batch, so the log can be checked
        // only after the queue has been drained.
        plat::WriteQueue::drain();
        EXPECT_TRUE(capture.contains("cannot write user defaults"));
        EXPECT_TRUE(capture.contains("the values stay in memory"));
        // A failed write loses nothing in memory: the new value still answers, and the object
        // stays marked as unsaved so that a later synchronize() tries again.
        EXPECT_EQ(stuck.integer("count"), 8);
        EXPECT_FALSE(stuck.isSaved());
    }
    fs::remove(dir / "blocked");
    EXPECT_TRUE(stuck.synchronize());
    EXPECT_EQ(plat::UserDefaults(blocked).integer("count"), 8);
}

// Registered values lie beneath the set ones: setting a key covers its default and removing the
// key uncovers it again.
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

// Lists the files in the same folder whose names begin with the file's own name and ".broken-".
// The rest of the name is left open, so callers take the path from the result.
std::vector<fs::path> setAsideBeside(const fs::path& file) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(file.filename().string() + ".broken-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

// Read in binary so that the comparison covers the exact bytes, including the invalid UTF-8 of one
// case.
std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file that cannot be read is kept aside whole, the start goes on with
// the defaults, and the next change starts a new file.
TEST(UserDefaults, AnUnreadableFileIsKeptAsideAndTheStartGoesOnWithDefaults) {
    // Each case pairs a file's text with the reason expected in the log. The first is well-formed
    // JSON and is turned down only for its depth, 200,000 against a limit of 256; "[1, 2]" parses
    // too but is not an object. An empty file counts as damaged.
    const struct {
        const char* name;
        std::string text;
        const char* logged;
    } cases[] = {
        {"nested 200,000 deep", "{\"username\": \"alice\", \"deep\": " + std::string(200000, '[') +
                                    std::string(200000, ']') + "}",
         "nested deeper than 256 levels"},
        {"not JSON", "{not json", "parse error"},
        {"cut short", "{\"username\": \"ali", "parse error"},
        {"an array", "[1, 2]", "not a JSON object"},
        {"bad UTF-8 in a string", "{\"username\": \"\xff\"}", "parse error"},
        {"empty", "", "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const fs::path file = dir / "user-defaults.json";
        std::ofstream(file, std::ios::binary) << c.text;
        // Must come before the settings object, whose constructor reads the file and logs the
        // damage.
        plat::log::Capture capture;
        plat::UserDefaults defaults(file);
        defaults.registerDefaults({{"username", "built-in"}});
        EXPECT_EQ(defaults.string("username"), "built-in");
        EXPECT_TRUE(capture.contains("is unreadable")) << capture.joined();
        EXPECT_TRUE(capture.contains(c.logged)) << capture.joined();
        EXPECT_TRUE(capture.contains("starting with defaults"));
        const auto aside = setAsideBeside(file);
        // Stops the test here if there is not exactly one kept file, since the lines below use the
        // first entry.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(contentsOf(aside[0]), c.text);
        EXPECT_TRUE(capture.contains(aside[0].string())) << "the log names where the file went";

        // The first change writes a new file under the original name, and the kept copy beside it
        // must stay byte for byte the same.
        defaults.set("username", "bob");
        EXPECT_EQ(plat::UserDefaults(file).string("username"), "bob");
        EXPECT_EQ(contentsOf(aside[0]), c.text) << "the kept file is not written over";
    }
}

// The counterpart to the empty file above: when there is no file at all, nothing is logged as
// unreadable and nothing is set aside.
TEST(UserDefaults, AMissingFileIsNoDamage) {
    testsupport::TempDir dir;
    plat::log::Capture capture;
    plat::UserDefaults defaults(dir / "none.json");
    EXPECT_FALSE(defaults.has("anything"));
    EXPECT_FALSE(capture.contains("unreadable"));
    EXPECT_TRUE(setAsideBeside(dir / "none.json").empty());
}

// Folders made for the stores and settings are the user's alone.
TEST(StandardFolders, EnsureMakesEachMissingLevelPrivate) {
    testsupport::TempDir dir;
    // Gives the existing folder group access on purpose, so that it can be told apart from the new
    // levels, which must end up with owner access only.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(plat::folders::ensure(dir / "a/b/c"));
    for (const fs::path& level : {dir / "a", dir / "a/b", dir / "a/b/c"})
        EXPECT_EQ(fs::status(level).permissions() & fs::perms::all, fs::perms::owner_all) << level;
    EXPECT_EQ(fs::status(dir.path()).permissions() & fs::perms::group_read, fs::perms::group_read)
        << "an existing folder keeps its mode";
    // A plain file cannot hold a subfolder, so ensure() has to report failure and log it.
    std::ofstream(dir / "file") << "x";
    plat::log::Capture capture;
    EXPECT_FALSE(plat::folders::ensure(dir / "file/sub"));
    EXPECT_TRUE(capture.contains("cannot create folder"));
}

TEST(StandardFolders, LiveUnderTheSandboxedXdgFolders) {
    // The paths are compared with the test's own home folder, so the run does not depend on the
    // real user's folders. Documents and downloads must also exist as folders once asked for.
    fs::path home = testsupport::sandboxHome();
    EXPECT_EQ(plat::folders::applicationSupport(), home / ".local/share");
    EXPECT_EQ(plat::folders::caches(), home / ".cache");
    EXPECT_TRUE(fs::is_directory(plat::folders::documents()));
    EXPECT_TRUE(fs::is_directory(plat::folders::downloads()));
}
