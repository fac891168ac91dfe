#include "testsupport/Coturn.h"

#include <random>

#include "testsupport/FreePorts.h"
#include "testsupport/Probes.h"

namespace testsupport {

bool Coturn::available() { return !ChildProcess::find("turnserver").empty(); }

bool Coturn::start() {
    return launch("coturn", available(), [this] { return launchOnce(); });
}

bool Coturn::pickPorts() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        port_ = freeUdpPort();
        if (!port_) continue;
        if (!options_.alternateAddress) return true;
        // The alternate port (one above) must be free on both addresses too.
        if (port_ < 65535 && udpPortFree("127.0.0.2", port_) && udpPortFree("127.0.0.1", port_ + 1) &&
            udpPortFree("127.0.0.2", port_ + 1))
            return true;
    }
    error_ = "no free ports";
    return false;
}

std::vector<std::string> Coturn::arguments() const {
    // Each server keeps its pid file in its own folder: the default
    // /var/run/turnserver.pid is shared by every coturn on the machine.
    std::vector<std::string> args = {"turnserver", "-n", "--listening-ip=127.0.0.1",
                                     "--listening-port=" + std::to_string(port_), "--no-tls", "--no-dtls", "--no-tcp",
                                     "--no-cli", "--simple-log", "--log-file=" + (folder_ / "turn.log").string(),
                                     "--pidfile=" + (folder_ / "turn.pid").string()};
    if (options_.mode == Mode::StunOnly) {
        args.push_back("--stun-only");
        if (options_.alternateAddress) {
            args.push_back("--listening-ip=127.0.0.2");
            args.push_back("--alt-listening-port=" + std::to_string(port_ + 1));
        }
        return args;
    }
    // Relay ports from a random block, so servers of parallel tests rarely meet.
    std::mt19937 random{std::random_device{}()};
    const unsigned relayBase = 30000 + (random() % 2000) * 10;
    args.insert(args.end(), {"--relay-ip=127.0.0.1", "--min-port=" + std::to_string(relayBase),
                             "--max-port=" + std::to_string(relayBase + 9), "--lt-cred-mech",
                             std::string("--user=") + kUser + ":" + kPassword, std::string("--realm=") + kRealm,
                             "--allow-loopback-peers", "--no-tcp-relay", "--verbose",
                             "--db=" + (folder_ / "turndb").string()});
    return args;
}

bool Coturn::answers() const {
    // Bound is not yet serving: with an alternate address every listener must
    // answer, or a NAT detection would read "Blocked".
    if (!answersStun("127.0.0.1", port_)) return false;
    return !options_.alternateAddress || (answersStun("127.0.0.2", port_) && answersStun("127.0.0.2", port_ + 1));
}

bool Coturn::launchOnce() {
    if (!pickPorts()) return false;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        std::filesystem::remove_all(entry.path());
    ProcessSpec spec;
    spec.argv = arguments();
    spec.logFile = folder_ / "stdout.log";
    if (!process_.start(spec, error_)) return false;
    // coturn keeps retrying a bind that failed and answers nothing meanwhile:
    // that launch is given up for fresh ports.
    bool bindFailed = false;
    const bool ready = process_.waitUntil(
        [&] {
            bindFailed = log().find("Cannot bind") != std::string::npos;
            return bindFailed || answers();
        },
        15);
    if (ready && !bindFailed) return true;
    error_ = (bindFailed ? "coturn could not bind " : "coturn did not answer on ") + address() + "\n" + log();
    stop();
    return false;
}

std::string Coturn::log() const {
    // coturn may add the date to the log file's name: read whatever it wrote.
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
        if (entry.path().extension() == ".log") text += readFile(entry.path());
    }
    return text;
}

}  // namespace testsupport
