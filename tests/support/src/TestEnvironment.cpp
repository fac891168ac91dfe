#include "testsupport/TestEnvironment.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/core/PlainMainLoop.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace detail {
fs::path gSandbox;
plat::PlainMainLoop* gLoop = nullptr;
}  // namespace detail

fs::path sandboxHome() { return detail::gSandbox; }

plat::PlainMainLoop& mainLoop() { return *detail::gLoop; }

bool pumpUntil(const std::function<bool()>& condition, double seconds) {
    return detail::gLoop->runUntil(condition, seconds);
}

void pumpFor(double seconds) { detail::gLoop->pump(seconds); }

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = detail::gSandbox / "tmp" / ("t" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::error_code error;
    fs::remove_all(path_, error);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code error;
    fs::remove_all(path_, error);
}

CommandResult runCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace testsupport
