#include "testsupport/Xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The display number Xvfb writes on the pipe once it accepts clients.
std::string readDisplayNumber(int fd, double seconds) {
    std::string number;
    pollfd entry{fd, POLLIN, 0};
    char c;
    while (::poll(&entry, 1, static_cast<int>(seconds * 1000)) > 0 && ::read(fd, &c, 1) == 1 && c != '\n')
        number += c;
    return number;
}

}  // namespace

bool Xvfb::available() { return !ChildProcess::find("Xvfb").empty(); }

bool Xvfb::start() {
    if (running()) return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "no pipe for the display number";
        return false;
    }
    ProcessSpec spec;
    spec.argv = {"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", options_.screen, "-nolisten", "tcp"};
    spec.inheritedFd = fds[1];
    const bool started = process_.start(spec, error_);
    ::close(fds[1]);
    const std::string number = started ? readDisplayNumber(fds[0], 20) : std::string();
    ::close(fds[0]);
    if (!started) return false;
    if (number.empty()) {
        error_ = "Xvfb did not report a display";
        stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

}  // namespace testsupport
