/*
 * Runs ffmpeg or a companion program through `process_` and judges its progress from the text it
 * prints. `start` launches one run at a time; `waitForExit` or `interrupt` then reaps it and fills
 * `status_`, which stays -1 until then.
 */
#include "testsupport/FfmpegProcess.h"

#include <chrono>
#include <regex>
#include <thread>

namespace testsupport {

bool FfmpegProcess::available() { return !ChildProcess::find("ffmpeg").empty(); }

bool FfmpegProcess::canCaptureOnLoopback() {
    // Tested once per test process and remembered; listing the link types of `lo` succeeds only if
    // dumpcap may open it.
    static const bool allowed = [] {
        const std::string dumpcap = ChildProcess::find("dumpcap");
        return !ChildProcess::find("tshark").empty() && !dumpcap.empty() &&
               runCommand("'" + dumpcap + "' -L -i lo >/dev/null 2>&1").status == 0;
    }();
    return allowed;
}

bool FfmpegProcess::start(const std::vector<std::string>& arguments, const std::string& program, int standardInput) {
    if (running()) return false;
    ProcessSpec spec;
    spec.argv = {program};
    if (program == "ffmpeg") spec.argv.push_back("-hide_banner");
    // Without an input of its own, ffmpeg must not look for keyboard commands.
    if (program == "ffmpeg" && standardInput < 0) spec.argv.push_back("-nostdin");
    spec.argv.insert(spec.argv.end(), arguments.begin(), arguments.end());
    spec.logFile = folder_ / (program + ".log");
    spec.standardInput = standardInput;
    status_ = -1;
    return process_.start(spec, error_);
}

bool FfmpegProcess::waitForExit(double seconds) {
    if (process_.pid() <= 0) return true;
    // Tests whether an exit code exists, not its value: an exit with 0 counts as ended.
    if (!process_.waitForExit(seconds)) return false;
    process_.stop();  // reaps it: the exit code and CPU time are final
    status_ = process_.exitCode().value_or(-1);
    return true;
}

void FfmpegProcess::interrupt(double seconds) {
    if (process_.pid() <= 0) return;
    // SIGINT lets ffmpeg finish its output; after the grace period, 0.5 giving 500 ms, `stop`
    // kills the group.
    process_.stop(std::chrono::milliseconds(static_cast<long>(seconds * 1000)), SIGINT);
    status_ = process_.exitCode().value_or(-1);
}

int FfmpegProcess::lastFrameCount() const {
    const std::string text = output();
    static const std::regex frame(R"(frame=\s*(\d+))");
    int last = -1;
    // Progress is printed repeatedly, so the last match counts: "frame= 12" then "frame= 40" gives
    // 40.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), frame); it != std::sregex_iterator(); ++it)
        last = std::stoi((*it)[1]);
    return last;
}

int FfmpegProcess::settledFrameCount(double quietSeconds, double seconds) const {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    int count = lastFrameCount();
    auto grewAt = Clock::now();
    while (Clock::now() < deadline && process_.pid() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (const int now = lastFrameCount(); now != count) {
            count = now;
            // Each change restarts the quiet period.
            grewAt = Clock::now();
        } else if (Clock::now() - grewAt >= std::chrono::duration<double>(quietSeconds)) {
            break;
        }
    }
    return count;
}

}  // namespace testsupport
