/*
 * Gives a test program its own home folder, temporary folders, shell commands and ways to wait.
 * makeSandbox comes first: it stores the folder in detail::gSandbox and points HOME and the XDG
 * variables into it, so TempDir and child processes started later land there too. removeSandbox
 * deletes the tree at the end. The waiting functions share one order of choice: an installed pump,
 * then the main loop in detail::gLoop, then plain polling or sleeping.
 */
#include "testsupport/TestEnvironment.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <atomic>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "platform/core/PlainMainLoop.h"
#include "testsupport/ChildProcess.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace detail {
fs::path gSandbox;
// Null means there is no main loop. mainLoop() needs it set, while pumpUntil and pumpFor also work
// without it.
plat::PlainMainLoop* gLoop = nullptr;
}  // namespace detail

fs::path sandboxHome() { return detail::gSandbox; }

namespace {
[[noreturn]] void sandboxRefused(const fs::path& where, const std::string& why) {
    std::fprintf(stderr, "the test sandbox cannot be made in %s: %s\n", where.c_str(), why.c_str());
    std::exit(2);
}
}  // namespace

// A test program that has no sandbox stops at once with the reason (a full
// disk, a temporary folder it cannot write) rather than running its tests
// against the user's own folders.
void makeSandbox(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
    char* made = ::mkdtemp(pattern.data());
    if (!made) sandboxRefused(fs::temp_directory_path(), std::generic_category().message(errno));
    const fs::path home(made);
    detail::gSandbox = home;
    ::setenv("HOME", home.c_str(), 1);
    for (auto [name, sub] : {std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_CACHE_HOME", ".cache"},
                             std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_RUNTIME_DIR", ".run"}}) {
        std::error_code error;
        fs::create_directories(home / sub, error);
        if (error) sandboxRefused(home / sub, error.message());
        ::setenv(name, (home / sub).c_str(), 1);
    }
    // The XDG base directory rules want a runtime folder that its owner alone can enter.
    fs::permissions(home / ".run", fs::perms::owner_all);
    ::setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    ::setenv("XDG_DOWNLOAD_DIR", (home / "Downloads").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

void removeSandbox() {
    // Any value of the variable keeps the folder, even an empty one.
    if (::getenv("LUMORO_KEEP_SANDBOX")) return;
    std::error_code error;
    fs::remove_all(detail::gSandbox, error);
}

plat::PlainMainLoop& mainLoop() { return *detail::gLoop; }

namespace {
MainLoopPump gPump;
}

void setMainLoopPump(MainLoopPump pump) { gPump = std::move(pump); }

// Without a main loop (a benchmark that did not install one) these only poll.
bool pumpUntil(const std::function<bool()>& condition, double seconds) {
    if (gPump) return gPump(condition, seconds);
    if (!detail::gLoop) return waitFor(condition, seconds);
    return detail::gLoop->runUntil(condition, seconds);
}

void pumpFor(double seconds) {
    if (gPump) {
        // A condition that never holds makes the pump run for the full time.
        gPump([] { return false; }, seconds);
        return;
    }
    if (!detail::gLoop) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return;
    }
    detail::gLoop->pump(seconds);
}

TempDir::TempDir() {
    // Under the sandbox in a test program; in the system's temporary folder
    // for a benchmark, which has none.
    const fs::path base = detail::gSandbox.empty() ? fs::temp_directory_path() : detail::gSandbox / "tmp";
    fs::create_directories(base);
    std::string pattern = (base / ("t" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) {
        path_ = pattern;
        return;
    }
    // Reached when mkdtemp fails: the process id keeps programs apart and the counter keeps
    // folders apart within one, as in t42_0 and t42_1.
    static std::atomic<int> counter{0};
    path_ = base / ("t" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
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
    // A command ended by a signal has no exit code and gives -1. The output is read to its end
    // before pclose, or a child with much to say could block on a full pipe.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace testsupport
