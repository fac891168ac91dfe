#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "MediaTestHelpers.h"
#include "sipengine/media/ConferenceBridge.h"
#include "sipengine/media/FileSoundDevice.h"
#include "sipengine/media/MediaEndpoint.h"
#include "sipengine/media/PortAudioDevice.h"
#include "sipengine/media/SoundDevicePort.h"
#include "sipengine/media/TonePort.h"
#include "sipengine/media/WavPlayerPort.h"
#include "sipengine/media/WavRecorderPort.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro::media;

namespace {

// A port that sends a constant value and remembers what it heard.
class ProbePort : public MediaPort {
public:
    ProbePort(std::string name, int16_t value) : name_(std::move(name)), value_(value) {}
    std::string name() const override { return name_; }
    // A port with the value 0 reports that it has nothing to send, which makes it a pure listener.
    bool getFrame(PcmBuffer& frame) override
    {
        std::fill(frame.begin(), frame.end(), value_);
        return value_ != 0;
    }
    // One sample is enough, since the ports in these tests send frames of equal samples. The value
    // stays -1 until a first frame arrives, so "heard nothing" differs from "heard silence".
    void putFrame(const PcmBuffer& frame) override { heard = frame.empty() ? 0 : frame[0]; }
    int16_t heard = -1;

private:
    std::string name_;
    int16_t value_;
};

}  // namespace

TEST(ConferenceBridge, MixesWhatEachSlotListensToButNeverItself)
{
    ConferenceBridge bridge(16000);
    auto a = std::make_shared<ProbePort>("a", 100), b = std::make_shared<ProbePort>("b", 1000),
         c = std::make_shared<ProbePort>("c", 10000);
    const int sa = bridge.addPort(a), sb = bridge.addPort(b), sc = bridge.addPort(c);
    for (int from : {sa, sb, sc})
        for (int to : {sa, sb, sc}) bridge.connect(from, to);
    bridge.tick();
    // Every slot is connected to every slot, itself included, yet its own value is missing from
    // each sum: a hears 1000 + 10000, b hears 100 + 10000 and c hears 100 + 1000.
    EXPECT_EQ(a->heard, 11000);
    EXPECT_EQ(b->heard, 10100);
    EXPECT_EQ(c->heard, 1100);

    bridge.disconnect(sc, sa);
    bridge.setRxLevel(sb, 2.0f);  // b comes into the bridge twice as loud
    bridge.setTxLevel(sc, 0.5f);  // c hears everything at half
    bridge.tick();
    // With c disconnected from it, a hears only b, doubled on the way in: 1000 * 2 = 2000. For c
    // the sum of 100 and 2000 is halved on the way out, giving 1050.
    EXPECT_EQ(a->heard, 2000);
    EXPECT_EQ(c->heard, (100 + 2000) / 2);
    SignalLevels levels;
    ASSERT_EQ(bridge.signalLevels(sb, levels), kSuccess);
    // The levels are taken after the gain: b's 1000 counts as 2000 received, and what is sent to
    // it is 100 + 10000.
    EXPECT_EQ(levels.rx, 2000u);
    EXPECT_EQ(levels.tx, 10100u);

    // Mixing saturates instead of wrapping around.
    bridge.setRxLevel(sc, 4.0f);
    bridge.tick();
    // c now comes in as 10000 * 4 = 40000, and with a's 100 the sum of 40100 is over the 16-bit
    // limit, so it is held at 32767.
    EXPECT_EQ(b->heard, 32767);

    EXPECT_EQ(bridge.removePort(sc), kSuccess);
    EXPECT_FALSE(bridge.isConnected(sc, sb));
    // After the removal the slot number is as invalid as one that never existed. The other
    // connections stay, so b goes on hearing a's 100.
    EXPECT_EQ(bridge.connect(sc, sb), kInvalidArgument);
    EXPECT_EQ(bridge.setTxLevel(99, 1.0f), kInvalidArgument);
    bridge.tick();
    EXPECT_EQ(b->heard, 100);
    EXPECT_EQ(bridge.portCount(), 2);
}

TEST(WavPorts, PlayerIntoRecorderKeepsTheTone)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(mediatest::soxGenerateTone(dir / "tone.wav", 8000, 1000, 1.0, -6));
    std::string error;
    auto player = WavPlayerPort::open(dir / "tone.wav", 16000, false, error);
    ASSERT_TRUE(player) << error;
    auto recorder = WavRecorderPort::create(dir / "out.wav", 16000, error);
    ASSERT_TRUE(recorder) << error;
    ConferenceBridge bridge(16000);
    const int from = bridge.addPort(player), to = bridge.addPort(recorder);
    bridge.connect(from, to);
    for (int i = 0; i < 60; ++i) bridge.tick();  // 1.2 s: the file ends, silence follows
    EXPECT_TRUE(player->finished());
    // The recorder is closed before sox reads the file, so that the recording is complete on disk.
    recorder->close();
    // Measures from 0.1 s for 0.8 s, clear of both ends of the one-second tone. The last check
    // looks at 1.05 to 1.15 s, where the recording must hold silence.
    const auto stat = mediatest::soxStat(dir / "out.wav", 0.1, 0.8);
    ASSERT_TRUE(stat.ok) << stat.output;
    EXPECT_NEAR(stat.roughFrequency, 1000, 20);
    EXPECT_GT(stat.rmsDbfs, -12);
    EXPECT_LT(mediatest::soxStat(dir / "out.wav", 1.05, 0.1).maxAmplitude, 0.01);
}

TEST(WavPorts, BrokenFilesGiveClearErrors)
{
    testsupport::TempDir dir;
    std::string error;
    EXPECT_FALSE(WavPlayerPort::open(dir / "missing.wav", 16000, false, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    std::ofstream(dir / "junk.wav") << "RIFF\x10\0\0\0WAVEjunk";
    EXPECT_FALSE(WavPlayerPort::open(dir / "junk.wav", 16000, false, error));
    EXPECT_NE(error.find("WAV"), std::string::npos);
    ASSERT_EQ(0, testsupport::runCommand("sox -n -r 8000 -c 1 -b 8 '" + (dir / "u8.wav").string() + "' synth 0.1 sine 440").status);
    EXPECT_FALSE(WavPlayerPort::open(dir / "u8.wav", 16000, false, error));
    EXPECT_NE(error.find("16-bit"), std::string::npos);
    // A recording cut short (header sizes never updated) still plays.
    ASSERT_TRUE(mediatest::soxGenerateTone(dir / "cut.wav", 8000, 500, 0.5));
    {
        std::fstream f(dir / "cut.wav", std::ios::in | std::ios::out | std::ios::binary);
        // In a plain WAV header of 44 bytes the length of the sample data stands at offset 40. The
        // bytes written are 0x7fffffff in little-endian order, far more than the file holds, so
        // the player has to stop at the real end of the file.
        f.seekp(40);
        const char huge[4] = {'\xff', '\xff', '\xff', '\x7f'};
        f.write(huge, 4);
    }
    auto player = WavPlayerPort::open(dir / "cut.wav", 16000, false, error);
    ASSERT_TRUE(player) << error;
    PcmBuffer frame(320);
    int frames = 0;
    while (player->getFrame(frame) && frames < 1000) ++frames;
    // Half a second at 20 ms a frame (320 samples at 16 kHz) gives 25 frames. The bound of 1000 in
    // the loop keeps a player that never ends from hanging the test.
    EXPECT_EQ(frames, 25);
}

TEST(TonePort, DtmfDigitsAndCadence)
{
    unsigned low = 0, high = 0;
    ASSERT_TRUE(TonePort::dtmfFrequencies('5', low, high));
    EXPECT_EQ(low, 770u);
    EXPECT_EQ(high, 1336u);
    EXPECT_FALSE(TonePort::dtmfFrequencies('x', low, high));

    TonePort tone(16000);
    // One bad digit refuses the whole string; the valid "1" before it is not played either, so the
    // port stays idle.
    EXPECT_FALSE(tone.playDigits("1x"));
    EXPECT_FALSE(tone.busy());
    ASSERT_TRUE(tone.playDigits("1"));
    PcmBuffer frame;
    int loud = 0, quiet = 0;
    // Sorts 20 ms frames by energy. The digit takes 100 / 20 = 5 loud frames and the pause 50 / 20
    // = 2.5, rounded up to 3. After these eight getFrame returns false and ends the loop before
    // its limit of ten.
    for (int i = 0; i < 10 && tone.getFrame(frame); ++i) (frameEnergy(frame) > 500 ? loud : quiet)++;
    EXPECT_EQ(loud, 5);   // 100 ms on
    EXPECT_EQ(quiet, 3);  // 50 ms off (the last frame half-filled)
    EXPECT_FALSE(tone.busy());

    tone.play({1000, 0, 0, 0, 8000}, true);
    ASSERT_TRUE(tone.getFrame(frame));
    // Counting zero crossings in one 20 ms frame is coarse: one crossing more or less shifts the
    // result by 25 Hz, hence the wide tolerance.
    EXPECT_NEAR(mediatest::zeroCrossingFrequency(frame, 16000), 1000, 60);
}

TEST(SoundDevicePort, FileDeviceFeedsTheMicrophoneAndRecordsTheSpeaker)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(mediatest::soxGenerateTone(dir / "mic.wav", 16000, 800, 0.5));
    SoundDevicePort port(std::make_unique<FileSoundDevice>(dir / "mic.wav", dir / "speaker.wav"), 16000);
    std::string error;
    ASSERT_TRUE(port.start(error)) << error;
    size_t captured = 0, played = 0;
    port.setHooks([&](const int16_t*, size_t bytes, uint64_t) { captured += bytes; },
                  [&](const int16_t*, size_t bytes, uint64_t) { played += bytes; });
    PcmBuffer frame(320);
    for (int i = 0; i < 20; ++i) {
        // At this point the frame still holds what the previous round read, so the check covers
        // the unprocessed microphone tone. Processing is then switched on midway, and the later
        // rounds must still deliver full frames.
        if (i == 10) {
            EXPECT_GT(frameEnergy(frame), 2000u);
            port.enableProcessing(true, true);
        }
        ASSERT_TRUE(port.getFrame(frame));
        ASSERT_EQ(frame.size(), 320u);
        // The offset of i * 320 samples continues the sine where the last frame ended; a restart
        // in each frame would add jumps that disturb the measured frequency.
        port.putFrame(mediatest::sine(16000, 300, 320, 5000, i * 320));
    }
    port.stop();
    // The hooks count bytes, not samples: 320 samples of two bytes make 640 per frame, over 20
    // frames in each direction.
    EXPECT_EQ(captured, 20u * 640);
    EXPECT_EQ(played, 20u * 640);
    const auto stat = mediatest::soxStat(dir / "speaker.wav");
    ASSERT_TRUE(stat.ok) << stat.output;
    EXPECT_NEAR(stat.roughFrequency, 300, 20);
}

TEST(SoundDevicePort, EndpointRunsWithoutASoundCard)
{
    // Whatever PortAudio finds here (often no card at all on build machines),
    // listing devices must not fail and the endpoint must still run.
    for (const auto& device : PortAudioDevice::devices()) EXPECT_GE(device.index, 0);
    MediaEndpoint endpoint;
    MediaEndpointConfig config;
    // The device numbers are far beyond what a machine has, so the device cannot be opened.
    // Starting must succeed all the same, and the ticks below show that the clock runs without it.
    config.soundDevice = std::make_unique<PortAudioDevice>(9999, 9999);
    std::string error;
    ASSERT_TRUE(endpoint.start(std::move(config), error)) << error;
    const int tone = endpoint.bridge().addPort(std::make_shared<ProbePort>("tone", 100));
    endpoint.bridge().connect(tone, MediaEndpoint::kSoundSlot);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return endpoint.clockTicks() >= 3; }, 2.0));
    endpoint.stop();
}

namespace {

// A port that must be driven alone, as a call's stream is.
class DrivenPort : public ProbePort {
public:
    // Sends silence, so only needsClock can be what keeps the clock awake in the test below.
    DrivenPort() : ProbePort("call", 0) {}
    bool needsClock() const override { return true; }
};

}  // namespace

// The clock sleeps while only the sound device is in the bridge, runs while
// something is connected or a call's port is in it, and sleeps again after.
TEST(MediaEndpoint, TheClockRunsOnlyWhileTheBridgeNeedsIt)
{
    MediaEndpoint endpoint;
    MediaEndpointConfig config;  // the null device
    std::string error;
    ASSERT_TRUE(endpoint.start(std::move(config), error)) << error;
    ConferenceBridge& bridge = endpoint.bridge();
    EXPECT_TRUE(endpoint.running());
    EXPECT_FALSE(bridge.needsClock());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return endpoint.clockAsleep(); }, 5.0));
    // Watched over a window: a clock ticking at 20 ms makes some 10 ticks in it.
    auto ticksOver = [&](int ms) {
        const uint64_t before = endpoint.clockTicks();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return endpoint.clockTicks() - before;
    };
    EXPECT_EQ(ticksOver(200), 0u);

    const int tone = bridge.addPort(std::make_shared<ProbePort>("tone", 100));
    EXPECT_FALSE(bridge.needsClock()) << "a port connected to nothing needs no tick";
    bridge.connect(tone, MediaEndpoint::kSoundSlot);
    EXPECT_TRUE(bridge.needsClock());
    uint64_t from = endpoint.clockTicks();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return endpoint.clockTicks() >= from + 3; }, 5.0));
    bridge.disconnect(tone, MediaEndpoint::kSoundSlot);
    EXPECT_FALSE(bridge.needsClock());
    // A tick may be in progress when the connection goes, so the test waits for the clock to fall
    // asleep before it counts; otherwise that tick could spoil the expected zero.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return endpoint.clockAsleep(); }, 5.0)) << "a tick under way ends";
    EXPECT_EQ(ticksOver(200), 0u);

    const int call = bridge.addPort(std::make_shared<DrivenPort>());
    EXPECT_TRUE(bridge.needsClock());
    from = endpoint.clockTicks();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return endpoint.clockTicks() >= from + 3; }, 5.0));
    // Removing a connected port drops its connections with it.
    bridge.connect(tone, call);
    // Both reasons for the clock go at once: the driven port itself and the tone's connection to
    // it. A connection left behind would still ask for ticks.
    bridge.removePort(call);
    EXPECT_FALSE(bridge.needsClock());
    bridge.connect(tone, MediaEndpoint::kSoundSlot);
    bridge.removePort(tone);
    EXPECT_FALSE(bridge.needsClock());
    endpoint.stop();
    EXPECT_FALSE(endpoint.running());
}

namespace {

// A sound device that counts its openings and closings and keeps the first
// frame it was given to play after each opening.
class WatchedDevice : public SoundDevice {
public:
    explicit WatchedDevice(bool opens) : opens_(opens) {}
    std::string name() const override { return "watched"; }
    bool start(unsigned, std::string& error) override
    {
        // Counted before the outcome is known, so failed attempts show up too; the last test
        // relies on this.
        ++starts;
        if (!opens_) {
            error = "the device is busy";
            return false;
        }
        open = true;
        // Reset at each opening, so that a value seen later belongs to this opening and not to the
        // one before.
        firstPlayed = -1;
        return true;
    }
    void stop() override
    {
        open = false;
        ++stops;
    }
    bool readCapture(PcmBuffer& frame) override
    {
        std::fill(frame.begin(), frame.end(), int16_t(0));
        return true;
    }
    void writePlayback(const PcmBuffer& frame) override
    {
        if (firstPlayed == -1 && !frame.empty()) firstPlayed = frame[0];
    }
    // Atomic because the test polls these while the running endpoint drives the device.
    std::atomic<int> starts{0}, stops{0}, firstPlayed{-1};
    std::atomic<bool> open{false};

private:
    bool opens_;
};

struct WatchedEndpoint {
    explicit WatchedEndpoint(bool opens)
    {
        auto owned = std::make_unique<WatchedDevice>(opens);
        // The endpoint takes over the device, so the plain pointer is taken before the move and is
        // valid only as long as the endpoint keeps the device.
        device = owned.get();
        MediaEndpointConfig config;
        config.soundDevice = std::move(owned);
        // A short linger keeps the wait for closing brief, yet is long enough for the test to
        // disconnect and reconnect within it.
        config.soundLinger = std::chrono::milliseconds(100);
        std::string error;
        started = endpoint.start(std::move(config), error);
    }
    MediaEndpoint endpoint;
    WatchedDevice* device = nullptr;
    bool started = false;
};

}  // namespace

// The sound device is opened when something is connected to it, hears the
// tone from its first frame, and is closed a while after the last need ended;
// a need that comes back before that keeps it open.
TEST(MediaEndpoint, TheSoundDeviceIsOpenOnlyWhileNeeded)
{
    WatchedEndpoint watched(true);
    ASSERT_TRUE(watched.started);
    WatchedDevice& device = *watched.device;
    ConferenceBridge& bridge = watched.endpoint.bridge();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return watched.endpoint.clockAsleep(); }, 5.0));
    EXPECT_EQ(device.starts, 0) << "nothing needs it yet";

    const int tone = bridge.addPort(std::make_shared<ProbePort>("tone", 100));
    bridge.connect(tone, MediaEndpoint::kSoundSlot);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return device.firstPlayed != -1; }, 5.0));
    EXPECT_EQ(device.firstPlayed, 100) << "the tone's first frame is played, not silence";
    EXPECT_TRUE(device.open);

    // Off and on again within the linger: the same opening goes on.
    bridge.disconnect(tone, MediaEndpoint::kSoundSlot);
    bridge.connect(tone, MediaEndpoint::kSoundSlot);
    bridge.disconnect(tone, MediaEndpoint::kSoundSlot);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !device.open; }, 5.0));
    // One start and one stop for two spells of need: the reconnection came before the 100 ms were
    // over, so the device was neither closed nor opened in between.
    EXPECT_EQ(device.starts, 1);
    EXPECT_EQ(device.stops, 1);

    // The next need opens it again.
    bridge.connect(tone, MediaEndpoint::kSoundSlot);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return device.open && device.firstPlayed == 100; }, 5.0));
    EXPECT_EQ(device.starts, 2);
    watched.endpoint.stop();
    // Stopping the endpoint closes the device at once, although the tone is still connected to it.
    EXPECT_FALSE(device.open);
}

// A device that does not open costs one attempt per spell of need, not one a
// frame; the bridge goes on without it and the next spell tries again.
TEST(MediaEndpoint, ASoundDeviceThatFailsToOpenIsTriedOncePerNeed)
{
    WatchedEndpoint watched(false);
    ASSERT_TRUE(watched.started);
    WatchedDevice& device = *watched.device;
    ConferenceBridge& bridge = watched.endpoint.bridge();
    const int tone = bridge.addPort(std::make_shared<ProbePort>("tone", 100));
    // The listener gives the bridge a second reason to tick, and its heard value shows that mixing
    // goes on while the sound device is unavailable.
    auto listener = std::make_shared<ProbePort>("recorder", 0);
    const int recorder = bridge.addPort(listener);
    bridge.connect(tone, MediaEndpoint::kSoundSlot);
    bridge.connect(tone, recorder);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return listener->heard == 100; }, 5.0)) << "the bridge ticks without sound";
    const uint64_t from = watched.endpoint.clockTicks();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return watched.endpoint.clockTicks() >= from + 5; }, 5.0));
    // At least five more ticks have passed with the need still there, and the count is still one,
    // so the failed opening was not repeated at each tick.
    EXPECT_EQ(device.starts, 1);

    bridge.disconnect(tone, MediaEndpoint::kSoundSlot);
    bridge.disconnect(tone, recorder);
    // A sleeping clock shows that the spell of need is over. Both connections had to go for that,
    // and reconnecting sooner might still count as the same spell.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return watched.endpoint.clockAsleep(); }, 5.0));
    bridge.connect(tone, MediaEndpoint::kSoundSlot);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return device.starts == 2; }, 5.0)) << "the next need tries again";
    watched.endpoint.stop();
}
