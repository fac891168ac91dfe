#pragma once
// SIPp on 127.0.0.1 running one XML scenario, for the meeting-join tests
// through kamailio. Its SIP, control and media ports are chosen free at
// start; start() returns once its SIP port is bound. A run with `calls` set
// ends by itself, and its exit code tells whether every call went through
// (0). Stopped with its process group at the end, also after a failed test.
// The options and calls follow the shared peers' SIPp launcher, so the tests
// can move to it once it is in the tree.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/TestEnvironment.h"

namespace conftest {

class SippPeer {
public:
    struct Options {
        std::string scenario;  // the path of an XML scenario
        std::string remote{};  // "host:port" a client scenario sends to
        int calls = 0;         // end after this many calls; 0 for no end
        std::vector<std::string> extraArguments{};
    };

    explicit SippPeer(Options options) : options_(std::move(options)) {}
    ~SippPeer();
    SippPeer(const SippPeer&) = delete;
    SippPeer& operator=(const SippPeer&) = delete;

    static bool available();
    bool start();
    void stop();
    uint16_t sipPort() const { return sipPort_; }
    std::optional<int> waitForExit(double seconds);
    const std::string& error() const { return error_; }
    std::string log() const;
    // Every message SIPp sent and received, as it traced them.
    std::string messages() const;
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    bool launchOnce();

    Options options_;
    testsupport::TempDir folder_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    uint16_t sipPort_ = 0;
    std::string error_;
};

}  // namespace conftest
