// Two instances of our SIP stack calling each other, their media carried by
// the media core through the stack's media handler.
#ifdef LUMORO_HAVE_SIPSTACK

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "LoopbackCall.h"
#include "MediaTestHelpers.h"
#include "sipengine/media/StackMediaHandler.h"
#include "sipengine/stack/Endpoint.h"
#include "sipengine/stack/MediaSwitches.h"
#include "sipengine/video/CameraCatalog.h"
#include "platform/core/UserDefaults.h"
#include "testsupport/Coturn.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using namespace lumoro::media;
using namespace std::chrono_literals;

namespace {

// The condition is tested before the deadline, so it gets at least one try even with a zero time
// limit.
template <class Condition>
bool waitUntil(Condition condition, double seconds = 5.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// One user agent: the SIP stack plus its media core, answering every call.
struct Phone {
    // Declared before sip, so it is destroyed after it: the handler that the stack owns works on
    // this endpoint.
    MediaEndpoint media;
    // Borrowed from sip, which takes ownership in start(); not to be used once the stack has been
    // stopped.
    StackMediaHandler* handler = nullptr;
    stack::Endpoint sip;
    // Guards incoming, which the stack's callback fills while the test thread polls it.
    std::mutex mutex;
    std::vector<int> incoming;

    bool start(const std::string& user, StackMediaConfig config, std::string& error)
    {
        if (!media.start({}, error)) return false;
        // Leaving PCMA as the only codec makes the negotiation predictable; checkAudio() relies on
        // it.
        mediatest::onlyCodec(media.codecs(), "PCMA");
        auto owned = std::make_unique<StackMediaHandler>(media, std::move(config));
        // Has to be read before the pointer is moved into the stack below, which leaves owned
        // empty.
        handler = owned.get();
        stack::EndpointCallbacks callbacks;
        callbacks.onIncomingCall = [this](const stack::IncomingCall& call) {
            {
                std::lock_guard lock(mutex);
                incoming.push_back(call.callId);
            }
            sip.callAnswer(call.callId, 200);
        };
        callbacks.onCallState = [](int, const stack::CallEvent&) {};
        // The comma operator stores the message first and then returns false.
        if (sip.start({}, callbacks, std::move(owned)) != 0) return error = "stack did not start", false;
        stack::AccountConfig account;
        account.idUri = "sip:" + user + "@127.0.0.1";
        // No registrar is running: the phones reach each other directly through the address and
        // port given by uri().
        account.registerOnAdd = false;
        if (sip.accAdd(account, nullptr) != 0) return error = "account not added", false;
        return true;
    }
    // Gives the oldest call received, or -1 before there is one, so a Phone is meant to receive a
    // single call per test.
    int firstIncoming()
    {
        std::lock_guard lock(mutex);
        return incoming.empty() ? -1 : incoming.front();
    }
    std::string uri(const std::string& user) const
    {
        return "sip:" + user + "@127.0.0.1:" + std::to_string(sip.localPort(stack::Transport::Udp));
    }
    ~Phone()
    {
        // The reverse of the order in start(): the stack and its handler must let go of the media
        // core before that is stopped.
        sip.stop();
        media.stop();
    }
};


// The switches are references to values shared by the whole process. Saving them here and
// restoring them in the destructor keeps one test from changing the next, even when an ASSERT
// leaves the test early.
struct SwitchesGuard {
    int audio = stack::MediaSwitches::audioP2p();
    int video = stack::MediaSwitches::videoIce();
    ~SwitchesGuard()
    {
        stack::MediaSwitches::audioP2p() = audio;
        stack::MediaSwitches::videoIce() = video;
    }
};

// Both ids name the same call, but each is valid only with the sip and handler of its own phone.
struct ConnectedCall {
    int callerId = -1;
    int calleeId = -1;
};

// Returns true only when both sides have an audio stream, since an answered call may not have its
// media yet. Each of the two waits has its own 5 s limit. Video streams are not waited for.
bool connect(Phone& alice, Phone& bob, int videoCount, ConnectedCall& call)
{
    if (alice.sip.callMake(0, bob.uri("bob"), {}, &call.callerId, videoCount) != 0) return false;
    if (!waitUntil([&] { return bob.firstIncoming() >= 0; })) return false;
    call.calleeId = bob.firstIncoming();
    return waitUntil([&] {
        return alice.handler->audioStream(call.callerId) && bob.handler->audioStream(call.calleeId);
    });
}

// A's WAV into the call, B's call into a recorder: tone, then silence after
// A's player is disconnected from the call.
void checkAudio(Phone& alice, Phone& bob, const ConnectedCall& call, const testsupport::TempDir& dir, bool expectSilence)
{
    // An ASSERT in this function leaves only the function; the calling test goes on with its next
    // line.
    ASSERT_TRUE(mediatest::soxGenerateTone(dir / "tone.wav", 8000, 1000, 2.0, -10));
    std::string error;
    auto player = WavPlayerPort::open(dir / "tone.wav", 16000, true, error);
    auto recorder = WavRecorderPort::create(dir / "b.wav", 16000, error);
    ASSERT_TRUE(player && recorder) << error;
    const int playerSlot = alice.media.bridge().addPort(player);
    const int recorderSlot = bob.media.bridge().addPort(recorder);
    // The source slot comes first and the destination second: the player feeds Alice's call, and
    // below Bob's call feeds the recorder.
    ASSERT_EQ(alice.media.bridge().connect(playerSlot, alice.handler->audioSlot(call.callerId)), 0);
    ASSERT_EQ(bob.media.bridge().connect(bob.handler->audioSlot(call.calleeId), recorderSlot), 0);
    EXPECT_EQ(alice.handler->audioStream(call.callerId)->config().codec.encodingName, "PCMA");

    ASSERT_TRUE(mediatest::waitForRecorded(*recorder, 1.5));
    // Measured in recorded samples and not by the clock, so it is a position inside b.wav even
    // when the machine runs late.
    const double toneEnd = static_cast<double>(recorder->samplesWritten()) / 16000;
    alice.media.bridge().disconnect(playerSlot, alice.handler->audioSlot(call.callerId));
    ASSERT_TRUE(mediatest::waitForRecorded(*recorder, toneEnd + 1.0));
    const double end = static_cast<double>(recorder->samplesWritten()) / 16000;
    // Closed before sox opens the file, so that what it reads is complete.
    recorder->close();

    // With the tone ending at 1.5 s this measures from 0.7 to 1.3 s, clear of both the start of
    // the call and the disconnect.
    const auto tone = mediatest::soxStat(dir / "b.wav", toneEnd - 0.8, 0.6);
    ASSERT_TRUE(tone.ok) << tone.output;
    EXPECT_NEAR(tone.roughFrequency, 1000, 20) << tone.output;
    EXPECT_GT(tone.rmsDbfs, -30) << tone.output;
    if (expectSilence) {
        // Half a second is left for audio still on its way. With toneEnd at 1.5 and end at 2.5 the
        // window starts at 2.0 and lasts 0.4 s. The length must stay above zero, or soxStat()
        // would measure the whole file, tone included; the extra second recorded above ensures
        // that.
        const auto silence = mediatest::soxStat(dir / "b.wav", toneEnd + 0.5, end - toneEnd - 0.6);
        ASSERT_TRUE(silence.ok) << silence.output;
        EXPECT_LT(silence.maxAmplitude, 0.01) << silence.output;
    }
}

}  // namespace

TEST(StackCall, PcmaToneFromOneStackReachesTheOtherAndStopsOnDisconnect)
{
    SwitchesGuard guard;
    stack::MediaSwitches::audioP2p() = 0;
    testsupport::TempDir dir;
    Phone alice, bob;
    std::string error;
    ASSERT_TRUE(alice.start("alice", {}, error)) << error;
    ASSERT_TRUE(bob.start("bob", {}, error)) << error;
    ConnectedCall call;
    ASSERT_TRUE(connect(alice, bob, 0, call));
    checkAudio(alice, bob, call, dir, true);
    EXPECT_EQ(alice.sip.callDialDtmf(call.callerId, "1"), 0);
    EXPECT_EQ(alice.handler->audioLossRate(call.callerId), 0);
    // No call has the id 35, so a status comes back in place of a loss rate.
    EXPECT_EQ(alice.handler->audioLossRate(35), 70004);
    EXPECT_EQ(alice.sip.callHangup(call.callerId), 0);
    // Bob learns of the hangup through a SIP message, so his slot goes negative only some time
    // after callHangup() has returned.
    EXPECT_TRUE(waitUntil([&] { return bob.handler->audioSlot(call.calleeId) < 0; }));
}

TEST(StackCall, OfferedIceDecidesTheAudioTransportAndTheVideoSwitchTheVideoOne)
{
    SwitchesGuard guard;
    struct Case {
        const char* what;
        int audioP2p;
        int videoIce;
        MediaTransportKind audio;
        MediaTransportKind video;
    } cases[] = {
        {"offer with ICE, video ICE on", 1, 1, MediaTransportKind::Ice, MediaTransportKind::Ice},
        {"offer without ICE, video ICE off", 0, 0, MediaTransportKind::Udp, MediaTransportKind::Udp},
        {"offer with ICE, video ICE off", 1, 0, MediaTransportKind::Ice, MediaTransportKind::Udp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New phones for each case, so no call or transport is carried over from the one before.
        Phone alice, bob;
        std::string error;
        ASSERT_TRUE(alice.start("alice", {}, error)) << error;
        ASSERT_TRUE(bob.start("bob", {}, error)) << error;
        // Set with both stacks already running: the transports depend on the values in force when
        // the call is made.
        stack::MediaSwitches::audioP2p() = c.audioP2p;
        stack::MediaSwitches::videoIce() = c.videoIce;
        ConnectedCall call;
        ASSERT_TRUE(connect(alice, bob, 1, call));
        // Bob's own switch said nothing: his answer follows Alice's offer.
        EXPECT_EQ(bob.handler->audioTransport(call.calleeId), c.audio);
        const auto video = bob.handler->videoTransports(call.calleeId);
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video[0], c.video);
        if (c.audio == MediaTransportKind::Ice) {
            // The checks pick a path and the audio uses it.
            EXPECT_TRUE(waitUntil([&] { return bob.handler->audioStream(call.calleeId)->stats().rtp.received > 10; }));
        }
        alice.sip.callHangup(call.callerId);
    }
}

TEST(StackCall, RelayedAudioThroughCoturn)
{
    SwitchesGuard guard;
    stack::MediaSwitches::audioP2p() = 0;
    testsupport::TempDir dir;
    testsupport::Coturn turn;
    ASSERT_TRUE(turn.start()) << turn.error();
    std::string error;
    StackMediaConfig relayed;
    // Only Alice gets the relay. Bob keeps the default configuration and sends to the relayed
    // address as he would to any other peer.
    relayed.turn = TurnSettings{{turn.host(), turn.port()}, testsupport::Coturn::kUser, testsupport::Coturn::kPassword};
    Phone alice, bob;
    ASSERT_TRUE(alice.start("alice", relayed, error)) << error;
    ASSERT_TRUE(bob.start("bob", {}, error)) << error;
    ConnectedCall call;
    ASSERT_TRUE(connect(alice, bob, 0, call));
    checkAudio(alice, bob, call, dir, false);
    const std::string log = turn.log();
    // Both phones sit on one machine, so the tone would arrive without a relay as well. Only the
    // server's log proves that an allocation was made and a channel bound.
    EXPECT_NE(log.find("ALLOCATE processed, success"), std::string::npos) << log;
    EXPECT_NE(log.find("CHANNEL_BIND processed, success"), std::string::npos) << log;
    alice.sip.callHangup(call.callerId);
}

// Without a display no window can be made: the streams run without a
// renderer, and a stream handed out for a call-level operation outlives the
// call that ends meanwhile.
TEST(StackCall, VideoWithoutADisplayRunsWithoutWindowsAndHeldStreamsOutliveTheCall)
{
    SwitchesGuard guard;
    stack::MediaSwitches::audioP2p() = 0;
    stack::MediaSwitches::videoIce() = 0;
    const char* display = std::getenv("DISPLAY");
    // Copied because the pointer from getenv() need not stay valid once the environment is
    // changed.
    const std::string savedDisplay = display ? display : "";
    ::unsetenv("DISPLAY");
    // A generated test pattern stands in for a camera, so the test needs no capture hardware.
    plat::UserDefaults::standard().set(video::kVirtualCamerasKey,
                                       plat::Value::array({plat::Value{{"name", "pattern"}, {"pattern", "testsrc2=size=320x240:rate=15"}}}));
    StackMediaConfig config;
    config.mainVideo = {320, 240, 15, 300000, "42e028"};
    Phone alice, bob;
    std::string error;
    ASSERT_TRUE(alice.start("alice", config, error)) << error;
    ASSERT_TRUE(bob.start("bob", config, error)) << error;
    ConnectedCall call;
    ASSERT_TRUE(connect(alice, bob, 2, call));
    // connect() waits for audio alone, so the two video streams may still be on their way.
    ASSERT_TRUE(waitUntil([&] { return bob.handler->videoStreams(call.calleeId).size() == 2; }));
    // Shares ownership of the stream, which is what lets it be used further down after the call
    // has removed its own.
    auto held = bob.handler->videoStream(call.calleeId);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->config().payloadType, 97);
    EXPECT_EQ(held->config().subType, 1);
    EXPECT_FALSE(held->renderer());
    // Atomic because the tap is called from another thread while this one only waits.
    std::atomic<int> pictures{0};
    held->setPictureTap([&](const video::VideoFrame&) { ++pictures; });
    EXPECT_TRUE(waitUntil([&] { return pictures.load() >= 3; }, 10));
    stack::CallInfo info;
    ASSERT_EQ(bob.sip.callGetInfo(call.calleeId, &info), 0);
    int videoLines = 0;
    for (const auto& line : info.media) {
        if (line.type != "video") continue;
        ++videoLines;
        // The sub types number the video lines from 1 in their order, so they must match the
        // running count.
        EXPECT_EQ(line.subType, videoLines);
        EXPECT_EQ(line.windowId, -1);
        EXPECT_EQ(line.captureDevice, 0);
    }
    EXPECT_EQ(videoLines, 2);

    EXPECT_EQ(alice.sip.callHangup(call.callerId), 0);
    EXPECT_TRUE(waitUntil([&] { return bob.handler->videoStreams(call.calleeId).empty(); }));
    // The call is gone by now; a held stream must still accept these requests and report its
    // statistics.
    held->pauseSending(true);
    held->sendKeyFrame();
    EXPECT_GE(held->stats().picturesDecoded, 3u);
    held.reset();
    plat::UserDefaults::standard().remove(video::kVirtualCamerasKey);
    // An unset and an empty DISPLAY are treated alike: neither is put back.
    if (!savedDisplay.empty()) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
}

#endif  // LUMORO_HAVE_SIPSTACK
