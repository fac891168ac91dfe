#include "testsupport/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

bool executable(const std::filesystem::path& path) { return ::access(path.c_str(), X_OK) == 0; }

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> merged;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& change : changes) replaced = replaced || nameOf(change) == nameOf(text);
        if (!replaced) merged.push_back(text);
    }
    // A later change of the same name replaces an earlier one (the first would win in getenv).
    for (const auto& change : changes) {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const std::string& entry) { return nameOf(entry) == nameOf(change); });
        if (same != merged.end()) *same = change;
        else merged.push_back(change);
    }
    return merged;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Between fork and exec only async-signal-safe calls are allowed: everything
// is prepared before the fork. `report` (close-on-exec) carries errno back
// when the exec fails; its closing tells the starter that the exec happened.
[[noreturn]] void becomePeer(const char* program, char** argv, char** envp, const char* logFile, const char* folder,
                             int inheritedFd, int input, int report) {
    ::setpgid(0, 0);
    ::dup2(input >= 0 ? input : ::open("/dev/null", O_RDONLY), STDIN_FILENO);
    const int out = ::open(logFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    // The descriptors were moved above 9 by the starter, so these cannot clobber them.
    if (inheritedFd >= 0) ::dup2(inheritedFd, 3);  // a duplicate is not closed at exec
    ::dup2(report, 4);
    ::fcntl(4, F_SETFD, FD_CLOEXEC);
    if (inheritedFd < 0) ::close(3);
    // Sockets and files of the starter must not stay open in the peer: a
    // port a test has closed would still be bound here.
    ::close_range(5, ~0U, 0);
    int failure = 0;
    if (folder[0] && ::chdir(folder) != 0) failure = errno;
    if (!failure) {
        ::execve(program, argv, envp);
        failure = errno;
    }
    [[maybe_unused]] const ssize_t sent = ::write(4, &failure, sizeof failure);
    ::_exit(127);
}

// A close-on-exec duplicate of `fd` numbered 10 or above.
int movedHigh(int fd) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

void pause(long millis) {
    timespec wait{millis / 1000, (millis % 1000) * 1000000L};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// The watchdog: waits on the pipe. One byte means the starter stopped the
// peer itself; the end of the pipe means the starter is gone, and the peer's
// whole group goes with it. Closing everything else also closes the write end
// of the starter's ready pipe, which tells it that none of its descriptors is
// held here any more.
[[noreturn]] void becomeWatchdog(int readEnd, pid_t group) {
    ::setpgid(0, 0);  // outside the starter's group, so killing that group does not kill us
    ::dup2(readEnd, STDIN_FILENO);
    ::close_range(1, ~0U, 0);
    char byte;
    ssize_t got;
    while ((got = ::read(STDIN_FILENO, &byte, 1)) < 0 && errno == EINTR) {
    }
    if (got == 0) {
        ::kill(-group, SIGTERM);
        pause(2000);
        ::kill(-group, SIGKILL);
    }
    ::_exit(0);
}

double milliseconds(const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; }

bool hasEnded(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves the ended leader as a zombie, so its group id stays ours
    // until stop() has reached every member of the group.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The first line written on `fd` within `seconds`.
std::string readLine(int fd, double seconds) {
    std::string line;
    pollfd entry{fd, POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    char c;
    while (Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(&entry, 1, static_cast<int>(left.count()) + 1) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
}

}  // namespace

std::string ChildProcess::find(const std::string& program) {
    if (program.find('/') != std::string::npos) return executable(program) ? program : std::string();
    std::string folders = ::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin";
    folders += ":/usr/local/sbin:/usr/sbin:/sbin";
    std::stringstream list(folders);
    std::string folder;
    while (std::getline(list, folder, ':')) {
        if (!folder.empty() && executable(std::filesystem::path(folder) / program))
            return (std::filesystem::path(folder) / program).string();
    }
    return {};
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::start(const ProcessSpec& spec, std::string& error) {
    stop();
    if (spec.argv.empty()) {
        error = "no program given";
        return false;
    }
    const std::string program = find(spec.argv.front());
    if (program.empty()) {
        error = spec.argv.front() + " is not installed";
        return false;
    }
    std::vector<std::string> args = spec.argv;
    std::vector<std::string> env = mergedEnvironment(spec.environment);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    logFile_ = spec.logFile;
    const std::string log = spec.logFile.empty() ? std::string("/dev/null") : spec.logFile.string();
    const std::string folder = spec.workingFolder.string();
    exitCode_.reset();
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    report[1] = movedHigh(report[1]);
    const int inherited = spec.inheritedFd >= 0 ? ::fcntl(spec.inheritedFd, F_DUPFD_CLOEXEC, 10) : -1;
    const int input = spec.standardInput >= 0 ? ::fcntl(spec.standardInput, F_DUPFD_CLOEXEC, 10) : -1;
    cpuMilliseconds_ = 0;
    pid_ = ::fork();
    if (pid_ == 0)
        becomePeer(program.c_str(), argv.data(), envp.data(), log.c_str(), folder.c_str(), inherited, input, report[1]);
    ::close(report[1]);
    if (inherited >= 0) ::close(inherited);
    if (input >= 0) ::close(input);
    if (pid_ < 0) {
        ::close(report[0]);
        error = std::string("fork failed: ") + std::strerror(errno);
        return false;
    }
    ::setpgid(pid_, pid_);  // also here, so the group exists before either side runs on
    startWatchdog();
    // Returns once the program runs: nothing of the starter is held by the child any more.
    int failure = 0;
    ssize_t got;
    while ((got = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got > 0) {
        error = "cannot run " + program + ": " + std::strerror(failure);
        stop();
        return false;
    }
    return true;
}

std::string ChildProcess::startReadingLine(ProcessSpec spec, double seconds, std::string& error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return {};
    }
    spec.inheritedFd = fds[1];
    const bool started = start(spec, error);
    ::close(fds[1]);
    const std::string line = started ? readLine(fds[0], seconds) : std::string();
    ::close(fds[0]);
    return line;
}

void ChildProcess::startWatchdog() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    watchdog_ = ::fork();
    if (watchdog_ == 0) becomeWatchdog(fds[0], pid_);
    ::close(fds[0]);
    ::close(ready[1]);
    if (watchdog_ < 0) {
        ::close(ready[0]);
        ::close(fds[1]);
        return;
    }
    // Until the watchdog has closed what it inherited, it still holds the
    // starter's sockets: a port the test closes next would stay bound.
    char byte;
    while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    watchdogPipe_ = fds[1];
}

void ChildProcess::endWatchdog() {
    if (watchdogPipe_ >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t sent = ::write(watchdogPipe_, &byte, 1);
        ::close(watchdogPipe_);
        watchdogPipe_ = -1;
    }
    if (watchdog_ > 0) ::waitpid(watchdog_, nullptr, 0);
    watchdog_ = -1;
}

void ChildProcess::stop(std::chrono::milliseconds grace, int signal) {
    if (pid_ <= 0) return;
    if (!hasEnded(pid_)) {
        ::kill(-pid_, signal);
        const auto deadline = Clock::now() + grace;
        while (!hasEnded(pid_) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid_, SIGKILL);  // the leader if it did not end, and whatever it left in its group
    int status = 0;
    rusage usage{};
    ::wait4(pid_, &status, 0, &usage);
    if (!exitCode_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    cpuMilliseconds_ = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    pid_ = -1;
    endWatchdog();
}

bool ChildProcess::running() { return pid_ > 0 && !hasEnded(pid_); }

std::optional<int> ChildProcess::exitCode() {
    if (pid_ <= 0) return exitCode_;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid_)
        return std::nullopt;
    return info.si_code == CLD_EXITED ? info.si_status : -1;
}

std::optional<int> ChildProcess::waitForExit(double seconds) {
    waitFor([&] { return !running(); }, seconds);
    return exitCode();
}

bool ChildProcess::waitUntil(const std::function<bool()>& condition, double seconds) {
    bool held = false;
    waitFor([&] { return (held = condition()) || !running(); }, seconds);
    return held;
}

std::string ChildProcess::log() const { return readFile(logFile_); }

size_t occurrences(const std::string& text, const std::string& fragment) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find(fragment, at)) != std::string::npos; at += fragment.size()) ++count;
    return count;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitFor(const std::function<bool()>& condition, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace testsupport
