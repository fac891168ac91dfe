// The message sender's operations: the id counters across processes, video
// parameters and export on a generated clip, and lists of files sent one at
// a time through the conversation screen.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "AlertRecorder.h"
#include "CachesOverStore.h"
#include "chat/engine/MessageSender.h"
#include "foundation/FileUtils.h"
#include "foundation/FileUtilsHost.h"
#include "testsupport/FfmpegProcess.h"

namespace chattest {
namespace {

// Runs the id probe as a process of its own, so the counters can carry over from call to call only
// through the defaults file. Output is read as whitespace-separated numbers up to the first token
// that is not one. A failed exit is only an EXPECT, so the caller still gets whatever ids were
// printed, perhaps none.
std::vector<int64_t> probeIds(const std::filesystem::path& defaults, int count, const std::string& mode) {
    // The path stands in single quotes for the shell, so it must not contain one itself. Error
    // output is dropped so that log lines cannot get in among the ids.
    auto result = testsupport::runCommand(std::string(LOCAL_ID_PROBE) + " '" + defaults.string() + "' " +
                                          std::to_string(count) + " " + mode + " 2>/dev/null");
    EXPECT_EQ(result.status, 0) << result.output;
    std::vector<int64_t> ids;
    std::istringstream lines(result.output);
    for (int64_t id; lines >> id;) ids.push_back(id);
    return ids;
}

TEST(MessageSenderIds, FirstIdsOfBothCountersAndTheirContinuationInASecondProcess) {
    testsupport::TempDir dir;
    const auto file = dir / "user-defaults.json";
    EXPECT_EQ(probeIds(file, 2, "secret"), (std::vector<int64_t>{800000001, 800000002}));
    EXPECT_EQ(probeIds(file, 1, "plain"), (std::vector<int64_t>{1500000001}));
    // The second process need not go on with exactly 800000003. It must only stay above the last
    // id handed out and below 1500000000, where the plain counter's range begins. The size is
    // asserted first because secondRun[0] on an empty vector would be undefined.
    auto secondRun = probeIds(file, 1, "secret");
    ASSERT_EQ(secondRun.size(), 1u);
    EXPECT_GT(secondRun[0], 800000002);
    EXPECT_LT(secondRun[0], 1500000000);
}

TEST(MessageSenderIds, PlainHelpers) {
    // When the third value equals the first of the pair, the other one, 9, comes back. 6 matches
    // neither, and then the first one is the answer.
    EXPECT_EQ(uniqueElement(5, 9, 5), 9);
    EXPECT_EQ(uniqueElement(5, 9, 6), 5);
    EXPECT_EQ(gcd(12, 18), 6);
    EXPECT_EQ(gcd(7, 0), 7) << "no division by zero";
    EXPECT_EQ(gcd(0, 0), 0);
    // The result is random, so the bounds are tried many times. The upper limit is inclusive:
    // rand_limit(6) may give 6. Zero and negative limits give 0.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(rand_limit(0), 0);
        EXPECT_EQ(rand_limit(-3), 0);
        const int32_t value = rand_limit(6);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 6);
    }
}

// One generated clip serves the whole suite, since making it starts an ffmpeg process. Tests put
// further files in the same folder under names of their own and export under fresh random ids,
// because a second export under a used id ends at once without making a file.
class VideoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder must exist before clip() is called, as clip() dereferences the pointer.
        folder = new testsupport::TempDir();
        testsupport::FfmpegProcess ffmpeg;
        // No size is given, so ffmpeg's default of 320x240 applies, a 4:3 picture. The odd length
        // of 2.2 s is there for the rounding check on the duration.
        ASSERT_TRUE(ffmpeg.start({"-f", "lavfi", "-i", "testsrc=duration=2.2", "-pix_fmt", "yuv420p", clip().string()}))
            << ffmpeg.error();
        ASSERT_TRUE(ffmpeg.waitForExit(60)) << ffmpeg.output();
        ASSERT_TRUE(std::filesystem::exists(clip()));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static std::filesystem::path clip() { return *folder / "clip.mp4"; }
    // Exports `source` as message `id` and waits for its one completion:
    // whether the export says it made the file (nullopt when none came).
    static std::optional<bool> exported(const std::filesystem::path& source, int64_t id) {
        std::atomic<int> completions{0};
        std::atomic<bool> made{false};
        MessageSender::compressVideo(source.string(), id, [&](bool ok, const std::string&) {
            // The result is stored before the count goes up. The waiting side looks at the count
            // alone, so once it sees 1 the result is already final.
            made = ok;
            ++completions;
        }, nullptr);
        // A timeout gives nullopt and not false, so a test that expects a failed export does not
        // pass merely because no completion came.
        if (!testsupport::pumpUntil([&] { return completions == 1; }, 60)) return std::nullopt;
        return made.load();
    }
    // Static because gtest builds a new fixture object for each test, while the clip has to
    // outlive them all. Owned from SetUpTestSuite to TearDownTestSuite.
    static testsupport::TempDir* folder;
};
testsupport::TempDir* VideoTest::folder = nullptr;

TEST_F(VideoTest, ParamsRoundTheDurationUpAndGiveTheExportSizeAndASmallPicture) {
    auto params = MessageSender::videoParams(clip().string());
    EXPECT_EQ(params.duration, 3) << "2.2 s rounded up";
    // The size is that of the export and not of the clip: 320x240 is scaled up to fill 640x480,
    // which has the same 4:3 shape.
    EXPECT_EQ(params.size, "{640, 480}");
    ASSERT_TRUE(params.image && params.image->isValid());
    // The picture is square although the clip is 4:3, so it does not keep the clip's proportions,
    // which would give 120x90.
    EXPECT_EQ(params.image->pixelWidth(), 90);
    EXPECT_EQ(params.image->pixelHeight(), 90);
}

TEST_F(VideoTest, AVideoThatCannotBeOpenedGivesNoDurationAndNoPicture) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the path is opened for reading.
    std::ofstream(*folder / "broken.mp4") << "no video here";
    // Three different ways to fail: a file that holds no video, a path with nothing there, and a
    // directory.
    for (const auto& path : {*folder / "broken.mp4", *folder / "missing.mp4", folder->path()}) {
        auto params = MessageSender::videoParams(path.string());
        EXPECT_EQ(params.duration, 0);
        EXPECT_EQ(params.image, nullptr);
    }
}

TEST_F(VideoTest, ExportWritesAnMp4WithinTheExportSizeAndASecondExportEndsAtOnce) {
    const int64_t id = rand_long();
    std::atomic<int> completions{0};
    std::atomic<bool> made{false};
    std::string path;
    std::mutex mutex;
    MessageSender::compressVideo(clip().string(), id, [&](bool ok, const std::string& target) {
        // The path is a string and cannot be atomic, so it is written under the lock. The count is
        // raised last: once the test sees 1, path and result are complete and are read below
        // without locking.
        std::lock_guard lock(mutex);
        made = ok;
        path = target;
        ++completions;
    }, [](float) {});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return completions == 1; }, 60));
    EXPECT_TRUE(made);
    // The signed random id is cast to unsigned for the file name, so an id of -1 would count as
    // 18446744073709551615. Every lookup of an exported file has to make the same cast.
    EXPECT_EQ(path, exportPath(static_cast<uint64_t>(id), "mp4"));
    EXPECT_EQ(std::filesystem::path(path).parent_path().filename(), "exports");

    testsupport::FfmpegProcess ffprobe;
    // ffprobe prints the fields in its own order and not in the order asked for, so the codec
    // comes first, as in "h264,640,480".
    ASSERT_TRUE(ffprobe.start({"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height,codec_name",
                               "-of", "csv=p=0", path},
                              "ffprobe"));
    ASSERT_TRUE(ffprobe.waitForExit(30));
    int width = 0, height = 0;
    const std::string out = ffprobe.output();
    ASSERT_EQ(out.rfind("h264,", 0), 0u) << out;
    ASSERT_EQ(std::sscanf(out.c_str(), "h264,%d,%d", &width, &height), 2) << out;
    EXPECT_GT(width, 0);
    EXPECT_LE(width, 640);
    EXPECT_GT(height, 0);
    EXPECT_LE(height, 480);

    // Starts as true so that EXPECT_FALSE can only pass if the callback really wrote to it. Plain
    // variables are enough here: the completion is expected before compressVideo returns, and
    // nothing is pumped before the check.
    bool again = true;
    int calls = 0;
    MessageSender::compressVideo(clip().string(), id, [&](bool ok, const std::string&) {
        again = ok;
        ++calls;
    }, nullptr);
    EXPECT_EQ(calls, 1) << "ends at once";
    EXPECT_FALSE(again);
}

// Pictures are scaled several at a time: each must come out once, in its place.
TEST_F(VideoTest, ExportKeepsEveryPictureInItsOrder) {
    const auto ramp = *folder / "ramp.mp4";
    constexpr int kFrames = 60;
    // Each frame has one flat brightness that tells its number: frame 0 is 16, frame 59 is 193,
    // still inside the 16 to 235 range of video luma. The formula must match the geq expression
    // below.
    auto brightnessOf = [](int frame) { return 16 + 3 * frame; };
    {
        testsupport::FfmpegProcess ffmpeg;
        // 30 frames a second for 2 seconds make the 60 frames of kFrames. 1280x720 is 16:9, so
        // fitting it into 640x480 gives 640x360.
        ASSERT_TRUE(ffmpeg.start({"-f", "lavfi", "-i",
                                  "color=c=black:size=1280x720:rate=30:duration=2,format=yuv420p,"
                                  "geq=lum='16+3*N':cb=128:cr=128",
                                  "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", ramp.string()}));
        ASSERT_TRUE(ffmpeg.waitForExit(60)) << ffmpeg.output();
    }
    const int64_t id = rand_long();
    ASSERT_EQ(exported(ramp, id), std::optional<bool>(true));

    testsupport::FfmpegProcess ffprobe;
    // signalstats adds the mean luma of each decoded picture, giving one line per frame such as
    // "640,360,16".
    ASSERT_TRUE(ffprobe.start({"-v", "error", "-f", "lavfi", "-i",
                               "movie=" + exportPath(static_cast<uint64_t>(id), "mp4") + ",signalstats",
                               "-show_entries", "frame=width,height:frame_tags=lavfi.signalstats.YAVG", "-of",
                               "csv=p=0"},
                              "ffprobe"));
    ASSERT_TRUE(ffprobe.waitForExit(30));
    std::istringstream lines(ffprobe.output());
    int frame = 0;
    for (std::string line; std::getline(lines, line); ++frame) {
        int width = 0, height = 0;
        double brightness = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%lf", &width, &height, &brightness), 3) << line;
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 360);
        // Neighbouring frames differ by 3, so a tolerance of 1 absorbs coding loss but cannot
        // mistake one picture for the next. A lost, doubled or swapped picture shows up as a wrong
        // brightness at its position.
        EXPECT_NEAR(brightness, brightnessOf(frame), 1.0) << "picture " << frame;
    }
    EXPECT_EQ(frame, kFrames);
}

TEST_F(VideoTest, SoundTheMp4CannotTakeAsItIsIsMadeAac) {
    const auto withSound = *folder / "with-sound.mkv";
    {
        testsupport::FfmpegProcess ffmpeg;
        // Opus sound in a Matroska file: the export has to re-encode it to AAC and cannot just
        // copy the stream.
        ASSERT_TRUE(ffmpeg.start({"-f", "lavfi", "-i", "testsrc=duration=2.2", "-f", "lavfi", "-i",
                                  "sine=frequency=440:duration=2.2", "-c:a", "libopus", "-pix_fmt", "yuv420p",
                                  withSound.string()}));
        ASSERT_TRUE(ffmpeg.waitForExit(60)) << ffmpeg.output();
    }
    const int64_t id = rand_long();
    ASSERT_EQ(exported(withSound, id), std::optional<bool>(true));
    testsupport::FfmpegProcess ffprobe;
    ASSERT_TRUE(ffprobe.start({"-v", "error", "-show_entries", "stream=codec_name:format=duration", "-of", "csv=p=0",
                               exportPath(static_cast<uint64_t>(id), "mp4")},
                              "ffprobe"));
    ASSERT_TRUE(ffprobe.waitForExit(30));
    const std::string out = ffprobe.output();
    // The names are searched for anywhere in the output, so the order of the streams does not
    // matter.
    EXPECT_NE(out.find("h264"), std::string::npos) << out;
    EXPECT_NE(out.find("aac"), std::string::npos) << out;
}

TEST_F(VideoTest, AnExportOfSomethingThatIsNoVideoFailsAndLeavesNoFile) {
    // The name ends in mp4 but the content is text, so the failure has to come from reading the
    // file and not from its extension.
    std::ofstream(*folder / "text.mp4") << "no video";
    const int64_t id = rand_long();
    ASSERT_EQ(exported(*folder / "text.mp4", id), std::optional<bool>(false));
    EXPECT_FALSE(std::filesystem::exists(exportPath(static_cast<uint64_t>(id), "mp4")));
}

// The conversation screen: records what it is asked to send and finishes each file when told.
class RecordingScreen : public ConversationFiles {
public:
    void sendDocument(const std::string& path, std::function<void()> done) override {
        sent.push_back("document " + std::filesystem::path(path).filename().string());
        pending = std::move(done);
    }
    void sendImage(const std::optional<std::string>& path, const std::optional<std::string>&,
                   std::function<void()> done) override {
        sent.push_back("image " + std::filesystem::path(path.value_or("")).filename().string());
        pending = std::move(done);
    }
    void finish() {
        // The completion is moved out and the slot cleared before the call, because the call may
        // start the next send at once and fill the slot again. Clearing it afterwards would throw
        // that new completion away.
        auto done = std::move(pending);
        pending = nullptr;
        if (done) done();
    }
    std::vector<std::string> sent;
    std::function<void()> pending;
};

TEST(SendFilesByPath, FilesGoOneAtATimeAndTheTooLargeOneIsNamedInOneAlert) {
    testsupport::TempDir dir;
    std::ofstream(dir / "notes.txt") << "notes";
    // truncate makes a sparse file: it reports a size of 1 GiB without that much being written to
    // disk.
    testsupport::runCommand("truncate -s 1G '" + (dir / "huge.mov").string() + "'");
    // The content is no real picture, yet the file is expected to go out as an image, so the
    // extension decides, in upper case too.
    std::ofstream(dir / "Photo.PNG") << "png";
    std::filesystem::create_directory(dir / "folder");
    auto screen = std::make_shared<RecordingScreen>();
    auto host = std::make_shared<foundationtest::AlertRecorder>();
    MessageSender::setConversationFiles(screen);
    FileUtilsHost::install(host);
    LocalizedStringTable::install(std::make_shared<MapTable>(MapTable::Texts{
        {"App.MaxFileSize", "Too large"}, {"Conversation.Send.FilesSizeError", "Not sent: %@"}}));

    // The folder, the oversized file and the missing one stand between the two that can be sent,
    // so passing over them must not stop the list. Only the oversized one is reported; the folder
    // and the missing file are skipped silently.
    MessageSender::sendFilesByPath({(dir / "notes.txt").string(), (dir / "folder").string(), (dir / "huge.mov").string(),
                                    (dir / "gone.txt").string(), (dir / "Photo.PNG").string()},
                                   nullptr, false);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->sent.size() == 1; }, 20));
    // There is no event to wait for when nothing should happen, so the queue runs a little longer
    // to give a premature second send the chance to show.
    testsupport::pumpFor(0.05);
    EXPECT_EQ(screen->sent, (std::vector<std::string>{"document notes.txt"})) << "the next waits for this one";
    screen->finish();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->sent.size() == 2; }, 20));
    EXPECT_EQ(screen->sent[1], "image Photo.PNG");
    // huge.mov was passed over before Photo.PNG was sent, yet its alert has to wait until that
    // last file is finished too.
    EXPECT_TRUE(host->alerts.empty()) << "the alert closes the list";
    screen->finish();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return host->alerts.size() == 1; }, 20));
    EXPECT_EQ(host->alerts[0], std::make_pair(std::string("Too large"), std::string("Not sent: huge.mov")));

    MessageSender::sendFilesByPath({}, nullptr, true);
    testsupport::pumpFor(0.05);
    EXPECT_EQ(host->alerts.size(), 1u) << "an empty list with nothing refused shows nothing";

    // These are process-wide settings, so they are cleared to keep later tests from reaching this
    // test's objects.
    MessageSender::setConversationFiles(nullptr);
    FileUtilsHost::install(nullptr);
    LocalizedStringTable::install(nullptr);
}

}  // namespace
}  // namespace chattest
