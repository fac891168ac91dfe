// The tone player on a file sound device and the device lists, with the user
// agent down (the SIP suite before this one tears it down at its end).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "sipengine/media/FileSoundDevice.h"
#include "sipengine/media/WavFile.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/NullAudioSink.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;

namespace {

struct OpenedWith {
    int capture = 0, playback = 0;
};

// A catalogue of two listed devices that opens a file device writing `speaker`.
SoundDeviceCatalog fileCatalog(const std::filesystem::path& speaker, OpenedWith* opened)
{
    SoundDeviceCatalog catalog;
    catalog.list = [] {
        return std::vector<media::SoundDeviceInfo>{{0, "Desk microphone", 1, 0}, {1, "Headset", 1, 2}};
    };
    catalog.open = [speaker, opened](int capture, int playback) -> std::unique_ptr<media::SoundDevice> {
        if (opened) *opened = {capture, playback};
        return std::make_unique<media::FileSoundDevice>("", speaker);
    };
    return catalog;
}

// Seconds from the first to the last loud sample of a recording.
double loudSpan(const std::filesystem::path& file)
{
    media::WavReader reader;
    std::string error;
    if (!reader.open(file, error)) return -1;
    std::vector<int16_t> samples(reader.format().sampleRate * 5);
    samples.resize(reader.read(samples.data(), samples.size()));
    long first = -1, last = -1;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 1000) {
            if (first < 0) first = long(i);
            last = long(i);
        }
    }
    return first < 0 ? 0 : double(last - first) / reader.format().sampleRate;
}

class SoundDevicesTest : public ::testing::Test {
protected:
    void TearDown() override { engine_set_sound_device_catalog({}); }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(SoundDevicesTest, KeyToneSoundsForAboutOneHundredFiftyMilliseconds)
{
    ASSERT_EQ(is_uac_setup(), 0);  // the tone player needs no user agent
    ASSERT_EQ(testsupport::runCommand("sox -n -r 16000 -c 1 -b 16 '" + (dir / "1.wav").string() +
                                      "' synth 1 sine 1000 gain -6 2>&1")
                  .status,
              0);
    engine_set_sound_device_catalog(fileCatalog(dir / "speaker.wav", nullptr));
    const char* names[] = {"1.wav", "missing.wav"};
    ASSERT_EQ(inittoneplayer(2, dir.path().c_str(), names), 0);
    EXPECT_EQ(playtone("9.wav"), 0);        // not a tone: nothing plays
    EXPECT_EQ(playtone("missing.wav"), 1);  // its file did not load
    EXPECT_EQ(playtone("1.wav"), 0);
    EXPECT_EQ(destroytoneplayer(), 0);
    EXPECT_EQ(destroytoneplayer(), 1);  // nothing left to destroy
    const double span = loudSpan(dir / "speaker.wav");
    EXPECT_GT(span, 0.10);
    EXPECT_LT(span, 0.25);
}

// The real device path (PortAudio over ALSA's default, a null PulseAudio
// sink): the tone player holds no stream while it waits for a key, a key
// tone opens one and is heard on the sink, and the stream closes again a few
// seconds after. The player once held its device open from its start.
TEST_F(SoundDevicesTest, AKeyToneOpensTheSoundDeviceOnlyWhileItPlays)
{
    if (!testsupport::NullAudioSink::available()) GTEST_SKIP() << "pulseaudio or its ALSA plugin is not installed";
    testsupport::NullAudioSink sink;
    ASSERT_TRUE(sink.start()) << sink.error();
    // Before PortAudio reads ALSA's configuration: its pulse plugin becomes the default device.
    for (const std::string& entry : sink.environment()) putenv(strdup(entry.c_str()));
    engine_set_sound_device_catalog({});
    std::string error;
    ASSERT_TRUE(sink.recordMonitor(dir / "heard.raw", error)) << error;
    ASSERT_EQ(testsupport::runCommand("sox -n -r 16000 -c 1 -b 16 '" + (dir / "1.wav").string() +
                                      "' synth 1 sine 1000 gain -6 2>&1")
                  .status,
              0);
    const char* names[] = {"1.wav"};
    ASSERT_EQ(inittoneplayer(1, dir.path().c_str(), names), 0);
    EXPECT_EQ(sink.playingStreams(), 0) << "a player waiting for a key holds no stream";

    EXPECT_EQ(playtone("1.wav"), 0);
    const auto loud = [&] { return testsupport::NullAudioSink::loudSamples(dir / "heard.raw"); };
    EXPECT_TRUE(testsupport::waitFor([&] { return loud() > 1600; }, 10))
        << "the tone on the sink: " << loud() << " loud samples";
    EXPECT_TRUE(testsupport::waitFor([&] { return sink.playingStreams() == 0; }, 15)) << "the stream closes after the tone";

    // The next key opens it again.
    const size_t before = loud();
    EXPECT_EQ(playtone("1.wav"), 0);
    EXPECT_TRUE(testsupport::waitFor([&] { return loud() > before + 1600; }, 10));
    EXPECT_EQ(destroytoneplayer(), 0);
    EXPECT_EQ(sink.playingStreams(), 0);
    unsetenv("PULSE_SERVER");
}

TEST_F(SoundDevicesTest, ToneFolderWithoutTheFirstToneOpensNoSoundPort)
{
    engine_set_sound_device_catalog(fileCatalog(dir / "speaker.wav", nullptr));
    const char* names[] = {"absent.wav"};
    EXPECT_EQ(inittoneplayer(1, dir.path().c_str(), names), 0);
    EXPECT_EQ(reinittoneplayer(), 1);
    EXPECT_EQ(destroytoneplayer(), 1);
    EXPECT_EQ(inittoneplayer(0, dir.path().c_str(), names), 1);
}

TEST_F(SoundDevicesTest, ListsNeedTheAgentButDeviceInfoDoesNot)
{
    OpenedWith opened;
    engine_set_sound_device_catalog(fileCatalog(dir / "speaker.wav", &opened));
    EXPECT_EQ(getMicCount(), 0);
    EXPECT_STREQ(getMicName(0), "");
    EXPECT_EQ(getCameraCount(), 0);
    EXPECT_EQ(getAudioDeviceCount(), 2);

    int in = -1, out = -1;
    char name[64] = "x";
    getAudioDeviceInfo(1, &in, nullptr, name);  // no output place: the rest is still filled
    EXPECT_EQ(in, 1);
    EXPECT_STREQ(name, "Headset");
    getAudioDeviceInfo(7, &in, &out, name);
    EXPECT_EQ(in, 0);
    EXPECT_EQ(out, 0);
    EXPECT_STREQ(name, "");

    EXPECT_EQ(setAudioDevIndex(0, 1), 0);
    engine_open_sound_device();
    EXPECT_EQ(opened.capture, 0);
    EXPECT_EQ(opened.playback, 1);
    EXPECT_EQ(setAudioDevIndex(-1, -2), 0);  // the default devices again
    engine_open_sound_device();
    EXPECT_EQ(opened.capture, -1);
    EXPECT_EQ(opened.playback, -2);
}

TEST_F(SoundDevicesTest, BuiltInDevicesAreChosenByName)
{
    OpenedWith opened;
    SoundDeviceCatalog catalog = fileCatalog(dir / "speaker.wav", &opened);
    catalog.list = [] {
        return std::vector<media::SoundDeviceInfo>{{0, "Built-in Microphone", 1, 0}, {1, "USB headset", 1, 2},
                                                   {2, "\xe5\x86\x85\xe5\xbb\xba\xe9\xba\xa6\xe5\x85\x8b\xe9\xa3\x8e", 1, 0},
                                                   {3, "Built-in Output", 0, 2}};
    };
    engine_set_sound_device_catalog(catalog);
    setAudioDevIndex(1, 1);
    set_default_snd_device();
    engine_open_sound_device();
    EXPECT_EQ(opened.capture, 2);  // the last match wins
    EXPECT_EQ(opened.playback, 3);

    // None named: the earlier choice stays.
    engine_set_sound_device_catalog(fileCatalog(dir / "speaker.wav", &opened));
    setAudioDevIndex(1, 0);
    set_default_snd_device();
    engine_open_sound_device();
    EXPECT_EQ(opened.capture, 1);
    EXPECT_EQ(opened.playback, 0);
    setAudioDevIndex(-1, -2);
}
