/*
 * Runs a real notification service, dunst, on a session bus and a virtual display of its own, and
 * records what is sent to it. start() brings up the bus, the monitor, the display and then dunst,
 * waiting for readiness before it goes on. There are two views of the result: dunstctl() asks
 * dunst for its present state, while notifyCalls() and launcherCounts() parse the log of
 * dbus-monitor, which also keeps notices long closed. A failed step goes through fail(), which
 * stops whatever already runs.
 */
#include "testsupport/NotificationDaemon.h"

#include <sstream>

#include "testsupport/SessionBusMonitor.h"

namespace testsupport {

namespace {

// The messages of a dbus-monitor log: each begins with an unindented header
// line, its arguments follow indented.
std::vector<std::string> monitorMessages(const std::string& log, const std::string& headerPart) {
    std::vector<std::string> messages;
    std::istringstream lines(log);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        const bool header = !line.empty() && line[0] != ' ';
        // An unindented line that starts with none of these words is no header but the
        // continuation of a string argument with line breaks, so it stays with its message.
        if (header && (line.rfind("signal ", 0) == 0 || line.rfind("method ", 0) == 0 || line.rfind("error ", 0) == 0)) {
            // A header that does not match also ends the message before it, and its arguments are
            // then skipped.
            inside = line.find(headerPart) != std::string::npos;
            if (inside) messages.emplace_back();
            continue;
        }
        if (inside) messages.back() += line + "\n";
    }
    return messages;
}

// The string arguments of one message, in order.
std::vector<std::string> stringArguments(const std::string& message) { return SessionBusMonitor::strings(message); }

}  // namespace

bool NotificationDaemon::available() {
    for (const char* program : {"dbus-daemon", "dbus-monitor", "Xvfb", "dunst", "dunstctl"}) {
        if (ChildProcess::find(program).empty()) return false;
    }
    return true;
}

bool NotificationDaemon::start() {
    // The monitor starts ahead of dunst, so its log covers the whole life of the service. Both
    // helpers have already called fail() when they return false.
    if (!startBus() || !startMonitor()) return false;
    if (!display_.start(800, 600)) return fail("Xvfb: " + display_.error());
    ProcessSpec dunst;
    dunst.argv = {"dunst"};
    dunst.environment = {"DISPLAY=" + display_.display(), "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
    dunst.logFile = folder_ / "dunst.log";
    if (!dunst_.start(dunst, error_)) return fail(error_);
    // An error from dunstctl does not hold the word "false", so the wait goes on until dunst
    // answers that it is not paused.
    const bool serving =
        dunst_.waitUntil([&] { return dunstctl("is-paused").find("false") != std::string::npos; }, 10);
    if (!serving) return fail("dunst did not take the notification service:\n" + dunst_.log());
    return true;
}

// dbus-daemon prints the bus's address on the descriptor it is given once it listens.
bool NotificationDaemon::startBus() {
    ProcessSpec bus;
    // --nofork keeps the daemon as the very process bus_ holds; a forked one would outlive stop().
    bus.argv = {"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + (folder_ / "bus").string(),
                "--print-address=3"};
    bus.logFile = folder_ / "bus.log";
    busAddress_ = bus_.startReadingLine(bus, 10, error_);
    if (!busAddress_.empty()) return true;
    // A pid tells a daemon that ran but printed nothing, where its log helps, from one that could
    // not be started, where error_ already has the reason.
    return fail(bus_.pid() > 0 ? "dbus-daemon gave no address:\n" + bus_.log() : error_);
}

// The monitor is listening once the bus has taken its own name back from it.
bool NotificationDaemon::startMonitor() {
    ProcessSpec monitor;
    monitor.argv = {"dbus-monitor", "--address", busAddress_};
    monitor.logFile = folder_ / "monitor.log";
    if (!monitor_.start(monitor, error_)) return fail(error_);
    if (monitor_.waitUntil([&] { return monitor_.log().find("member=NameLost") != std::string::npos; }, 10)) return true;
    return fail("dbus-monitor did not start listening:\n" + monitor_.log());
}

// Takes the message by value because callers pass error_ itself. It returns false in every case,
// so a caller can fail and return in one statement.
bool NotificationDaemon::fail(std::string message) {
    error_ = std::move(message);
    stop();
    return false;
}

// The clients of the bus and the display end before the bus does, in the reverse of the starting
// order.
void NotificationDaemon::stop() {
    dunst_.stop();
    display_.stop();
    monitor_.stop();
    bus_.stop();
}

std::string NotificationDaemon::dunstctl(const std::string& arguments) const {
    return runCommand("DBUS_SESSION_BUS_ADDRESS='" + busAddress_ + "' dunstctl " + arguments + " 2>&1").output;
}

// stoi() reads the leading number and ignores the line end. Text without a number, such as an
// error message, gives -1, which keeps it apart from a true count of 0.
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

// dunstctl counts notifications from the top, so 0 is the topmost one shown.
void NotificationDaemon::invokeDefaultAction() const { dunstctl("action 0"); }

}  // namespace testsupport

namespace testsupport {

std::vector<RecordedNotice> NotificationDaemon::notifyCalls() const {
    std::vector<RecordedNotice> notices;
    for (const std::string& message : monitorMessages(monitor_.log(), "member=Notify")) {
        const auto strings = stringArguments(message);
        // app name, icon, summary, body, the actions, then the hints' keys and values
        if (strings.size() < 4) continue;
        // strings[1], the icon, is left out of the record.
        RecordedNotice notice{strings[0], strings[2], strings[3], {}, {}};
        size_t at = 4;
        const size_t hints = message.find("dict entry(");
        // Actions and hints are all strings in one flat list, so the strings ahead of the first
        // dict entry are counted to find where the actions end. With four fixed strings, "default"
        // and "Open", the count is 6: indexes 4 and 5 are actions and the hints begin at 6.
        const size_t firstHintString = hints == std::string::npos ? strings.size() : [&] {
            size_t count = 0;
            for (size_t found = message.find("string \""); found != std::string::npos && found < hints;
                 found = message.find("string \"", found + 1))
                ++count;
            return count;
        }();
        for (; at < firstHintString && at < strings.size(); ++at) notice.actions.push_back(strings[at]);
        for (; at + 1 < strings.size(); at += 2) {
            if (strings[at] == "sound-name") notice.soundName = strings[at + 1];
        }
        notices.push_back(std::move(notice));
    }
    return notices;
}

// Gives one entry for each Update signal, in log order, with -1 where the signal carries no count.
std::vector<int64_t> NotificationDaemon::launcherCounts() const {
    std::vector<int64_t> counts;
    for (const std::string& message : monitorMessages(monitor_.log(), "interface=com.canonical.Unity.LauncherEntry; member=Update")) {
        int64_t count = -1;
        const size_t key = message.find("string \"count\"");
        // Searching from the key onwards skips an int64 that belongs to an earlier property.
        const size_t value = key == std::string::npos ? std::string::npos : message.find("int64 ", key);
        // The 6 steps over "int64 "; stoll() then stops at the end of the number.
        if (value != std::string::npos) count = std::stoll(message.substr(value + 6));
        counts.push_back(count);
    }
    return counts;
}

}  // namespace testsupport
