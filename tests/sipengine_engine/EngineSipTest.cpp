// The engine against kamailio and a far end on loopback. The engine is one
// user agent per process, so one suite sets it up once and its tests run in order.

#include <gtest/gtest.h>

#include <regex>

#include "sipengine/media/WavPlayerPort.h"
#include "sipengine/media/WavRecorderPort.h"

#include "EngineRecorder.h"
#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/EngineMedia.h"
#include "sipengine/engine/Messages.h"
#include "sipengine/engine/Presence.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using namespace enginetest;

namespace {

bool soxTone(const std::filesystem::path& file, unsigned freq)
{
    const std::string command = "sox -n -r 16000 -c 1 -b 16 '" + file.string() + "' synth 3 sine " +
                                std::to_string(freq) + " gain -10 2>&1";
    return testsupport::runCommand(command).status == 0;
}

// "Rough frequency" and RMS amplitude of a stretch of a recording, from `sox stat`.
struct ToneStat {
    double frequency = 0;
    double rms = 0;
    std::string output;
};
ToneStat soxStat(const std::filesystem::path& file, double start, double length)
{
    const auto result = testsupport::runCommand("sox '" + file.string() + "' -n trim " + std::to_string(start) + " " +
                                                std::to_string(length) + " stat 2>&1");
    ToneStat stat;
    stat.output = result.output;
    std::smatch m;
    if (std::regex_search(result.output, m, std::regex(R"(Rough\s+frequency:\s+(-?\d+))"))) stat.frequency = std::stod(m[1]);
    if (std::regex_search(result.output, m, std::regex(R"(RMS\s+amplitude:\s+([0-9.eE+-]+))"))) stat.rms = std::stod(m[1]);
    return stat;
}

class EngineSipTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kamailio_ = new testsupport::Kamailio();
        if (!kamailio_->start()) {
            setupError_ = kamailio_->error();
            return;
        }
        EngineRecorder::shared().install();
        // Two listed devices; the agent's sound device is a null one.
        SoundDeviceCatalog devices;
        devices.list = [] {
            return std::vector<lumoro::media::SoundDeviceInfo>{{0, "Desk microphone", 1, 0}, {1, "Headset", 1, 2}};
        };
        devices.open = [](int, int) { return std::make_unique<lumoro::media::NullSoundDevice>(); };
        engine_set_sound_device_catalog(devices);
        far_ = new FarEnd();
        if (!far_->start("bob", kamailio_->domain(), kamailio_->registrar("udp"), kamailio_->proxy("udp"),
                         kamailio_->password())) {
            setupError_ = "far end did not register";
            return;
        }
        const std::string port = std::to_string(kamailio_->udpPort());
        setupResult_ = setupuac(0, "alice", kamailio_->password().c_str(), kamailio_->domain().c_str(), "127.0.0.1",
                                1, "alice", "UDP", port.c_str(), "");
        registered_ = EngineRecorder::shared().waitFor("onRegisterStatus", 1, "200", &firstRegistration_, 5);
    }
    static void TearDownTestSuite() {
        teardownuac();
        engine_set_sound_device_catalog({});
        delete far_;
        far_ = nullptr;
        delete kamailio_;
        kamailio_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(setupError_.empty()) << setupError_;
        ASSERT_EQ(setupResult_, 0);
        EngineRecorder::shared().clear();
        std::lock_guard lock(far_->mutex);
        far_->incoming.clear();
        far_->events.clear();
    }

    // Places a call from the far end to the engine with the given headers; answers the engine's call id.
    int callEngine(const lumoro::stack::HeaderList& headers, Event* incoming) {
        int farCall = -1;
        EXPECT_EQ(far_->endpoint.callMake(far_->accountId, "sip:alice@" + kamailio_->domain(), headers, &farCall, 0),
                  0);
        farCall_ = farCall;
        if (!EngineRecorder::shared().waitFor("onIncomingCall", 1, "", incoming)) return -1;
        return std::stoi(incoming->params[2]);
    }

    static testsupport::Kamailio* kamailio_;
    static FarEnd* far_;
    static std::string setupError_;
    static int setupResult_;
    static bool registered_;
    static Event firstRegistration_;
    int farCall_ = -1;
};

testsupport::Kamailio* EngineSipTest::kamailio_ = nullptr;
FarEnd* EngineSipTest::far_ = nullptr;
std::string EngineSipTest::setupError_;
int EngineSipTest::setupResult_ = -1;
bool EngineSipTest::registered_ = false;
Event EngineSipTest::firstRegistration_;

TEST_F(EngineSipTest, SetUpRegistersOnceInPortRanges) {
    ASSERT_TRUE(registered_) << kamailio_->log();
    EXPECT_EQ(firstRegistration_.params[0], "200");
    const int sipPort = get_sip_listening_port();
    EXPECT_EQ(sipPort % 2, 1);
    EXPECT_GE(sipPort, 21007);
    EXPECT_LE(sipPort, 21405);
    const int rtp = get_rtp_start_port();
    EXPECT_EQ(rtp % 2, 0);
    EXPECT_GE(rtp, 20000);
    EXPECT_LE(rtp, 29998);
    const size_t registers = kamailio_->countInLog("REQ REGISTER proto=udp from=sip:alice@");
    EXPECT_EQ(setupuac(0, "alice", "x", "y", "", 0, "alice", "UDP", "", ""), 0);
    testsupport::pumpFor(0.3);
    EXPECT_EQ(kamailio_->countInLog("REQ REGISTER proto=udp from=sip:alice@"), registers);
}

TEST_F(EngineSipTest, RegistrationReportCarriesTheAccountId) {
    forceRenewRegister();
    Event reg;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onRegisterStatus", 1, "200", &reg, 5));
    EXPECT_EQ(reg.params[1], "0");
}

TEST_F(EngineSipTest, OutgoingInviteCarriesRequestUriAndHeaders) {
    struct Case {
        const char* conf;
        bool joins;
    };
    const Case cases[] = {{"1234", false}, {"12345", true}, {"12345678901", true}, {"123456789012", false}};
    for (const Case& c : cases) {
        {
            std::lock_guard lock(far_->mutex);
            far_->incoming.clear();
        }
        const int callId = makecall2("bob", "alice", kamailio_->domain().c_str(), 0, 0, c.conf);
        ASSERT_GE(callId, 0);
        ASSERT_TRUE(far_->waitFor([&] { return !far_->incoming.empty(); })) << kamailio_->log();
        lumoro::stack::IncomingCall call;
        {
            std::lock_guard lock(far_->mutex);
            call = far_->incoming.front();
        }
        EXPECT_EQ(lumoro::stack::findHeader(call.headers, "X-Join-Conf"), c.joins ? c.conf : "") << c.conf;
        EXPECT_EQ(lumoro::stack::findHeader(call.headers, "X-Audio-Path"), "p2p");
        EXPECT_EQ(lumoro::stack::findHeader(call.headers, "X-Video-Path"), "p2p");
        EXPECT_EQ(lumoro::stack::findHeader(call.headers, "X-nat"), "8 port_restricted");
        EXPECT_EQ(hangcall(callId, 0), 1);
        far_->endpoint.callHangup(call.callId, 0);
    }
    EXPECT_TRUE(kamailio_->waitForLog("ruri=sip:bob@" + kamailio_->domain() + ";user=phone", 1));

    // With peer-to-peer video off: neither the video path nor the NAT header; the
    // header variant on a symmetric NAT drops the audio path too.
    mainVideoSettings().p2p = 0;
    {
        std::lock_guard lock(far_->mutex);
        far_->incoming.clear();
    }
    const int callId = makecallwithheader("bob", "alice", kamailio_->domain().c_str(), 0, "X-Lumoro-Info",
                                          "desktop_share");
    ASSERT_GE(callId, 0);
    ASSERT_TRUE(far_->waitFor([&] { return !far_->incoming.empty(); }));
    lumoro::stack::IncomingCall call;
    {
        std::lock_guard lock(far_->mutex);
        call = far_->incoming.front();
    }
    EXPECT_EQ(lumoro::stack::findHeader(call.headers, "X-Lumoro-Info"), "desktop_share");
    EXPECT_EQ(lumoro::stack::findHeader(call.headers, "X-Video-Path"), "");
    EXPECT_EQ(lumoro::stack::findHeader(call.headers, "X-nat"), "");
    EXPECT_EQ(hangcall(callId, 0), 1);
    far_->endpoint.callHangup(call.callId, 0);
    mainVideoSettings().p2p = 1;
}

TEST_F(EngineSipTest, IncomingCallHeadersAreCutAndCarried) {
    const std::string uuid(250, 'u');
    const std::string info(250, 'i');
    const std::string conf(250, '7');
    Event incoming;
    const int callId = callEngine({{"X-Mobrik-UUID", uuid}, {"X-Lumoro-Info", info},
                                   {"X-Lumoro-Conference-Info", "ignored"}, {"X-Join-Conf", conf}},
                                  &incoming);
    ASSERT_GE(callId, 0);
    EXPECT_EQ(incoming.params[3], uuid.substr(0, 199));
    EXPECT_EQ(incoming.params[4], "0");
    EXPECT_EQ(incoming.params[5], info.substr(0, 199));
    EXPECT_LE(incoming.params[6].size(), 39u);
    EXPECT_FALSE(incoming.params[6].empty());
    EXPECT_EQ(incoming.params[7], conf.substr(0, 199));
    EXPECT_TRUE(EngineRecorder::shared().waitFor("localnotify", 1, "incomingcall", nullptr));
    EXPECT_EQ(hangcall(callId, 0), 1);
    EXPECT_EQ(get_session_count(), 0);
}

TEST_F(EngineSipTest, AnsweredIncomingCallSendsDigitsAndBlocksTearDown) {
    Event incoming;
    const int callId = callEngine({}, &incoming);
    ASSERT_GE(callId, 0);
    EXPECT_EQ(answercall(callId, 0, 0), 1);
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onCallState", 1, "confirmed", nullptr));
    EXPECT_EQ(dialdtmf(callId, "5#"), 1);
    ASSERT_TRUE(far_->waitFor([&] {
        std::string digits;
        for (const auto& [id, e] : far_->events) {
            if (e.kind == lumoro::stack::CallEvent::Kind::User && e.userValue.find("Signal=") != std::string::npos)
                digits += e.userValue.substr(e.userValue.find("Signal=") + 7, 1);
        }
        return digits == "5#";
    })) << kamailio_->log();

    EXPECT_EQ(teardownuac(), 1);
    EXPECT_EQ(is_uac_setup(), 1);
    EXPECT_EQ(hangcallwithheader(callId + 7, 0, "Reason", "switch"), 0);  // unknown id ends nothing
    EXPECT_EQ(get_session_count(), 1);
    far_->endpoint.callHangup(farCall_, 0);
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onCallState", 1, "disconnected", nullptr));
    EXPECT_EQ(get_session_count(), 0);
}

TEST_F(EngineSipTest, PresenceSubscriptionReportsTheCutStatusText) {
    far_->endpoint.setOnlineStatus(far_->accountId, true, std::string(250, 'n'));
    const int buddy = subscribeToPresence("bob");
    ASSERT_GE(buddy, 0);
    EXPECT_TRUE(kamailio_->waitForLog("REQ SUBSCRIBE proto=udp from=sip:alice@" + kamailio_->domain() +
                                          " ruri=sip:bob@" + kamailio_->domain(),
                                      5))
        << kamailio_->log();
    Event state;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onBuddyState", 3, std::string(199, 'n'), &state, 5))
        << kamailio_->log();
    EXPECT_EQ(state.params[0], std::to_string(buddy));
    EXPECT_EQ(unsubscribeToPresence("bob"), 0);
}

TEST_F(EngineSipTest, SecondaryAccountsRegisterOnTheirOwnPorts) {
    clear_snd_acc_info();
    const std::string port = std::to_string(kamailio_->udpPort());
    const std::string longPassword = kamailio_->password();
    ASSERT_EQ(set_second_acc_info(1, "carol", longPassword.c_str(), kamailio_->domain().c_str(), "127.0.0.1", 1,
                                  "carol", "UDP", port.c_str(), "", 0),
              1);
    ASSERT_EQ(set_second_acc_info(2, "dave", longPassword.c_str(), kamailio_->domain().c_str(), "127.0.0.1", 1,
                                  "dave", "UDP", port.c_str(), "", 1),
              2);
    EXPECT_EQ(add_secondary_acc(), 0);
    Event reg;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onRegisterStatus", 2, std::to_string(kSecondaryAccountIdBase), &reg))
        << kamailio_->log();
    EXPECT_EQ(reg.params[0], "200");
    const SecondaryAccountView carol = get_second_acc_info(0);
    EXPECT_EQ(carol.added, 1);
    EXPECT_EQ(carol.sipPort % 2, 1);
    EXPECT_GE(carol.sipPort, 5007);
    EXPECT_LE(carol.sipPort, 5405);
    EXPECT_EQ(get_second_acc_info(1).added, 0);
    EXPECT_EQ(kamailio_->countInLog("from=sip:dave@"), 0u);
}

TEST_F(EngineSipTest, MessagesBothWays) {
    EXPECT_EQ(sendmessage(("sip:bob@" + kamailio_->domain()).c_str(), "alice", "text/plain", "hello"), 1);
    Event status;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onMessageStatus", 4, "hello", &status, 5));
    const std::string body(10000, 'm');
    far_->endpoint.sendPager(far_->accountId, "sip:alice@" + kamailio_->domain(), "text/plain", body);
    Event message;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onMessage", 4, "text/plain", &message, 5));
    EXPECT_EQ(message.params[4], body.substr(0, 9999));
}

}  // namespace

namespace {

TEST_F(EngineSipTest, PrimaryVideoCallDisconnectFreesItsSlot) {
    Event incoming;
    const int callId = callEngine({}, &incoming);
    ASSERT_GE(callId, 0);
    ASSERT_EQ(answercall(callId, 200, 0), 1);
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onCallState", 1, "confirmed", nullptr));
    get_session(callId)->primary = 1;
    far_->endpoint.callHangup(farCall_, 0);
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onCallState", 1, "disconnected", nullptr));
    EXPECT_EQ(EngineRecorder::shared().count("onCallState") > 0, true);
    for (const auto& e : EngineRecorder::shared().events()) EXPECT_NE(e.params[0], "primdisconnected");
    EXPECT_EQ(get_session_count(), 0);
}

}  // namespace

namespace {

TEST_F(EngineSipTest, CallThroughTheProxyCarriesAudioBothWays) {
    // The engine's own priorities are in the media core: Opus, then PCMU, then PCMA.
    lumoro::media::MediaEndpoint* core = engine_media_endpoint();
    ASSERT_NE(core, nullptr);
    const auto enabled = core->codecs().enabledCodecs();
    ASSERT_EQ(enabled.size(), 3u);
    EXPECT_EQ(enabled[0].info.encodingName.substr(0, 4), "opus");
    EXPECT_EQ(enabled[1].id.substr(0, 4), "PCMU");
    EXPECT_EQ(enabled[2].id.substr(0, 4), "PCMA");

    testsupport::TempDir dir;
    ASSERT_TRUE(soxTone(dir / "near.wav", 600) && soxTone(dir / "far.wav", 1000));
    const int callId = makecall("bob", "alice", kamailio_->domain().c_str(), 0, 0);
    ASSERT_GE(callId, 0);
    ASSERT_TRUE(far_->waitFor([&] { return !far_->incoming.empty(); })) << kamailio_->log();
    const int farId = far_->incoming.front().callId;
    ASSERT_EQ(far_->endpoint.callAnswer(farId, 200), 0);
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onCallState", 1, "confirmed", nullptr));
    ASSERT_TRUE(far_->waitFor([&] { return engine_call_audio_slot(callId) >= 0 && far_->handler->audioSlot(farId) >= 0; }));
    EXPECT_GE(engine_call_audio_slot(callId), 1);  // slot 0 is the sound device
    ASSERT_TRUE(far_->handler->audioStream(farId));
    EXPECT_EQ(far_->handler->audioStream(farId)->config().codec.encodingName, "opus");

    std::string error;
    auto nearPlayer = lumoro::media::WavPlayerPort::open(dir / "near.wav", 16000, true, error);
    auto farPlayer = lumoro::media::WavPlayerPort::open(dir / "far.wav", 16000, true, error);
    auto nearRecorder = lumoro::media::WavRecorderPort::create(dir / "near-heard.wav", 16000, error);
    auto farRecorder = lumoro::media::WavRecorderPort::create(dir / "far-heard.wav", 16000, error);
    ASSERT_TRUE(nearPlayer && farPlayer && nearRecorder && farRecorder) << error;
    auto& nearBridge = core->bridge();
    auto& farBridge = far_->media.bridge();
    const int nearCall = engine_call_audio_slot(callId);
    const int farCall = far_->handler->audioSlot(farId);
    ASSERT_EQ(nearBridge.connect(nearBridge.addPort(nearPlayer), nearCall), 0);
    ASSERT_EQ(nearBridge.connect(nearCall, nearBridge.addPort(nearRecorder)), 0);
    ASSERT_EQ(farBridge.connect(farBridge.addPort(farPlayer), farCall), 0);
    ASSERT_EQ(farBridge.connect(farCall, farBridge.addPort(farRecorder)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double nearLength = double(nearRecorder->samplesWritten()) / 16000;
    const double farLength = double(farRecorder->samplesWritten()) / 16000;
    nearRecorder->close();
    farRecorder->close();

    const ToneStat heardByEngine = soxStat(dir / "near-heard.wav", nearLength - 0.8, 0.6);
    EXPECT_NEAR(heardByEngine.frequency, 1000, 30) << heardByEngine.output;
    EXPECT_GT(heardByEngine.rms, 0.02) << heardByEngine.output;
    const ToneStat heardByFar = soxStat(dir / "far-heard.wav", farLength - 0.8, 0.6);
    EXPECT_NEAR(heardByFar.frequency, 600, 30) << heardByFar.output;
    EXPECT_GT(heardByFar.rms, 0.02) << heardByFar.output;

    // Speaker level: the call and the sound device; below 20 counts as 20.
    EXPECT_EQ(adjustspeakerlevel(5), 1);
    EXPECT_EQ(adjustmiclevel(15), 1);
    auto levelsOf = [&](int slot) {
        for (const auto& port : nearBridge.ports())
            if (port.slot == slot) return port;
        return lumoro::media::BridgePortInfo{};
    };
    EXPECT_FLOAT_EQ(levelsOf(nearCall).txLevel, 2.0f);
    EXPECT_FLOAT_EQ(levelsOf(lumoro::media::MediaEndpoint::kSoundSlot).txLevel, 2.0f);
    EXPECT_FLOAT_EQ(levelsOf(lumoro::media::MediaEndpoint::kSoundSlot).rxLevel, 1.5f);
    EXPECT_EQ(adjustspeakerlevel(30), 1);
    EXPECT_FLOAT_EQ(levelsOf(nearCall).txLevel, 3.0f);

    // Mute all takes the call off the speaker but keeps the microphone on it.
    const int sound = lumoro::media::MediaEndpoint::kSoundSlot;
    ASSERT_TRUE(nearBridge.isConnected(nearCall, sound));
    mute_all_by_conf();
    EXPECT_FALSE(nearBridge.isConnected(nearCall, sound));
    EXPECT_TRUE(nearBridge.isConnected(sound, nearCall));
    unmute_all_by_conf();
    EXPECT_TRUE(nearBridge.isConnected(nearCall, sound));

    EXPECT_EQ(hangcall(callId, 0), 1);
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onCallState", 1, "disconnected", nullptr));
    EXPECT_EQ(engine_call_audio_slot(callId), -1);
}

TEST_F(EngineSipTest, SoundDeviceListsWhileSetUp) {
    EXPECT_EQ(getMicCount(), 2);
    EXPECT_EQ(getSndDeviceCount(), 2);
    struct Case {
        int index;
        const char* name;
    } cases[] = {{0, "Desk microphone"}, {1, "Headset"}, {2, ""}, {10, ""}, {-1, ""}};
    for (const auto& c : cases) {
        EXPECT_STREQ(getMicName(c.index), c.name) << c.index;
        EXPECT_STREQ(getSndDeviceName(c.index), c.name) << c.index;
    }
    EXPECT_EQ(getCameraCount(), 0);
    EXPECT_EQ(VideoCaptureDeviceId(""), -1);
    EXPECT_EQ(VideoRendererDeviceId("screen"), -2);
}

TEST_F(EngineSipTest, TearDownAfterTheCallsEnded) {
    EXPECT_EQ(get_session_count(), 0);
    subscribeToPresence("erin");
    EXPECT_GT(get_buddy_count(), 0);
    EXPECT_EQ(teardownuac(), 0);
    EXPECT_EQ(is_uac_setup(), 0);
    EXPECT_EQ(makecall("bob", "alice", "x", 0, 0), -1);
    EXPECT_EQ(sendmessage("sip:bob@x", "alice", "text/plain", "x"), -1);
    EXPECT_EQ(subscribeToPresence("bob"), -1);
    EXPECT_EQ(teardownuac(), 1);

    // A new agent starts with an empty buddy list.
    const std::string port = std::to_string(kamailio_->udpPort());
    ASSERT_EQ(setupuac(0, "alice", kamailio_->password().c_str(), kamailio_->domain().c_str(), "127.0.0.1", 1,
                       "alice", "UDP", port.c_str(), ""),
              0);
    EXPECT_EQ(get_buddy_count(), 0);
    EXPECT_TRUE(EngineRecorder::shared().waitFor("onRegisterStatus", 1, "200", nullptr, 5));
    EXPECT_EQ(teardownuac(), 0);
}

}  // namespace
