#pragma once
// A peer program started for a test or a benchmark: its own process group,
// its output in a log file, stopped with the whole group when the object goes
// away (also after a failed assertion), and never left behind when the
// program that started it dies: a small watchdog process kills the group as
// soon as its starter is gone, however it went.
//
//   testsupport::ChildProcess peer;
//   if (!peer.start({.argv = {"turnserver", "-n", ...}, .logFile = dir / "turn.log"}, error)) ...
//   peer.waitUntil([&] { return answers(); }, 10);
//
// Programs are found on PATH, then in /usr/sbin and /sbin.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ProcessSpec {
    std::vector<std::string> argv{};          // argv[0] is the program
    std::vector<std::string> environment{};   // "NAME=value" added to (or replacing in) this environment
    std::filesystem::path logFile{};          // stdout and stderr; /dev/null when empty
    std::filesystem::path workingFolder{};    // unchanged when empty
    int inheritedFd = -1;                   // a descriptor handed to the program as its descriptor 3
    int standardInput = -1;                 // the program's standard input; /dev/null when -1
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The full path of `program` (a name on PATH, /usr/sbin or /sbin, or a
    // path); empty when there is none that can be run.
    static std::string find(const std::string& program);

    bool start(const ProcessSpec& spec, std::string& error);
    // Starts the program with a pipe as its descriptor 3 (in place of
    // spec.inheritedFd) and answers the first line it writes there within
    // `seconds`, as Xvfb tells its display; empty when none came or the
    // start failed (then `error` says why).
    std::string startReadingLine(ProcessSpec spec, double seconds, std::string& error);
    // `signal` (SIGTERM unless given) to the group, SIGKILL after `grace`
    // (and to whatever the program left in its group); the exit code and the
    // CPU time stay readable.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(3), int signal = SIGTERM);

    // Whether the program still runs (reaps it once it has ended).
    bool running();
    // The exit code once it has ended by itself (-1 for a signal), else nothing.
    std::optional<int> exitCode();
    // Waits until the program ends by itself or `seconds` pass.
    std::optional<int> waitForExit(double seconds);
    // Polls `condition` until it holds, the program ends or `seconds` pass.
    bool waitUntil(const std::function<bool()>& condition, double seconds);

    // The processor time (user and system) the program used, once stopped.
    double cpuMilliseconds() const { return cpuMilliseconds_; }

    pid_t pid() const { return pid_; }
    std::string log() const;
    const std::filesystem::path& logFile() const { return logFile_; }

private:
    void startWatchdog();
    void endWatchdog();

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    double cpuMilliseconds_ = 0;
    pid_t watchdog_ = -1;
    int watchdogPipe_ = -1;  // our end; its closing tells the watchdog to kill the group
    std::filesystem::path logFile_;
};

// The text of a file, empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);
// How often `fragment` stands in `text`.
size_t occurrences(const std::string& text, const std::string& fragment);
// Polls `condition` every few milliseconds until it holds or `seconds` pass.
bool waitFor(const std::function<bool()>& condition, double seconds);

}  // namespace testsupport
