#include "testsupport/NotificationDaemon.h"

namespace testsupport {

bool NotificationDaemon::available() {
    for (const char* program : {"dbus-daemon", "Xvfb", "dunst", "dunstctl"}) {
        if (ChildProcess::find(program).empty()) return false;
    }
    return true;
}

bool NotificationDaemon::start() {
    if (!startBus()) return false;
    if (!display_.start(800, 600)) return fail("Xvfb: " + display_.error());
    ProcessSpec dunst;
    dunst.argv = {"dunst"};
    dunst.environment = {"DISPLAY=" + display_.display(), "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
    dunst.logFile = folder_ / "dunst.log";
    if (!dunst_.start(dunst, error_)) return fail(error_);
    const bool serving =
        dunst_.waitUntil([&] { return dunstctl("is-paused").find("false") != std::string::npos; }, 10);
    if (!serving) return fail("dunst did not take the notification service:\n" + dunst_.log());
    return true;
}

// dbus-daemon prints the bus's address on the descriptor it is given once it listens.
bool NotificationDaemon::startBus() {
    ProcessSpec bus;
    bus.argv = {"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + (folder_ / "bus").string(),
                "--print-address=3"};
    bus.logFile = folder_ / "bus.log";
    busAddress_ = bus_.startReadingLine(bus, 10, error_);
    if (!busAddress_.empty()) return true;
    return fail(bus_.pid() > 0 ? "dbus-daemon gave no address:\n" + bus_.log() : error_);
}

bool NotificationDaemon::fail(std::string message) {
    error_ = std::move(message);
    stop();
    return false;
}

void NotificationDaemon::stop() {
    dunst_.stop();
    display_.stop();
    bus_.stop();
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
