#pragma once
// ffmpeg (or another media tool run the same way: tshark, ffprobe) as a test
// peer: started with its arguments in its own process group, its output kept
// in a file, ended with SIGINT (so it writes its trailer and last statistics)
// or when the object goes.
//
//   testsupport::FfmpegProcess ffmpeg;
//   ASSERT_TRUE(ffmpeg.start({"-re", "-f", "lavfi", "-i", "testsrc2", ...})) << ffmpeg.error();
//   ffmpeg.waitForExit(20);
//   int frames = ffmpeg.lastFrameCount();

#include <string>
#include <vector>

#include "testsupport/Peer.h"

namespace testsupport {

class FfmpegProcess : public Peer {
public:
    FfmpegProcess() = default;
    ~FfmpegProcess() override { interrupt(3); }

    static bool available();
    // Whether tshark may capture on the loopback device: it needs the capture
    // capabilities, which an ordinary user's dumpcap lacks. tshark itself says
    // "Capturing on" before it finds out, so its own output cannot tell.
    static bool canCaptureOnLoopback();

    // ffmpeg gets -hide_banner and -nostdin first (unless `standardInput`
    // feeds it: then "-i -" reads from that descriptor).
    bool start(const std::vector<std::string>& arguments, const std::string& program = "ffmpeg",
               int standardInput = -1);
    // Waits for it to end by itself; false when it still runs after `seconds`.
    bool waitForExit(double seconds);
    // SIGINT, then waits (SIGKILL after `seconds`).
    void interrupt(double seconds = 10);
    // Its exit code once it ended (-1 for a signal or while it runs).
    int exitStatus() const { return status_; }
    // The processor time it used, once it ended.
    double cpuMilliseconds() const { return process_.cpuMilliseconds(); }
    std::string output() const { return log(); }
    // The last "frame=<n>" of its progress lines, -1 when none.
    int lastFrameCount() const;
    // The frame count once it has not changed for `quietSeconds` (ffmpeg
    // writes its progress line every half second): everything sent before
    // has been read. Waits at most `seconds`.
    int settledFrameCount(double quietSeconds = 2, double seconds = 30) const;
    bool waitForOutput(const std::string& fragment, double seconds) const { return waitForLog(fragment, seconds); }

private:
    int status_ = -1;
};

}  // namespace testsupport
