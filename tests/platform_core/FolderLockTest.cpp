// The claim on a folder: one holder at a time, whoever asks (another process
// or another open of the same file), its note readable by the one refused,
// and free again once the holder lets go.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

TEST(FolderLock, AFileThatCannotBeOpenedSaysWhy) {
    testsupport::TempDir dir;
    std::string error;
    EXPECT_EQ(plat::FolderLock::take(dir / "missing" / "app.lock", "", &error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
