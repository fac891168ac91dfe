#include "testsupport/NotificationDaemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "testsupport/TestEnvironment.h"

namespace testsupport {

namespace {

bool executable(const char* path) { return ::access(path, X_OK) == 0; }

// Reads one line from `fd` within `seconds`; empty on time-out or end.
std::string readLine(int fd, double seconds) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

// Starts `argv` in its own process group with stdout on `outFd` (or the log file).
pid_t spawn(const std::vector<std::string>& argv, int outFd, const std::filesystem::path& logFile,
            const std::vector<std::string>& environment) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setpgid(0, 0);
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(outFd >= 0 ? outFd : log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    for (const auto& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

void stopProcess(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace

NotificationDaemon::NotificationDaemon() {
    folder_ = sandboxHome() / ("notices-" + std::to_string(::getpid()) + "-" +
                               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder_);
}

NotificationDaemon::~NotificationDaemon() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool NotificationDaemon::available() {
    return executable("/usr/bin/dbus-daemon") && executable("/usr/bin/Xvfb") && executable("/usr/bin/dunst") &&
           executable("/usr/bin/dunstctl");
}

bool NotificationDaemon::start() {
    const auto log = folder_ / "session.log";
    int busPipe[2];
    if (::pipe(busPipe) != 0) return fail("pipe failed");
    bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + (folder_ / "bus").string(),
                  "--print-address=1"},
                 busPipe[1], log, {});
    ::close(busPipe[1]);
    busAddress_ = readLine(busPipe[0], 10);
    ::close(busPipe[0]);
    if (busAddress_.empty()) return fail("dbus-daemon gave no address");

    int displayPipe[2];
    if (::pipe(displayPipe) != 0) return fail("pipe failed");
    xvfb_ = spawn({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"}, displayPipe[1],
                  log, {});
    ::close(displayPipe[1]);
    const std::string number = readLine(displayPipe[0], 10);
    ::close(displayPipe[0]);
    if (number.empty()) return fail("Xvfb gave no display");
    display_ = ":" + number;

    dunst_ = spawn({"dunst"}, -1, log, {"DISPLAY=" + display_, "DBUS_SESSION_BUS_ADDRESS=" + busAddress_});
    if (!waitForService()) {
        std::ifstream in(log);
        return fail("dunst did not take the notification service:\n" +
                    std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return true;
}

bool NotificationDaemon::fail(std::string message) {
    error_ = std::move(message);
    stop();
    return false;
}

bool NotificationDaemon::waitForService() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (dunstctl("is-paused").find("false") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void NotificationDaemon::stop() {
    stopProcess(dunst_);
    stopProcess(xvfb_);
    stopProcess(bus_);
}

std::string NotificationDaemon::dunstctl(const std::string& arguments) const {
    return runCommand("DBUS_SESSION_BUS_ADDRESS='" + busAddress_ + "' dunstctl " + arguments + " 2>&1").output;
}

int NotificationDaemon::displayedCount() const {
    const std::string out = dunstctl("count displayed");
    try {
        return std::stoi(out);
    } catch (...) {
        return -1;
    }
}

void NotificationDaemon::closeAll() const { dunstctl("close-all"); }

std::string NotificationDaemon::history() const { return dunstctl("history"); }

void NotificationDaemon::invokeDefaultAction() const { dunstctl("action 0"); }

}  // namespace testsupport
