#pragma once
// Where the shell's tests leave their screenshots: build/tests/app/screens.

#include <filesystem>

namespace apptest {

inline std::filesystem::path screenshotFolder() {
    const std::filesystem::path folder = std::filesystem::path(LUMORO_BINARY_DIR) / "tests/app/screens";
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace apptest
