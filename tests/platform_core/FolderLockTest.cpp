// The claim on a folder: one holder at a time, whoever asks (another process
// or another open of the same file), its note readable by the one refused,
// and free again once the holder lets go.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <vector>

#include "platform/core/FolderLock.h"
#include "testsupport/TestEnvironment.h"

namespace {

TEST(FolderLock, OneHolderAtATimeWithItsNoteReadableByTheOthers) {
    testsupport::TempDir dir;
    const auto file = dir / "app.lock";
    auto held = plat::FolderLock::take(file, "pid 1\nsocket /run/a.socket\n");
    ASSERT_NE(held, nullptr);

    std::string error;
    EXPECT_EQ(plat::FolderLock::take(file, "pid 2\n", &error), nullptr);
    EXPECT_EQ(error, "held by another process");
    EXPECT_EQ(plat::FolderLock::noteOf(file), "pid 1\nsocket /run/a.socket\n") << "the refused one writes nothing";

    // Another process is refused as well, whatever its environment.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(plat::FolderLock::take(file, "pid 3\n") ? 1 : 0);
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    held.reset();
    auto next = plat::FolderLock::take(file, "pid 4\n");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(plat::FolderLock::noteOf(file), "pid 4\n");
}

// What a second copy, or anyone with the folder, may do to the note file
// while the first copy holds the folder: none of it lets a second one in,
// and a link planted at its name is never read through.
TEST(FolderLock, HoldsWhateverHappensToTheNoteFile) {
    testsupport::TempDir dir;
    const auto folder = dir / "data";
    std::filesystem::create_directories(folder);
    const auto file = folder / "app.lock";
    const auto planted = dir / "planted-note";
    {
        std::ofstream out(planted);
        out << "pid 666\nsocket /tmp/elsewhere.socket\n";
    }
    const std::vector<std::pair<const char*, std::function<void()>>> spoilings = {
        {"deleted", [&] { std::filesystem::remove(file); }},
        {"replaced by a link", [&] {
             std::filesystem::remove(file);
             std::filesystem::create_symlink(planted, file);
         }},
        {"replaced by another file", [&] {
             std::filesystem::remove(file);
             std::ofstream(file) << "pid 777\n";
         }},
    };
    for (const auto& [what, spoil] : spoilings) {
        SCOPED_TRACE(what);
        std::filesystem::remove(file);
        auto held = plat::FolderLock::take(file, "pid 1\n");
        ASSERT_NE(held, nullptr);
        spoil();
        std::string error;
        EXPECT_EQ(plat::FolderLock::take(file, "pid 2\n", &error), nullptr);
        EXPECT_EQ(error, "held by another process");
        const pid_t child = ::fork();
        if (child == 0) ::_exit(plat::FolderLock::take(file, "pid 3\n") ? 1 : 0);
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(plat::FolderLock::noteOf(file).find("pid 666"), std::string::npos);
    }
}

TEST(FolderLock, ALinkAtTheNotesNameIsSetAsideNotWrittenThrough) {
    testsupport::TempDir dir;
    const auto folder = dir / "data";
    std::filesystem::create_directories(folder);
    const auto target = dir / "precious";
    std::ofstream(target) << "keep me";
    std::filesystem::create_symlink(target, folder / "app.lock");
    auto held = plat::FolderLock::take(folder / "app.lock", "pid 1\n");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(plat::FolderLock::noteOf(target), "keep me");
    EXPECT_EQ(plat::FolderLock::noteOf(folder / "app.lock"), "pid 1\n");
}

TEST(FolderLock, AFileThatCannotBeOpenedSaysWhy) {
    testsupport::TempDir dir;
    std::string error;
    EXPECT_EQ(plat::FolderLock::take(dir / "missing" / "app.lock", "", &error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
