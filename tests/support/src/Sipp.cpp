#include "testsupport/Sipp.h"

#include "testsupport/FreePorts.h"

namespace testsupport {

bool Sipp::available() { return !ChildProcess::find("sipp").empty(); }

std::string Sipp::uri(const std::string& user) const {
    return "sip:" + user + "@127.0.0.1:" + std::to_string(sipPort_);
}

bool Sipp::start() {
    return launch("SIPp", available(), [this] { return launchOnce(); });
}

std::vector<std::string> Sipp::arguments() const {
    const bool builtIn = options_.scenario.find('/') == std::string::npos &&
                         options_.scenario.find(".xml") == std::string::npos;
    std::vector<std::string> args = {"sipp", builtIn ? "-sn" : "-sf", options_.scenario,
                                     "-i", "127.0.0.1", "-p", std::to_string(sipPort_),
                                     "-cp", std::to_string(controlPort_), "-mi", "127.0.0.1",
                                     "-mp", std::to_string(mediaPort_), "-t", options_.transport,
                                     "-r", std::to_string(options_.rate), "-nostdin", "-trace_err",
                                     "-error_file", (folder_ / "errors.log").string()};
    if (options_.calls > 0) args.insert(args.end(), {"-m", std::to_string(options_.calls)});
    if (options_.answerOthers) args.push_back("-aa");
    args.insert(args.end(), options_.extraArguments.begin(), options_.extraArguments.end());
    if (!options_.remote.empty()) args.push_back(options_.remote);
    return args;
}

bool Sipp::bound() const {
    // A probe message would count as a call of the scenario: readiness is
    // read from the port being held instead.
    return options_.transport[0] == 't' ? !tcpPortFree("127.0.0.1", sipPort_) : !udpPortFree("127.0.0.1", sipPort_);
}

bool Sipp::launchOnce() {
    sipPort_ = freePort();
    controlPort_ = freeUdpPort();
    // SIPp binds audio RTP and RTCP and video RTP and RTCP from its media port.
    mediaPort_ = freeUdpPortRun(4);
    if (!sipPort_ || !controlPort_ || !mediaPort_) {
        error_ = "no free ports";
        return false;
    }
    ProcessSpec spec;
    spec.argv = arguments();
    spec.logFile = folder_ / "screen.log";
    spec.workingFolder = folder_.path();
    if (!process_.start(spec, error_)) return false;
    // A run of a few calls may already be over once its port shows as bound.
    const bool ready = process_.waitUntil([this] { return bound(); }, 10) || process_.exitCode() == 0;
    if (!ready) {
        error_ = "SIPp did not come up:\n" + log();
        stop();
    }
    return ready;
}

std::string Sipp::log() const { return process_.log() + readFile(folder_ / "errors.log"); }

}  // namespace testsupport
