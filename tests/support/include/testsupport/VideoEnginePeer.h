#pragma once
// The conference video engine's far side as a second process
// (tests/videoengine_peer), started with its arguments; its "READY", "DATA",
// "SLIDES" and "RESULT" lines read back. The test program names the built peer.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/Peer.h"

namespace testsupport {

class VideoEnginePeer : public Peer {
public:
    explicit VideoEnginePeer(std::filesystem::path program) : program_(std::move(program)) {}
    ~VideoEnginePeer() override { interrupt(); }

    bool start(const std::vector<std::string>& arguments);
    // Waits for "READY port=<n>"; 0 when it did not come.
    int waitForPort(double seconds = 20);
    bool waitForExit(double seconds) { return process_.waitForExit(seconds).has_value(); }
    // Its exit status once it ended within `seconds` (a signal's end is no status).
    std::optional<int> exitStatus(double seconds) { return process_.waitForExit(seconds); }
    // SIGINT, as a user's Ctrl-C: it ends its call and writes its results.
    void interrupt() { process_.stop(std::chrono::seconds(10), SIGINT); }
    std::string output() const { return log(); }
    // The values of its last "RESULT" line.
    std::map<std::string, long long> result() const;
    // A value of its last line that begins with `head` ("SLIDES": "packets"); 0 without one.
    long long lastValue(const std::string& head, const std::string& key) const;
    // Every "DATA" line, as key-value maps.
    std::vector<std::map<std::string, std::string>> dataLines() const;
    bool waitForOutput(const std::string& fragment, double seconds) const { return waitForLog(fragment, seconds); }

private:
    std::filesystem::path program_;
};

}  // namespace testsupport
