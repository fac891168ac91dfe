#include "testsupport/Xvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "testsupport/TestEnvironment.h"

namespace testsupport {

Xvfb::Xvfb() : Xvfb(Options{}) {}
Xvfb::Xvfb(Options options) : options_(options) {}
Xvfb::~Xvfb() { stop(); }

bool Xvfb::hasTool(const std::string& program) {
    return runCommand("command -v " + program + " >/dev/null 2>&1").status == 0;
}

bool Xvfb::available() { return hasTool("Xvfb"); }

bool Xvfb::start() {
    if (pid_ > 0) return true;
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "no pipe";
        return false;
    }
    const std::string screen = std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x24";
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        ::setpgid(0, 0);
        std::freopen("/dev/null", "w", stderr);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen.c_str(), "-nolisten",
                 "tcp", nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    // Xvfb writes the display number once it accepts clients.
    while (::poll(&p, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start";
        stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

void Xvfb::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool Xvfb::screenshot(const std::filesystem::path& file) const {
    if (display_.empty()) return false;
    return runCommand(env() + "import -window root '" + file.string() + "' 2>&1").status == 0;
}

}  // namespace testsupport
