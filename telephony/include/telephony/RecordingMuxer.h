#pragma once
// Joins a separately recorded video file and audio file into one file with
// the ffmpeg program, run as a child process with an argument vector (no
// shell): the video stream is copied, the audio encoded as AAC at 192 kbit/s.
// The program is the setting kProgramKey (default "ffmpeg", found on PATH).

#include <future>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plat {
class UserDefaults;
}

namespace lumoro {

struct MuxingJob {
    pid_t pid = -1;
    // The child's exit status (-1 when it could not be waited for).
    std::shared_future<int> exitStatus;
};

class RecordingMuxer {
public:
    static constexpr const char* kProgramKey = "FfmpegProgram";

    // The argument list after the program name.
    static std::vector<std::string> arguments(const std::string& videoPath, const std::string& audioPath,
                                              const std::string& outPath);
    // Starts the program and returns at once; none when it could not be started.
    static std::optional<MuxingJob> run(const plat::UserDefaults& defaults, const std::string& videoPath,
                                        const std::string& audioPath, const std::string& outPath);
};

// Forwards to the shared telephony service's runFfmpegMuxing.
void runffmpegMuxing(const char* videoPath, const char* audioPath, const char* outPath);

}  // namespace lumoro
