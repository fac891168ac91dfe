// The voice recorder with a microphone fed from a tone file: too-short
// recordings are dropped, longer ones reach the hand-over once (behind the
// chat stage queue, on the main queue) as 48 kHz mono WAV, the level follows
// the input, and every recording gets a fresh private file.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "VoiceTestFiles.h"
#include "chat/engine/ASQueue.h"
#include "media/voice/OVAudioRecorder.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/StandardFolders.h"
#include "sipengine/media/FileSoundDevice.h"

namespace {

using namespace voicetest;
using lumoro::OVAudioRecorder;
using testsupport::pumpUntil;

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override { useTone(-10); }
    // The microphone plays a looping sine of that level in dBFS.
    void useTone(double dbfs) {
        // Named by tenths of a decibel, so -10 gives tone-100.wav and levels that differ by a
        // tenth get files of their own.
        const fs::path tone = dir / ("tone" + std::to_string(int(dbfs * 10)) + ".wav");
        // Decibels to amplitude: -20 dBFS would be 0.1 of full scale, -10 is about 0.316.
        writeTone(tone, 1.0, std::pow(10.0, dbfs / 20.0));
        // The path is captured by value because the recorder calls the factory after this function
        // has returned.
        recorder.setDeviceFactory([tone] { return std::make_unique<lumoro::media::FileSoundDevice>(tone, "", true); });
    }
    // Waits on the recorder's own clock and not on elapsed time, so a slow start of the device
    // does not shorten the recording. False means the wait ran out.
    bool recordFor(double seconds) {
        return pumpUntil([&] { return recorder.recorder() && recorder.recorder()->currentTime() >= seconds; });
    }
    // Lets whatever the main queue holds run.
    void drainMainQueue() {
        // The marker goes to the back of the queue, so once it has run, everything queued before
        // it has run too. Tests call this before claiming that nothing was handed over.
        bool ran = false;
        plat::dispatchMain([&] { ran = true; });
        pumpUntil([&] { return ran; });
    }
    // Declared before the recorder and so destroyed after it: the tone files are still there while
    // the recorder shuts down.
    testsupport::TempDir dir;
    OVAudioRecorder recorder;
};

TEST_F(RecorderTest, LevelsMapFromDecibelsOntoZeroToOne) {
    struct Case {
        float power;
        float level;
    };
    // The level is (power + 60) / 60, so -30 gives 0.5 and -56.9 gives 3.1 / 60 = 0.051666. Up to
    // and including -57 it is cut to 0, which makes it jump at that point instead of rising from
    // zero, and above 0 dB it stays at 1.
    const Case cases[] = {{-160, 0}, {-60, 0}, {-57, 0}, {-56.9f, 0.051666f}, {-30, 0.5f}, {0, 1}, {3, 1}};
    for (const Case& c : cases) EXPECT_NEAR(OVAudioRecorder::levelOfPower(c.power), c.level, 1e-5) << c.power;
    // Halfway through 0 to 1 lands halfway through 0.5 to 1.
    EXPECT_DOUBLE_EQ(lumoro::mappingRange(0.5, 0, 1, 0.5, 1), 0.75);
}

TEST_F(RecorderTest, AStopAfterFourTenthsOfASecondDeletesTheFileAndLogsNo) {
    int handed = 0;
    recorder.setSendAudio([&](const std::string&) { ++handed; });
    plat::log::Capture log;
    recorder.startRecord();
    ASSERT_TRUE(recorder.isRecording());
    const std::string path = recorder.filePath();
    ASSERT_TRUE(fs::exists(path));
    // The wait ends a little after 0.38 s, and the recording goes on until the stop in the next
    // line.
    ASSERT_TRUE(recordFor(0.38));
    recorder.stopRecord(true);
    EXPECT_TRUE(log.contains("audio stop. Need send NO")) << log.joined();
    EXPECT_FALSE(fs::exists(path));
    drainMainQueue();
    EXPECT_EQ(handed, 0);
}

TEST_F(RecorderTest, AOneSecondRecordingReachesTheHandOverOnceAsFortyEightKilohertzMonoWav) {
    // Atomic because the stage queue's work sets it while the hand-over reads it.
    std::atomic<bool> stageRan{false};
    std::vector<std::string> handed;
    bool onMain = false, afterStage = false;
    recorder.setSendAudio([&](const std::string& path) {
        handed.push_back(path);
        onMain = plat::isMainThread();
        afterStage = stageRan;
    });
    plat::log::Capture log;
    recorder.startRecord();
    ASSERT_TRUE(recordFor(1.0));
    // Work the chat engine queued before the stop comes first.
    lumoro::ASQueue::dispatchOnStageQueue([&] { stageRan = true; });
    recorder.stopRecord(true);
    EXPECT_TRUE(log.contains("audio stop. Need send YES")) << log.joined();
    ASSERT_TRUE(pumpUntil([&] { return !handed.empty(); }));
    // Gives a second hand-over the chance to arrive before the count is checked.
    drainMainQueue();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(afterStage);
    EXPECT_EQ(handed[0], recorder.filePath());
    ASSERT_TRUE(fs::exists(handed[0])) << "the recorder leaves the handed-over file alone";

    // Private, fresh and in the user's own cache folder.
    struct stat info {};
    ASSERT_EQ(::stat(handed[0].c_str(), &info), 0);
    // The mask drops the file type bits; 0600 means that only the owner may read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::path(handed[0]).parent_path(), plat::folders::caches() / plat::folders::kAppFolderName / "voice");
    EXPECT_EQ(fs::path(handed[0]).extension(), ".wav");

    // These checks need SoX; without it the test still covers the hand-over, the file's place and
    // its permissions.
    if (hasTool("soxi")) {
        EXPECT_EQ(run("soxi -r " + shellQuoted(handed[0])).output, "48000\n");
        EXPECT_EQ(run("soxi -c " + shellQuoted(handed[0])).output, "1\n");
        const double seconds = std::stod(run("soxi -D " + shellQuoted(handed[0])).output);
        EXPECT_GE(seconds, 1.0);
        EXPECT_LT(seconds, 1.5);
    }
}

TEST_F(RecorderTest, TheLevelFollowsASteadyInput) {
    struct Case {
        double dbfs;
        float level;
        float tolerance;
    };
    // A sine 0.1 dB under -57 dBFS, against the rounding of 16-bit samples.
    const Case cases[] = {{-30, 0.5f, 0.01f}, {-57.1, 0.0f, 0.0f}, {0, 1.0f, 0.001f}};
    for (const Case& c : cases) {
        // Before the start, because the recorder takes its device from the factory that is set by
        // then.
        useTone(c.dbfs);
        std::vector<float> levels;
        recorder.setPowerHandler([&](float level) { levels.push_back(level); });
        recorder.startRecord();
        // The fourth level or a later one is judged, so the first readings after the start do not
        // count.
        ASSERT_TRUE(pumpUntil([&] { return levels.size() >= 4; })) << c.dbfs;
        recorder.stopRecord(false);
        EXPECT_NEAR(levels.back(), c.level, c.tolerance) << c.dbfs;
        if (c.tolerance == 0) EXPECT_EQ(levels.back(), 0.0f);
    }
}

TEST_F(RecorderTest, ASecondStartDeletesTheFirstFileAndAStopWhileIdleDoesNothing) {
    int handed = 0;
    recorder.setSendAudio([&](const std::string&) { ++handed; });
    recorder.startRecord();
    ASSERT_TRUE(recordFor(0.6));
    const std::string first = recorder.filePath();
    // Starting while a recording runs drops that one, however long it is: its file goes and it is
    // never handed over.
    recorder.startRecord();
    const std::string second = recorder.filePath();
    EXPECT_NE(first, second);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    // A stop with false discards the recording whatever its length.
    recorder.stopRecord(false);
    EXPECT_FALSE(fs::exists(second));

    // Opened only now, so the log lines of the earlier stop are not in it.
    plat::log::Capture log;
    recorder.stopRecord(true);
    EXPECT_FALSE(log.contains("audio stop")) << log.joined();
    drainMainQueue();
    EXPECT_EQ(handed, 0);
}

TEST_F(RecorderTest, AMicrophoneThatCannotOpenRecordsNothingAndSendsNothing) {
    // Replaces the tone device from SetUp with one whose file does not exist, so opening it fails.
    recorder.setDeviceFactory([this] {
        return std::make_unique<lumoro::media::FileSoundDevice>(dir / "no-such.wav", "", true);
    });
    int handed = 0;
    recorder.setSendAudio([&](const std::string&) { ++handed; });
    recorder.startRecord();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(fs::exists(recorder.filePath()));
    // After a failed start this is a stop while idle, and asking it to send must still hand over
    // nothing.
    recorder.stopRecord(true);
    drainMainQueue();
    EXPECT_EQ(handed, 0);
}

}  // namespace
