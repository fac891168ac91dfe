// The sound device as a signed-in user at rest and at the dial pad meets
// it, with a null PulseAudio sink as ALSA's default: nothing holds a stream
// on the sink while nothing sounds (the client once held two from sign-in);
// a key of the dial pad is heard on the sink, and its stream closes again a
// few seconds after the tone.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "testsupport/NullAudioSink.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The dial pad's key 5, from the pad window's top left.
constexpr std::pair<int, int> kPadKeyFive{161, 174};

TEST_F(JourneyTest, TheSoundDeviceIsHeldOnlyWhileAKeyToneSounds) {
    if (!testsupport::NullAudioSink::available()) GTEST_SKIP() << "pulseaudio or its ALSA plugin is not installed";
    testsupport::NullAudioSink sink;
    ASSERT_TRUE(sink.start()) << sink.error();
    testsupport::TempDir heard;
    std::string error;
    ASSERT_TRUE(sink.recordMonitor(heard / "monitor.raw", error)) << error;
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display(), {}, sink.environment());
    ASSERT_NO_FATAL_FAILURE(signIn(alice, kAlice));
    EXPECT_EQ(sink.playingStreams(), 0) << "a signed-in client at rest holds no stream";

    const auto pad = openDialpad();
    ASSERT_TRUE(pad) << alice.log();
    EXPECT_EQ(sink.playingStreams(), 0) << "an open dial pad holds no stream";
    clickAt((*pad)[0] + kPadKeyFive.first, (*pad)[1] + kPadKeyFive.second);
    const auto loud = [&] { return testsupport::NullAudioSink::loudSamples(heard / "monitor.raw"); };
    EXPECT_TRUE(waitFor([&] { return loud() > 1600; }, 15))
        << "the key's tone on the sink: " << loud() << " loud samples\n" << alice.log();
    EXPECT_TRUE(waitFor([&] { return sink.playingStreams() == 0; }, 20)) << "the stream stays after the tone";
}

}  // namespace
}  // namespace apptest
