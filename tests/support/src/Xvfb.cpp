#include "testsupport/Xvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "testsupport/TestEnvironment.h"

namespace testsupport {

Xvfb::~Xvfb() { stop(); }

bool Xvfb::hasTool(const std::string& program)
{
    return runCommand("command -v " + program + " >/dev/null 2>&1").status == 0;
}

bool Xvfb::available() { return hasTool("Xvfb"); }

bool Xvfb::start(int width, int height)
{
    if (running()) return true;
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "pipe failed";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen.c_str(), "-nolisten",
                 "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        error_ = "fork failed";
        return false;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1) break;
            if (c == '\n') break;
            number += c;
        }
    }
    ::close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not report a display";
        stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

void Xvfb::stop()
{
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool Xvfb::screenshot(const std::filesystem::path& file) const
{
    if (!running()) return false;
    return runCommand("import -display " + display_ + " -window root '" + file.string() + "' 2>&1").status == 0;
}

}  // namespace testsupport
