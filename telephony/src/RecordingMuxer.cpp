#include "telephony/RecordingMuxer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "CallCenterState.h"

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "telephony/phoneCallCenter.h"

extern char** environ;

namespace lumoro {

namespace {

// A relative path that begins with "-" would read as an option.
std::string asFileArgument(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

}  // namespace

std::vector<std::string> RecordingMuxer::arguments(const std::string& videoPath, const std::string& audioPath,
                                                   const std::string& outPath) {
    return {"-i",   asFileArgument(videoPath), "-i",   asFileArgument(audioPath), "-c:v", "copy",
            "-map", "0:v:0",                   "-map", "1:a:0",                   "-c:a", "aac",
            "-b:a", "192k",                    asFileArgument(outPath)};
}

std::optional<MuxingJob> RecordingMuxer::run(const plat::UserDefaults& defaults, const std::string& videoPath,
                                             const std::string& audioPath, const std::string& outPath) {
    LUM_LOG_RAW(plat::log::Level::Info, "runFfmpegMuxing run command: ");
    const std::string program = defaults.string(kProgramKey, "ffmpeg");
    std::vector<std::string> argv = arguments(videoPath, audioPath, outPath);
    argv.insert(argv.begin(), program);
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads nothing from the application's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        LUM_LOG_ERROR("runFfmpegMuxing: %s could not be started (%s)", program.c_str(), std::strerror(error));
        return std::nullopt;
    }
    // The child is waited for on a thread of its own, so none is left behind.
    auto status = std::make_shared<std::promise<int>>();
    MuxingJob job{pid, status->get_future().share()};
    std::thread([pid, status] {
        int raw = 0;
        const int code = ::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        status->set_value(code);
    }).detach();
    return job;
}

void phoneCallCenter::runFfmpegMuxing(const std::string& videoPath, const std::string& audioPath,
                                      const std::string& outPath) {
    RecordingMuxer::run(*impl_->context.defaults, videoPath, audioPath, outPath);
}

void runffmpegMuxing(const char* videoPath, const char* audioPath, const char* outPath) {
    phoneCallCenter::sharePhoneCallCenter().runFfmpegMuxing(videoPath ? videoPath : "", audioPath ? audioPath : "",
                                                            outPath ? outPath : "");
}

}  // namespace lumoro
