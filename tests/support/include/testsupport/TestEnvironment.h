#pragma once
// What the shared test main sets up for every test program.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace plat {
class PlainMainLoop;
}

namespace testsupport {

// The private folder HOME and the XDG folders point at for this test program.
std::filesystem::path sandboxHome();

// Used by the test mains: make the private HOME with its XDG folders (and
// headless Qt), and remove it at the end unless LUMORO_KEEP_SANDBOX is set.
void makeSandbox(const std::string& prefix);
void removeSandbox();

// The main loop installed on the test's main thread.
plat::PlainMainLoop& mainLoop();

// Runs the main loop until `condition` holds or `seconds` pass; answers the
// condition. The default is generous: a loaded machine is slow, never wrong.
bool pumpUntil(const std::function<bool()>& condition, double seconds = 15.0);
// Test mains whose main queue is another loop (the view tests' application)
// install how to run it, so pumpUntil, pumpFor and the waits built on them
// (TestService::waitForRequest) run that loop instead of the plain one.
using MainLoopPump = std::function<bool(const std::function<bool()>& condition, double seconds)>;
void setMainLoopPump(MainLoopPump pump);
// Runs the main loop for the given time.
void pumpFor(double seconds);

// A fresh empty folder under the sandbox, removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }

private:
    std::filesystem::path path_;
};

// Runs a shell command (for test set-up only) and answers its exit status and output.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult runCommand(const std::string& command);

}  // namespace testsupport
