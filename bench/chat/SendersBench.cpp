// Figures of the senders:
//  - exporting a 60 s 1080p clip to a 640 by 480 MP4 (reference: the ffmpeg
//    program with the same encoder settings on the same clip, in this run);
//  - making a photo sender from a 4000 by 3000 picture (reference: encoding
//    that picture once as JPEG at the sender's factor).
// Runs against a private, temporary HOME. `chat_senders_bench [seconds of clip]`.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "benchsupport/Report.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ImageSenderItem.h"
#include "chat/engine/MessageSender.h"
#include "foundation/images/ImageUtils.h"
#include "platform/core/PlainMainLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "testsupport/FfmpegProcess.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Times two operations, each beside a reference taken in the same run, and hands the figures to
// benchsupport::report. The sandbox is made first, then the main loop and the engine start, then
// the photo part runs before the export. The clip and the reference export are written into the
// sandbox home, which is removed at the end. A failed step only prints a line, and the exit status
// stays 0.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// False if the program does not start, does not end within the given seconds or ends with a
// non-zero status. The status is read only once the wait has succeeded.
bool runFfmpeg(const std::vector<std::string>& arguments, double seconds) {
    testsupport::FfmpegProcess ffmpeg;
    if (!ffmpeg.start(arguments)) return false;
    return ffmpeg.waitForExit(seconds) && ffmpeg.exitStatus() == 0;
}

void benchExport(const std::filesystem::path& home, int clipSeconds) {
    const auto clip = home / "clip1080.mp4";
    if (!runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=" + std::to_string(clipSeconds),
                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip.string()},
                   600)) {
        std::printf("the 1080p clip could not be made\n");
        return;
    }
    // The reference: the same decoder, scaler and encoder settings through the ffmpeg program.
    auto start = Clock::now();
    // 1920 by 1080 brought to a width of 640 gives 640 by 360, which fits in 640 by 480. The time
    // taken includes starting the process.
    const bool referenceMade =
        runFfmpeg({"-i", clip.string(), "-vf", "scale=640:360:flags=bicubic", "-c:v", "libx264", "-preset", "veryfast",
                   "-crf", "23", "-pix_fmt", "yuv420p", "-an", (home / "reference.mp4").string()},
                  600);
    const double reference = secondsSince(start);

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false, made = false;
    start = Clock::now();
    // The callback writes to locals of this function, so the function must not return before it
    // has run. Notifying under the lock keeps the waiter from leaving and destroying the condition
    // variable during notify_all.
    MessageSender::compressVideo(clip.string(), 4242, [&](bool ok, const std::string&) {
        std::lock_guard lock(mutex);
        made = ok;
        done = true;
        ended.notify_all();
    }, nullptr);
    {
        std::unique_lock lock(mutex);
        // The predicate covers a callback that ran before the wait began, and spurious wakeups.
        // The main loop does not run here, so the callback cannot depend on it.
        ended.wait(lock, [&] { return done; });
    }
    const double ours = secondsSince(start);
    if (!made || !referenceMade) std::printf("an export failed (ours %d, reference %d)\n", made, referenceMade);
    benchsupport::report({"chat.video_export_ratio", ours, "s", reference, "the ffmpeg program, same settings",
                          benchsupport::ratioAtMost(1.2)});
    // The same time again, against a fixed bound of 10 s that does not grow with clipSeconds.
    benchsupport::report({"chat.video_export", ours, "s", reference, "the ffmpeg program, same settings",
                          benchsupport::valueBelow(10)});
}

void benchPhoto() {
    auto picture = plat::Image::filled({4000, 3000}, plat::Color{0.2, 0.4, 0.8, 1});
    {
        plat::GraphicsContext context(*picture);
        for (int i = 0; i < 40; ++i) {
            // The last rectangle, i = 39, starts at x = 3783 and so runs 83 pixels past the right
            // edge.
            context.fillRect({double(i * 97), double(i * 71), 300, 200}, plat::Color{i / 40.0, 0.5, 1 - i / 40.0, 1});
        }
    }
    auto dialog = TL_conversation::create(TL_peerUser::create(5), 0, 0, 0, nullptr, 0, 0, 0);
    ImageSenderItem::initWithImage(picture, dialog);  // warms the encoders
    double best = 1e9, referenceBest = 1e9;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        auto sender = ImageSenderItem::initWithImage(picture, dialog);
        // The fastest of five rounds counts, so a single slow round does not move the figure.
        best = std::min(best, secondsSince(start) * 1000);
        start = Clock::now();
        auto jpeg = compressImage(*picture, 0.83f);
        referenceBest = std::min(referenceBest, secondsSince(start) * 1000);
        if (!sender || !jpeg) std::printf("the photo sender failed\n");
    }
    benchsupport::report({"chat.photo_sender", best, "ms", referenceBest, "one JPEG encoding of the picture",
                          benchsupport::valueBelow(300)});
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, so such an argument means a clip of 1 s.
    const int clipSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    testsupport::makeSandbox("lumoro-chat-senders-bench");
    const std::filesystem::path home = testsupport::sandboxHome();
    {
        plat::PlainMainLoop loop;
        ChatEngine::start();
        benchPhoto();
        benchExport(home, clipSeconds);
    }
    testsupport::removeSandbox();
    return 0;
}
