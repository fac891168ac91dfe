/*
 * Starts a private D-Bus session with dbus-monitor inside it and reads the method calls back from
 * the monitor's log. start() first obtains the bus address and then waits until the monitor is
 * listening, so calls made after it succeeds are recorded. methodCalls() picks the calls out of
 * the log as text, and strings() takes the string arguments from one such text.
 */
#include "testsupport/SessionBusMonitor.h"

#include <sstream>

namespace testsupport {

bool SessionBusMonitor::available() {
    return !ChildProcess::find("dbus-run-session").empty() && !ChildProcess::find("dbus-monitor").empty();
}

bool SessionBusMonitor::start() {
    ProcessSpec session;
    // The monitor tells the address on descriptor 3, then watches the bus it runs in.
    session.argv = {"dbus-run-session", "--", "sh", "-c",
                    "echo \"$DBUS_SESSION_BUS_ADDRESS\" >&3; exec 3>&-; exec dbus-monitor --session"};
    session.logFile = folder_ / "monitor.log";
    address_ = session_.startReadingLine(session, 10, error_);
    if (address_.empty()) {
        // A reason already set by startReadingLine is more exact, so it is not overwritten.
        if (error_.empty()) error_ = "dbus-run-session gave no address:\n" + session_.log();
        return false;
    }
    // The monitor listens once the bus has taken its own name back from it.
    if (session_.waitUntil([&] { return session_.log().find("member=NameLost") != std::string::npos; }, 10)) return true;
    error_ = "dbus-monitor did not start listening:\n" + session_.log();
    return false;
}

std::vector<std::string> SessionBusMonitor::methodCalls(const std::string& member) const {
    std::vector<std::string> calls;
    std::istringstream lines(readFile(session_.logFile()));
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        // dbus-monitor starts each message at the left edge and indents its arguments, so an
        // unindented line ends the previous message. A call without arguments stays in the result
        // as an empty string.
        if (!line.empty() && line[0] != ' ') {
            inside = line.rfind("method call ", 0) == 0 && line.find("member=" + member) != std::string::npos;
            if (inside) calls.emplace_back();
            continue;
        }
        if (inside) calls.back() += line + "\n";
    }
    return calls;
}

std::vector<std::string> SessionBusMonitor::strings(const std::string& call) {
    std::vector<std::string> values;
    const std::string opening = "string \"";
    for (size_t at = call.find(opening); at != std::string::npos; at = call.find(opening, at)) {
        const size_t start = at + opening.size();
        // A value ends at a quote followed by a line break, so quotes inside it survive: string "a
        // "b" c" gives a "b" c. This relies on the line break that methodCalls() puts after each
        // line.
        const size_t end = call.find("\"\n", start);
        if (end == std::string::npos) break;
        values.push_back(call.substr(start, end - start));
        at = end;
    }
    return values;
}

}  // namespace testsupport
