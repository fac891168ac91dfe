// The main of the view test programs: the same private HOME and XDG folders
// as every test program, headless Qt, and the application object whose event
// loop serves as the main queue.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/ui/Application.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace testsupport::detail {
extern fs::path gSandbox;
}

namespace {

void makeSandbox() {
    std::string pattern = (fs::temp_directory_path() / "lumoro-uitest-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    fs::path home = made ? fs::path(made) : fs::temp_directory_path() / "lumoro-uitest";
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
        plat::Application app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!::getenv("LUMORO_KEEP_SANDBOX")) {
        std::error_code error;
        fs::remove_all(testsupport::detail::gSandbox, error);
    }
    return result;
}
