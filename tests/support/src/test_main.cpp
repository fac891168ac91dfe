// The main of every test program: a private HOME, the XDG folders inside it,
// headless Qt, and a plain main loop on the main thread.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/PlainMainLoop.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace testsupport::detail {
extern fs::path gSandbox;
extern plat::PlainMainLoop* gLoop;
}  // namespace testsupport::detail

namespace {

void makeSandbox() {
    std::string pattern = (fs::temp_directory_path() / "lumoro-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    fs::path home = made ? fs::path(made) : fs::temp_directory_path() / "lumoro-test";
    testsupport::detail::gSandbox = home;
    ::setenv("HOME", home.c_str(), 1);
    for (auto [name, sub] : {std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_CACHE_HOME", ".cache"},
                             std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_RUNTIME_DIR", ".run"}}) {
        fs::create_directories(home / sub);
        ::setenv(name, (home / sub).c_str(), 1);
    }
    fs::permissions(home / ".run", fs::perms::owner_all);
    ::setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    ::setenv("XDG_DOWNLOAD_DIR", (home / "Downloads").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

}  // namespace

int main(int argc, char** argv) {
    makeSandbox();
    ::testing::InitGoogleTest(&argc, argv);
    int result;
    {
        plat::PlainMainLoop loop;
        testsupport::detail::gLoop = &loop;
        result = RUN_ALL_TESTS();
        testsupport::detail::gLoop = nullptr;
    }
    if (!::getenv("LUMORO_KEEP_SANDBOX")) {
        std::error_code error;
        fs::remove_all(testsupport::detail::gSandbox, error);
    }
    return result;
}
