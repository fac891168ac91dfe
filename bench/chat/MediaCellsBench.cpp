// Prints, in the shared form of benchsupport/Report.h:
// - a playing voice cell's 60 Hz step while the players' queue opens a second,
//   long Ogg Opus file over and over: the main thread's time in each step,
//   99th percentile, under 1 ms; beside a bare 60 Hz main-queue timer's step
//   in the same run;
// - a 500-frame 480 x 480 GIF played in its cell: the time from the click to
//   the first frame on screen, under 50 ms, beside `plat::AnimatedImage`
//   decoding that first frame alone; and the memory the playing cell holds
//   (resident set while it plays minus before), under 10 MB.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/ApplicationPump.h"
#include "benchsupport/Report.h"
#include "benchsupport/ResidentMemory.h"
#include "chat/ui/messagecells/MessageTableCellAudioView.h"
#include "chat/ui/messagecells/MessageTableCellGifView.h"
#include "chat/ui/messagelist/MessageTableItemAudio.h"
#include "chat/ui/messagelist/MessageTableItemGif.h"
#include "foundation/SVTimer.h"
#include "media/voice/AudioOutputUnit.h"
#include "media/voice/SVOpusAudioPlayerAU.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/AnimatedImage.h"
#include "platform/ui/Application.h"
#include "schema/local/LocalMessages.h"
#include "store/CardFolders.h"
#include "store/lumMessage.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Gives 0 for an empty series, so a timer that never fired still yields a report. Otherwise the
// index is truncated: 180 steps at 0.99 give index 178, and five rounds at 0.5 give index 2, the
// true middle.
double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// True only when the command ends with status 0. Its output is thrown away so that it does not mix
// with the report.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Pulls 10 ms buffers at the pace of real time, as a sound card would.
class PacedSink : public AudioOutputUnit {
public:
    // The thread has to be joined here, because destroying a std::thread that is still joinable
    // ends the program.
    ~PacedSink() override { stop(); }
    int enableOutput() override { return 0; }
    int setStreamFormat(unsigned, unsigned, unsigned) override { return 0; }
    // Must be called before start(), since the thread uses the callback without testing it.
    int setRenderCallback(AudioRenderCallback callback, void* context) override {
        callback_ = callback;
        context_ = context;
        return 0;
    }
    int initialize() override { return 0; }
    int start() override {
        running_ = true;
        thread_ = std::thread([this] {
            // 480 samples of 16 bits make the 960 bytes named in the buffer below, which is 10 ms
            // of one channel at 48 kHz. The same memory is filled again each time and its contents
            // are dropped.
            std::vector<int16_t> frame(480);
            auto next = Clock::now();
            while (running_) {
                AudioBufferList list;
                list.count = 1;
                list.buffers[0] = {1, 960, frame.data()};
                uint32_t flags = 0;
                callback_(context_, &flags, nullptr, 0, 480, &list);
                // Counted on from the previous deadline and not from the present time, so small
                // delays do not add up. After a late callback sleep_until returns at once, and the
                // sink catches up.
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });
        return 0;
    }
    int stop() override {
        running_ = false;
        // The render callback may itself lead to stop(), and a thread cannot join itself; in that
        // case the cleared flag ends the loop and a later stop() does the joining. A second call
        // finds nothing to join and does no harm.
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
        return 0;
    }

private:
    AudioRenderCallback callback_ = nullptr;
    void* context_ = nullptr;
    // Read by the sink's thread while another thread clears it.
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// Each step of a 60 Hz main-queue timer, timed, for `seconds`.
std::vector<double> timedSteps(double seconds, const std::function<void()>& step) {
    std::vector<double> steps;
    // The block refers to the local series and step, so the timer is invalidated before the
    // function returns. It fires on the main queue, which moves only while pumpFor runs, so the
    // series needs no lock.
    auto timer = SVTimer::create(double(1.0f / 60.0f), true, [&] {
        const auto started = Clock::now();
        step();
        steps.push_back(msSince(started));
    }, plat::DispatchQueue::main());
    timer->start();
    testsupport::pumpFor(seconds);
    timer->invalidate();
    return steps;
}

bool voiceBench(const fs::path& voices) {
    // The first file lasts 30 seconds, enough to keep playing through the two measurements of
    // three seconds each. The second lasts ten minutes, which makes measuring it from end to end
    // real work for the players' queue.
    if (!run("ffmpeg -nostdin -y -f lavfi -i sine=d=30 -ac 1 -c:a libopus '" + (voices / "a.ogg").string() + "'") ||
        !run("ffmpeg -nostdin -y -f lavfi -i sine=d=600 -ac 1 -c:a libopus '" + (voices / "b.ogg").string() + "'"))
        return false;
    // Set before the cell plays, so the player takes the paced sink and the bench needs no sound
    // device.
    AudioOutputUnit::setFactory([] { return std::make_unique<PacedSink>(); });
    // Only the bare file name is stored. The item finds the file because main() had it made in the
    // folder for voice files.
    lumMessage record;
    record.mType = 1;
    record.mFilename = "a.ogg";
    record.mCreateTime = 1700000000000;
    auto item = std::dynamic_pointer_cast<MessageTableItemAudio>(MessageTableItem::messageItemFromObject1(record));
    if (!item) return false;
    auto cell = OVView::make<MessageTableCellAudioView>(plat::Rect(0, 0, 500, item->viewSize().height));
    cell->setItem(item);
    cell->play(0);
    // Waits until playback has really advanced, so the start of the player is not counted among
    // the steps.
    testsupport::pumpUntil([&] { return cell->currentTime() > 0.2; }, 10);

    // The second file: opened and measured end to end on the players' queue,
    // one step after another (each handed over from a thread of its own, so
    // the queue takes other steps between them).
    std::atomic<bool> opening{true};
    // Counts how often the long file was measured; printed below as evidence that the queue was
    // busy during the steps.
    std::atomic<int> opened{0};
    std::thread opener([&] {
        while (opening) {
            // The closing true makes the thread wait for its block, so no more than one such
            // measurement is queued at a time.
            SVAudioPlayer::_playerQueue().dispatchOnQueue([&] {
                SVOpusAudioPlayerAU::durationFile((voices / "b.ogg").string());
                ++opened;
            }, true);
        }
    });
    // Taken while the opener is already at work, as the cell's steps are, so both series carry the
    // same background load.
    const std::vector<double> bare = timedSteps(3, [] {});
    const std::vector<double> cellSteps = timedSteps(3, [&] { cell->tick(); });
    // The flag ends the opener's loop after its current block. The join has to follow before the
    // function returns, because the thread uses its locals.
    opening = false;
    opener.join();
    std::printf("voice: %zu cell steps, %zu bare steps, the second file opened %d times, %llu position questions\n",
                cellSteps.size(), bare.size(), opened.load(), static_cast<unsigned long long>(cell->positionQuestions()));
    benchsupport::report({"chat.media_cells.voice_tick_p99", percentile(cellSteps, 0.99), "ms",
                          percentile(bare, 0.99), "a bare 60 Hz main-queue timer's step", benchsupport::valueBelow(1)});
    // Playback ends before the sink's factory is taken away again.
    MessageTableCellAudioView::stop();
    AudioOutputUnit::setFactory(nullptr);
    return true;
}

bool gifBench(const fs::path& dir) {
    const fs::path gif = dir / "big.gif";
    // 500 frames at 25 a second make an animation of 20 seconds, so it does not run out during the
    // 60 frames awaited below.
    if (!run("ffmpeg -nostdin -y -f lavfi -i testsrc=size=480x480:rate=25 -frames:v 500 '" + gif.string() + "'"))
        return false;
    const int32_t size = int32_t(fs::file_size(gif));
    auto thumb = TL_photoSize::create("s", TL_fileLocation::create(1, 2, 3, 4), 480, 480, 100);
    auto document = TL_document::create(77, 2, 0, 0, "big.gif", "image/gif", size, thumb, 1);
    auto message = TL_localMessage::create(1, 7, TL_peerUser::create(8), false, false, 1500000000, "",
                                           TL_messageMediaDocument::create(document), 0, 0, TL_localMessage::kDelivered);
    auto item = std::dynamic_pointer_cast<MessageTableItemGif>(MessageTableItem::messageItemFromObject(message));
    if (!item || !item->path()) return false;
    // The file is copied to the path that the item itself names, so the cell finds it there as it
    // would a document already received.
    fs::create_directories(fs::path(*item->path()).parent_path());
    fs::copy_file(gif, *item->path(), fs::copy_options::overwrite_existing);

    std::vector<double> alone;
    for (int round = 0; round < 5; ++round) {
        const auto started = Clock::now();
        auto image = plat::AnimatedImage::fromFile(gif);
        // Opening, reading the frame count and decoding frame 0 all fall within the time. The
        // count also confirms that the file was made in full.
        if (!image || image->frameCount() != 500 || !image->frameAtIndex(0)) return false;
        alone.push_back(msSince(started));
    }
    std::vector<double> firsts;
    // The largest growth of the five rounds, unlike the times, of which the median is reported.
    double held = 0;
    for (int round = 0; round < 5; ++round) {
        // Read before the cell is made, so that the cell counts towards the memory along with its
        // playback.
        const double before = benchsupport::residentMegabytes();
        auto cell = OVView::make<MessageTableCellGifView>(plat::Rect(0, 0, 500, item->viewSize().height));
        cell->setItem(item);
        // Started after the cell has its item, so making the cell and laying it out are not part
        // of the time to the first frame.
        const auto started = Clock::now();
        cell->click();
        if (!testsupport::pumpUntil([&] { return cell->framesShown() >= 1; }, 10)) return false;
        firsts.push_back(msSince(started));
        // Sixty frames take about 2.4 seconds at this rate, which gives buffers time to fill
        // before the memory is read.
        testsupport::pumpUntil([&] { return cell->framesShown() >= 60; }, 10);
        held = std::max(held, benchsupport::residentMegabytes() - before);
        cell->click();
    }
    std::printf("gif: 500 frames of 480x480, %zu bytes\n", size_t(size));
    const double medianAlone = percentile(alone, 0.5);
    benchsupport::report({"chat.media_cells.gif_first_frame", percentile(firsts, 0.5), "ms", medianAlone,
                          "plat::AnimatedImage decoding the first frame alone", benchsupport::valueBelow(50)});
    // Memory has no counterpart to compare with, so the reference is left empty and only the limit
    // of 10 MB applies.
    benchsupport::report({"chat.media_cells.gif_held", held, "MB", std::nullopt, "", benchsupport::valueBelow(10)});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    // Directs the pump helpers through this application's loop, so it comes before the first
    // pumpFor or pumpUntil.
    benchsupport::pumpThroughApplication(app);
    testsupport::TempDir data;
    // Both folders are redirected before the voice folder is asked for; otherwise the path would
    // be derived from the user's own data folder.
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", data.path().c_str(), 1);
    const fs::path voices = card_folders::getFolderPathForFileType(2);
    fs::create_directories(voices);
    // Each part returns false when a file cannot be made or played, and the run then ends with
    // status 1 instead of reporting figures for something that did not play.
    if (!voiceBench(voices)) {
        std::fprintf(stderr, "the voice files could not be made or played (ffmpeg with libopus)\n");
        return 1;
    }
    if (!gifBench(data.path())) {
        std::fprintf(stderr, "the GIF could not be made or played (ffmpeg)\n");
        return 1;
    }
    return 0;
}
