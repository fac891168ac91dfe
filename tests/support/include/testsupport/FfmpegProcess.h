#pragma once
// ffmpeg (or another media tool: tshark, ffprobe) as a test peer: started with its arguments in its own
// process group, its standard error kept in a file, ended with SIGINT (so
// it writes its trailer and last statistics) or when the object goes.
//
//   testsupport::FfmpegProcess ffmpeg;
//   ASSERT_TRUE(ffmpeg.start({"-re", "-f", "lavfi", "-i", "testsrc2", ...}));
//   ffmpeg.waitForExit(20);
//   int frames = ffmpeg.lastFrameCount();

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class FfmpegProcess {
public:
    FfmpegProcess();
    ~FfmpegProcess();
    FfmpegProcess(const FfmpegProcess&) = delete;
    FfmpegProcess& operator=(const FfmpegProcess&) = delete;

    static bool available();
    bool start(const std::vector<std::string>& arguments, const std::string& program = "ffmpeg");
    // Waits for it to end by itself; false when it still runs after `seconds`.
    bool waitForExit(double seconds);
    // SIGINT, then waits (SIGKILL after `seconds`).
    void interrupt(double seconds = 10);
    bool running() const { return pid_ > 0; }
    int exitStatus() const { return status_; }
    std::string output() const;
    // The last "frame=<n>" of its progress lines, -1 when none.
    int lastFrameCount() const;
    bool waitForOutput(const std::string& fragment, double seconds) const;

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// A UDP port pair (even, odd) free on 127.0.0.1 at this moment.
uint16_t freeUdpPortPair();
// Waits until some process has bound the UDP port on 127.0.0.1.
bool waitUntilUdpPortTaken(uint16_t port, double seconds);

}  // namespace testsupport
