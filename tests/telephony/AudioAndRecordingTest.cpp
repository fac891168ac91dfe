// The PCM player, the audio-processing library loader and the recording
// muxer (the real ffmpeg and ffprobe programs).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "telephony/AudioProcessingLibrary.h"
#include "telephony/PCMDataPlayer.h"
#include "telephony/RecordingMuxer.h"
#include "testsupport/TestEnvironment.h"

using lumoro::AudioProcessingLibrary;

namespace {

// AudioProcessingLibrary is one object for the whole process, so a library loaded by one test
// would still be there for the next; TearDown unloads it. The defaults file lies inside folder,
// which is why folder is declared, and so built, first.
class AudioTest : public ::testing::Test {
protected:
    void TearDown() override { AudioProcessingLibrary::shared().unload(); }
    testsupport::TempDir folder;
    plat::UserDefaults defaults{folder / "defaults.json"};
};

// A copy of a built library in a folder of the test's own, with `mode`
// (a fresh file each time: a loaded library is never written over).
std::filesystem::path copiedLibrary(const testsupport::TempDir& folder, const char* source, mode_t mode) {
    // The counter goes in front of the file name, so two copies of one source get different paths:
    // "1-" and the name, then "2-" and the name.
    static int copies = 0;
    const auto target =
        folder / "lib" / (std::to_string(++copies) + "-" + std::filesystem::path(source).filename().string());
    std::filesystem::create_directories(target.parent_path());
    // copy_file brings the source's permissions along, so the mode is set after it. chmod is not
    // narrowed by the umask, which matters for 0775 and 0757, whose extra write bits are what the
    // test is about.
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    ::chmod(target.c_str(), mode);
    return target;
}

}  // namespace

TEST_F(AudioTest, LibraryIsOffByDefaultAndLoadsOnlyFromAnOwnerCheckedPath) {
    plat::log::Capture log;
    // The capture is in place before the player is built, so that a line logged during
    // construction is caught as well.
    lumoro::PCMDataPlayer player(defaults);
    EXPECT_FALSE(AudioProcessingLibrary::shared().loaded());
    EXPECT_TRUE(log.contains("Audio processing is off"));
    // Without the library the hook leaves the audio untouched.
    const int16_t in[3] = {1, 2, 3};
    // 7 is neither an input value nor silence: a hook that copied would leave 1 in out[0], one
    // that cleared would leave 0.
    int16_t out[3] = {7, 7, 7};
    AudioProcessingLibrary::process(in, 3, out);
    EXPECT_EQ(out[0], 7);

    defaults.set(AudioProcessingLibrary::kEnabledKey, true);
    // Switched on, the default place is the installation's library folder.
    EXPECT_EQ(AudioProcessingLibrary::chosenPath(defaults),
              AudioProcessingLibrary::installLibraryFolder() / AudioProcessingLibrary::kFileName);
    struct Case {
        const char* library;
        mode_t mode;
        bool loads;
        const char* logged;
    };
    // 0775 lets the group write and 0757 lets everybody else write; both are refused although the
    // library itself is good. The partial library has a good mode and still does not load.
    const Case cases[] = {{APM_FULL_LIBRARY, 0755, true, "apmInit"},
                          {APM_FULL_LIBRARY, 0775, false, "may be written by others"},
                          {APM_FULL_LIBRARY, 0757, false, "may be written by others"},
                          {APM_PARTIAL_LIBRARY, 0755, false, "libPath:"}};
    for (const Case& c : cases) {
        // The log is emptied for each case, so the text looked for can't come from an earlier
        // load.
        log.clear();
        defaults.set(AudioProcessingLibrary::kPathKey, copiedLibrary(folder, c.library, c.mode).string());
        // The same player loads again and again and follows the path set just before. The first
        // case succeeds, so the refusals after it also show that a library loaded earlier does not
        // make a later dlLoad answer true.
        EXPECT_EQ(player.dlLoad(), c.loads) << c.library << " " << c.mode;
        EXPECT_TRUE(log.contains(c.logged)) << log.joined();
        EXPECT_FALSE(log.contains("APM_Init failed"));
    }
    defaults.set(AudioProcessingLibrary::kPathKey, (folder / "missing.so").string());
    EXPECT_FALSE(player.dlLoad());
    defaults.set(AudioProcessingLibrary::kPathKey, "relative/lib.so");
    EXPECT_FALSE(player.dlLoad());

    // A good copy loads after all the refusals, so a refusal leaves nothing behind that blocks the
    // next try. With the library in, process does write the output: in[2] is 3 and out[2] becomes
    // 6.
    defaults.set(AudioProcessingLibrary::kPathKey, copiedLibrary(folder, APM_FULL_LIBRARY, 0755).string());
    ASSERT_TRUE(player.dlLoad());
    AudioProcessingLibrary::process(in, 3, out);
    EXPECT_EQ(out[2], 6);
}

// The player has three buffers, handed out in order as 0, 1 and 2, then -1 when none is free.
// playerCallback(1) gives number 1 back, and the next request gets just that one.
TEST_F(AudioTest, PlayerBuffersRefillFromTheSource) {
    lumoro::PCMDataPlayer player(defaults);
    player.stop();  // never set up: nothing happens
    EXPECT_EQ(player.getNotUsedBuffer(), 0);
    EXPECT_EQ(player.getNotUsedBuffer(), 1);
    EXPECT_EQ(player.getNotUsedBuffer(), 2);
    EXPECT_EQ(player.getNotUsedBuffer(), -1);
    player.playerCallback(1);
    EXPECT_EQ(player.getNotUsedBuffer(), 1);

    // A source of 400 bytes counting up; the output takes it 160 bytes at a time.
    const auto source = folder / "tone.pcm";
    {
        std::ofstream out(source, std::ios::binary);
        // The values wrap at 256, so byte 256 is 0 again and byte 399 is 143. At 160 bytes a time
        // the source makes two full buffers and one of 80 bytes, which covers the short last read.
        for (int i = 0; i < 400; ++i) out.put(static_cast<char>(i & 0xff));
    }
    EXPECT_FALSE(player.playFile(folder / "absent.pcm"));
    ASSERT_TRUE(player.playFile(source));
    // The area is larger than the source and filled with 0xAA, so the 0 found at 450 must have
    // been written by fillOutput.
    std::vector<uint8_t> played(600, 0xAA);
    player.fillOutput(played.data(), played.size());
    for (int i = 0; i < 400; ++i) ASSERT_EQ(played[size_t(i)], i & 0xff) << i;
    EXPECT_EQ(played[450], 0) << "silence after the end";
    player.stop();
}

TEST_F(AudioTest, PlayerOpensTheOutputWhereThereIsOne) {
    lumoro::PCMDataPlayer player(defaults);
    // A machine without a sound device makes initPlayer fail, which skips the test and does not
    // fail it. Two bytes per frame hold one 16-bit sample.
    if (!player.initPlayer(8000)) GTEST_SKIP() << "no audio output on this machine";
    EXPECT_EQ(player.format().sampleRate, 8000);
    EXPECT_EQ(player.format().bytesPerFrame, 2);
    player.stop();
    EXPECT_FALSE(player.isPlaying());
}

TEST(RecordingMuxer, VideoAndWavWithSpacesBecomeOneMp4) {
    testsupport::TempDir folder;
    plat::UserDefaults defaults(folder / "defaults.json");
    const auto video = folder / "call video.mp4";
    const auto audio = folder / "call audio.wav";
    const auto output = folder / "the call out.mp4";
    // These commands go through a shell, so the paths with spaces stand in single quotes. The
    // picture lasts one second at 10 frames a second, as long as the tone.
    ASSERT_EQ(testsupport::runCommand("ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=10 -t 1 -c:v libx264 '" +
                                      video.string() + "' 2>&1")
                  .status,
              0);
    ASSERT_EQ(testsupport::runCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 '" + audio.string() +
                                      "' 2>&1")
                  .status,
              0);
    auto job = lumoro::RecordingMuxer::run(defaults, video.string(), audio.string(), output.string());
    ASSERT_TRUE(job);
    // The wait has a limit because get alone would block for good if the program hung.
    ASSERT_EQ(job->exitStatus.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(job->exitStatus.get(), 0);
    // ffprobe prints one line per stream in the file's order, so this checks the order of the
    // streams as well as their number.
    const auto streams = testsupport::runCommand("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" +
                                                 output.string() + "'");
    EXPECT_EQ(streams.output, "video\naudio\n");

    // A second run starts a process of its own; a missing program is reported.
    auto again = lumoro::RecordingMuxer::run(defaults, video.string(), audio.string(), (folder / "b.mp4").string());
    ASSERT_TRUE(again);
    EXPECT_NE(again->pid, job->pid);
    again->exitStatus.wait();
    // run starts the program named in the defaults; with a path where nothing lies it returns an
    // empty job and logs the reason.
    defaults.set(lumoro::RecordingMuxer::kProgramKey, (folder / "no-ffmpeg").string());
    plat::log::Capture log;
    EXPECT_FALSE(lumoro::RecordingMuxer::run(defaults, video.string(), audio.string(), output.string()));
    EXPECT_TRUE(log.contains("could not be started"));
}

TEST(RecordingMuxer, ArgumentsKeepEachPathWhole) {
    // A name that begins with a dash would be read by ffmpeg as an option, so it gets "./" in
    // front. The semicolon and the spaces stay inside one argument, as no shell splits the list.
    // The maps take the first video stream of input 0 and the first audio stream of input 1.
    const auto args = lumoro::RecordingMuxer::arguments("a b.mp4", "-odd.wav", "/tmp/out; rm -rf x.mp4");
    const std::vector<std::string> expected = {"-i",   "a b.mp4", "-i",   "./-odd.wav", "-c:v", "copy",
                                               "-map", "0:v:0",   "-map", "1:a:0",      "-c:a", "aac",
                                               "-b:a", "192k",    "/tmp/out; rm -rf x.mp4"};
    EXPECT_EQ(args, expected);
}
