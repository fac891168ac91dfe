// The voice players against a test sink that pulls 10 ms buffers on its own
// thread: the choice by content, the Opus player's output against opusfile's
// own decoding, seeking, the end told once, durations, stereo files at their
// true length, and the native player for the WAV recordings.

#include <ogg/ogg.h>
#include <opusfile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "VoiceTestFiles.h"
#include "media/opusenc/OpusEncoder.h"
#include "media/voice/AudioOutputUnit.h"
#include "media/voice/SVAudioPlayer.h"
#include "media/voice/SVNativeAudioPlayer.h"
#include "media/voice/SVOpusAudioPlayerAU.h"

namespace {

using namespace voicetest;
using namespace lumoro;
using testsupport::pumpUntil;

// What the sink heard, shared between the test and the units it makes.
struct SinkTape {
    // Guards both fields below: the sink's thread appends while the test's thread reads.
    std::mutex mutex;
    std::vector<int16_t> samples;
    size_t buffers = 0;
    // Returns a copy, so a test can compare it at leisure while the sink goes on appending.
    std::vector<int16_t> copy() {
        std::lock_guard lock(mutex);
        return samples;
    }
    size_t pulled() {
        std::lock_guard lock(mutex);
        return buffers;
    }
};

// Pulls 10 ms buffers (480 frames, 960 bytes) at the pace of real time.
class SinkUnit : public AudioOutputUnit {
public:
    explicit SinkUnit(std::shared_ptr<SinkTape> tape) : tape_(std::move(tape)) {}
    // Joins the thread before the members it uses are gone; destroying a thread that is still
    // joinable would also end the process.
    ~SinkUnit() override { stop(); }
    int enableOutput() override { return 0; }
    // Accepts 48 kHz mono 16-bit alone, so a player has to bring every file to that form before it
    // gets here. One second is therefore 48000 samples on the tape.
    int setStreamFormat(unsigned rate, unsigned channels, unsigned bits) override {
        return rate == 48000 && channels == 1 && bits == 16 ? 0 : -1;
    }
    // Has to come before start(), since pull() calls the callback without checking it.
    int setRenderCallback(AudioRenderCallback callback, void* context) override {
        callback_ = callback;
        context_ = context;
        return 0;
    }
    int initialize() override { return 0; }
    int start() override {
        // Set before the thread exists; the other way round pull() could find false and return at
        // once.
        running_ = true;
        thread_ = std::thread([this] { pull(); });
        return 0;
    }
    int stop() override {
        // The flag goes down first, otherwise the join would wait for ever. The thread id is
        // compared because a stop made from inside the render callback runs on the sink's own
        // thread, which cannot join itself. A repeated stop finds nothing to join.
        running_ = false;
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
        return 0;
    }

private:
    void pull() {
        // One buffer serves every round and is not cleared in between, so a callback that writes
        // nothing would put the previous 10 ms on the tape again. Silence has to be written by the
        // player.
        std::vector<int16_t> frame(480);
        auto next = std::chrono::steady_clock::now();
        while (running_) {
            AudioBufferList list;
            list.count = 1;
            list.buffers[0] = {1, 960, frame.data()};
            uint32_t flags = 0;
            callback_(context_, &flags, nullptr, 0, 480, &list);
            {
                // Taken after the callback has returned, so player code never runs with the tape
                // locked.
                std::lock_guard lock(tape_->mutex);
                tape_->samples.insert(tape_->samples.end(), frame.begin(), frame.end());
                ++tape_->buffers;
            }
            // Counted from the planned time and not from now, so a late wake-up is caught up and
            // the delays do not add up.
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }
    std::shared_ptr<SinkTape> tape_;
    AudioRenderCallback callback_ = nullptr;
    void* context_ = nullptr;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

struct CountingDelegate : SVAudioPlayerDelegate {
    // Atomic, so the count is right whichever thread tells the end, and a count so that a second
    // telling shows.
    std::atomic<int> finishes{0};
    void audioPlayerDidFinishPlaying(SVAudioPlayer&) override { ++finishes; }
};

// The samples between the first and the last non-zero one.
std::vector<int16_t> trimmed(const std::vector<int16_t>& samples) {
    // Silence before the first decoded audio and after the end depends on timing, so recordings
    // can be compared only without it. Zeros in the middle stay: {0, 5, 0, 7, 0} becomes {5, 0,
    // 7}. The tone's own zeros at the edges go too, so both sides of a comparison need trimming.
    // Pure silence gives an empty result.
    size_t begin = 0, end = samples.size();
    while (begin < end && samples[begin] == 0) ++begin;
    while (end > begin && samples[end - 1] == 0) --end;
    return {samples.begin() + long(begin), samples.begin() + long(end)};
}

// The reference decoding. A negative seekTo reads from the start, and a file that does not open
// gives an empty vector, which the callers' size checks would expose.
std::vector<int16_t> opusfilePcm(const fs::path& file, int64_t seekTo = -1) {
    int error = 0;
    OggOpusFile* opus = op_open_file(file.c_str(), &error);
    std::vector<int16_t> pcm;
    if (!opus) return pcm;
    if (seekTo >= 0) op_pcm_seek(opus, seekTo);
    // 5760 samples are 120 ms at 48 kHz, the longest an Opus packet can last.
    int16_t buffer[5760];
    // op_read counts samples per channel, so taking that many values suits the one-channel tones
    // this is used on. Both the end (0) and an error (negative) finish the loop.
    for (int got; (got = op_read(opus, buffer, 5760, nullptr)) > 0;) pcm.insert(pcm.end(), buffer, buffer + got);
    op_free(opus);
    return pcm;
}

// Runs the encoder inside the test process, with the arguments laid out as for a main function.
int encode(const fs::path& in, const fs::path& out, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"opusenc", "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(in.string());
    args.push_back(out.string());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so the list must be complete before they are
    // collected. The closing null is not part of the count passed on.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return opusenc::opusEncoder(int(args.size()), argv.data());
}

class PlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda holds its own reference to the tape, so a unit can still write to it after
        // the fixture is gone. The factory has to be in place before a player makes its unit.
        AudioOutputUnit::setFactory([tape = tape] { return std::make_unique<SinkUnit>(tape); });
    }
    // Otherwise later tests in the same process would still get sinks that write to this tape.
    void TearDown() override { AudioOutputUnit::setFactory(nullptr); }
    // An Ogg Opus tone of that length, under the name given.
    fs::path opusTone(double seconds, const std::string& name, const std::vector<std::string>& options = {}) {
        // Named by tenths of a second: 0.2 s gives tone2.wav. Tones of equal length share one
        // file, which is rewritten with the same content.
        const fs::path wav = dir / ("tone" + std::to_string(int(seconds * 10)) + ".wav");
        writeTone(wav, seconds, 0.5, 440);
        const fs::path out = dir / name;
        EXPECT_EQ(encode(wav, out, options), 0);
        return out;
    }
    testsupport::TempDir dir;
    std::shared_ptr<SinkTape> tape = std::make_shared<SinkTape>();
};

TEST_F(PlayersTest, ThePlayerIsChosenByContentNotByName) {
    EXPECT_EQ(SVAudioPlayer::audioPlayerForPath(std::nullopt), nullptr);
    // A WAV under an .m4a name, so a choice by extension would go wrong here, as it would below
    // for Opus data under .m4a or without any extension.
    const fs::path wav = dir / "voicemsg_1.m4a";
    writeTone(wav, 0.2, 0.5);
    EXPECT_NE(std::dynamic_pointer_cast<SVNativeAudioPlayer>(SVAudioPlayer::audioPlayerForPath(wav.string())), nullptr);
    for (const char* name : {"voice.opus", "voicemsg_2.m4a", "noextension"}) {
        const fs::path opus = opusTone(0.2, name);
        EXPECT_NE(std::dynamic_pointer_cast<SVOpusAudioPlayerAU>(SVAudioPlayer::audioPlayerForPath(opus.string())),
                  nullptr)
            << name;
    }
    EXPECT_FALSE(SVOpusAudioPlayerAU::canPlayFile(wav.string()));
    write(dir / "empty.opus", "");
    EXPECT_FALSE(SVOpusAudioPlayerAU::canPlayFile((dir / "empty.opus").string()));
}

TEST_F(PlayersTest, TheSinkGetsExactlyWhatOpusfileDecodesAndTheEndIsToldOnce) {
    const fs::path file = opusTone(1.0, "one.opus");
    auto player = SVAudioPlayer::audioPlayerForPath(file.string());
    auto delegate = std::make_shared<CountingDelegate>();
    player->setDelegate(delegate);
    EXPECT_EQ(player->duration(), 0) << "not opened before the first play";
    player->play();
    ASSERT_TRUE(pumpUntil([&] { return delegate->finishes > 0; }));
    EXPECT_DOUBLE_EQ(player->duration(), 1.0);
    const std::vector<int16_t> expected = trimmed(opusfilePcm(file));
    // Keeps the comparison below from passing on two empty or very short decodings. One second is
    // 48000 samples, less the zeros trimmed at the edges.
    ASSERT_GT(expected.size(), 47000u);
    // Compared sample by sample, so a gap, a repeated buffer or a pre-skip left in would show, not
    // just a wrong length.
    EXPECT_EQ(trimmed(tape->copy()), expected);
    // The unit goes on rendering silence; the end is not told again.
    const size_t pulled = tape->pulled();
    // Twenty more buffers are about 200 ms in which a second telling could arrive.
    ASSERT_TRUE(pumpUntil([&] { return tape->pulled() >= pulled + 20; }));
    EXPECT_EQ(delegate->finishes, 1);
    player->stop();
    // A second stop has to be harmless.
    player->stop();
}

TEST_F(PlayersTest, PlayingFromTwoAndAHalfSecondsStartsAtPcmOneHundredAndTwentyThousand) {
    const fs::path file = opusTone(4.0, "four.opus");
    auto player = SVAudioPlayer::audioPlayerForPath(file.string());
    auto opus = std::static_pointer_cast<SVOpusAudioPlayerAU>(player);
    // 2.5 s * 48000 = 120000, the PCM position the reference decoding seeks to.
    player->playFromPosition(2.5);
    ASSERT_TRUE(pumpUntil([&] { return player->currentPositionSync(false) >= 2.5; }));
    EXPECT_LT(player->currentPositionSync(true), 3.0);
    EXPECT_TRUE(opus->isSeekable());
    // Were this obeyed, audio from PCM 24000 would follow and the comparison with the reference
    // would fail.
    player->playFromPosition(0.5);  // while playing: nothing changes
    // 72000 samples on the tape include any silence before the audio starts, which leaves half a
    // second to spare over the 48000 compared below.
    ASSERT_TRUE(pumpUntil([&] { return tape->copy().size() >= 48000 * 3 / 2; }));
    player->stop();
    const auto heard = trimmed(tape->copy());
    const auto fromSeek = opusfilePcm(file, 120000);
    ASSERT_GE(heard.size(), 48000u);
    EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 48000, trimmed(fromSeek).begin()))
        << "the output starts at PCM 120000";
}

TEST_F(PlayersTest, DurationsOfOneSecondOpusAndOfAWav) {
    const fs::path file = opusTone(1.0, "d.opus");
    EXPECT_DOUBLE_EQ(SVOpusAudioPlayerAU::durationFile(file.string()), 1.0);
    const fs::path wav = dir / "d.wav";
    writeTone(wav, 1.0, 0.5);
    // Only Opus files have a duration here; a WAV gives 0 and not its real second.
    EXPECT_EQ(SVOpusAudioPlayerAU::durationFile(wav.string()), 0.0);
}

TEST_F(PlayersTest, AStereoOpusFromAnotherEncoderPlaysAtItsTrueLength) {
    if (!hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path file = dir / "stereo.opus";
    ASSERT_EQ(run("ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:duration=1:sample_rate=48000' -ac 2 -c:a libopus " +
                  shellQuoted(file))
                  .status,
              0);
    auto player = SVAudioPlayer::audioPlayerForPath(file.string());
    auto opus = std::dynamic_pointer_cast<SVOpusAudioPlayerAU>(player);
    ASSERT_NE(opus, nullptr);
    auto delegate = std::make_shared<CountingDelegate>();
    player->setDelegate(delegate);
    player->play();
    ASSERT_TRUE(pumpUntil([&] { return delegate->finishes > 0; }));
    EXPECT_EQ(opus->channelCount(), 2);
    const auto heard = trimmed(tape->copy());
    // Interleaved stereo passed on as mono would give about 96000 samples. The tolerance is 10 ms.
    EXPECT_NEAR(double(heard.size()), 48000.0, 480.0) << "one second, not two";
    EXPECT_NEAR(player->duration(), 1.0, 0.01);
}

TEST_F(PlayersTest, TheNativePlayerPlaysAWavSentUnderM4aAndTellsItsEnd) {
    const fs::path wav = dir / "voicemsg_3.m4a";
    writeTone(wav, 0.5, 0.5);
    auto player = SVAudioPlayer::audioPlayerForPath(wav.string());
    auto delegate = std::make_shared<CountingDelegate>();
    player->setDelegate(delegate);
    EXPECT_TRUE(player->isPaused());
    // Known before the first play, where the Opus player still reports 0.
    EXPECT_DOUBLE_EQ(player->duration(), 0.5);
    EXPECT_TRUE(player->isEqualToPath(wav.string()));
    player->play();
    ASSERT_TRUE(pumpUntil([&] { return delegate->finishes > 0; }));
    const std::string bytes = readAll(wav);
    std::vector<int16_t> expected(24000);
    // The samples follow the 44-byte WAV header: half a second is 24000 samples of 2 bytes, 48000
    // bytes.
    std::memcpy(expected.data(), bytes.data() + 44, 48000);
    EXPECT_EQ(trimmed(tape->copy()), trimmed(expected));
    EXPECT_EQ(delegate->finishes, 1);
}

TEST_F(PlayersTest, AMissingFileGivesAPlayerThatPlaysNothing) {
    for (const char* name : {"missing.m4a", "empty.m4a"}) {
        if (std::string(name) == "empty.m4a") write(dir / name, "");
        auto player = SVAudioPlayer::audioPlayerForPath((dir / name).string());
        // A file that cannot be played still gets a player object, so callers learn of the failure
        // from its paused state and zero duration, not from a null.
        ASSERT_NE(player, nullptr);
        player->play();
        EXPECT_EQ(player->currentPositionSync(true), 0.0);
        EXPECT_TRUE(player->isPaused()) << name;
        EXPECT_EQ(player->duration(), 0.0) << name;
    }
}

TEST_F(PlayersTest, AnOggFileCutShortPlaysWhatItHoldsAndAnAbsurdHeaderIsNoOpus) {
    // Pages of at most 100 ms, so that half the file holds whole pages of audio.
    const fs::path whole = opusTone(1.0, "whole.opus", {"--max-delay", "100"});
    const std::string bytes = readAll(whole);
    const fs::path cut = dir / "cut.opus";
    write(cut, bytes.substr(0, bytes.size() / 2));
    auto player = SVAudioPlayer::audioPlayerForPath(cut.string());
    ASSERT_NE(player, nullptr);
    auto delegate = std::make_shared<CountingDelegate>();
    player->setDelegate(delegate);
    player->play();
    ASSERT_TRUE(pumpUntil([&] { return delegate->finishes > 0; }));
    const size_t heard = trimmed(tape->copy()).size();
    EXPECT_GT(heard, 0u);
    // Less than the full second, so the end was told where the data stops.
    EXPECT_LT(heard, 48000u);

    // No channels in the identification header: not an Opus stream at all.
    std::string absurd = bytes;
    const size_t head = absurd.find("OpusHead");
    ASSERT_NE(head, std::string::npos);
    // The channel count, behind the 8 letters and the version byte.
    absurd[head + 9] = 0;
    // The first page's checksum made right again, so only the header is wrong.
    auto* page = reinterpret_cast<unsigned char*>(absurd.data());
    // An Ogg page header is 27 bytes and then one length byte for each segment, with the number of
    // segments in byte 26. The body is the sum of those lengths: a single 19-byte header packet
    // gives a 28-byte page header and a 19-byte body.
    const long headerLength = 27 + page[26];
    long bodyLength = 0;
    for (int i = 0; i < page[26]; ++i) bodyLength += page[27 + i];
    ogg_page og{page, headerLength, page + headerLength, bodyLength};
    // Writes into the string itself, since the page only points into it. With the old checksum the
    // page would be dropped as damaged and the channel check never reached.
    ogg_page_checksum_set(&og);
    const fs::path bad = dir / "absurd.opus";
    write(bad, absurd);
    EXPECT_FALSE(SVOpusAudioPlayerAU::canPlayFile(bad.string()));
    EXPECT_EQ(SVOpusAudioPlayerAU::durationFile(bad.string()), 0.0);
    // Whatever is not recognised as Opus falls to the native player, even if it is no WAV either.
    EXPECT_NE(std::dynamic_pointer_cast<SVNativeAudioPlayer>(SVAudioPlayer::audioPlayerForPath(bad.string())), nullptr);
}

}  // namespace
