#pragma once
// The far side as a second process (videoengine_peer), started with its
// arguments; its "READY", "DATA" and "RESULT" lines read back.

#include <map>
#include <string>
#include <vector>

#include "testsupport/FfmpegProcess.h"

namespace enginetest {

class PeerProcess {
public:
    bool start(const std::vector<std::string>& arguments);
    // Waits for "READY port=<n>"; 0 when it did not come.
    int waitForPort(double seconds = 20);
    bool waitForExit(double seconds) { return process_.waitForExit(seconds); }
    void interrupt() { process_.interrupt(); }
    std::string output() const { return process_.output(); }
    // The values of its last "RESULT" line.
    std::map<std::string, long long> result() const;
    // Every "DATA" line, as key-value maps.
    std::vector<std::map<std::string, std::string>> dataLines() const;
    bool waitForOutput(const std::string& fragment, double seconds) const
    {
        return process_.waitForOutput(fragment, seconds);
    }

private:
    testsupport::FfmpegProcess process_;
};

}  // namespace enginetest
