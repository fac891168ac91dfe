#pragma once
// What every launcher of a peer program shares: the peer's process (stopped
// with its whole group when the launcher goes away), a folder of its own for
// its configuration and logs (removed after the process has stopped), and
// the error of the last start.

#include <functional>
#include <string>
#include <sys/types.h>

#include "testsupport/ChildProcess.h"
#include "testsupport/FreePorts.h"
#include "testsupport/TestEnvironment.h"

namespace testsupport {

class Peer {
public:
    virtual ~Peer() = default;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void stop() { process_.stop(); }
    bool running() { return process_.running(); }
    // Why the last start() failed.
    const std::string& error() const { return error_; }
    pid_t pid() const { return process_.pid(); }
    // What the peer wrote.
    virtual std::string log() const { return process_.log(); }
    bool waitForLog(const std::string& fragment, double seconds, size_t count = 1) const {
        return waitFor([&] { return occurrences(log(), fragment) >= count; }, seconds);
    }

protected:
    Peer() = default;

    // Unless the peer runs already: runs `launchOnce` (which picks fresh
    // ports each time) until it succeeds, a few times at most.
    bool launch(const std::string& name, bool installed, const std::function<bool()>& launchOnce) {
        if (running()) return true;
        if (!installed) {
            error_ = name + " is not installed";
            return false;
        }
        return launchWithFreshPorts(name, launchOnce);
    }

    TempDir folder_;
    ChildProcess process_;  // declared after the folder, so it stops before the folder goes
    std::string error_;
};

}  // namespace testsupport
