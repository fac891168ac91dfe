// The engine against kamailio and a far end on loopback. The engine is one
// user agent per process, so one suite sets it up once and its tests run in order.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "sipengine/engine/DigitPattern.h"
#include "sipengine/engine/VideoEngineLink.h"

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
#include "sipengine/video/CameraCatalog.h"
#include "testsupport/Kamailio.h"
#include "testsupport/SilentSoundDevices.h"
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
        // A password longer than the 29 characters an account record once kept.
        testsupport::Kamailio::Options options;
        options.password = "secret" + std::string(34, 'k');
        kamailio_ = new testsupport::Kamailio(options);
        if (!kamailio_->start()) {
            setupError_ = kamailio_->error();
            return;
        }
        EngineRecorder::shared().install();
        video_ = new RecordingVideoEngine();
        engine_set_video_engine(video_);
        // Two listed devices; the agent's sound device is a null one.
        engine_set_sound_device_catalog(
            testsupport::silentSoundDeviceCatalog({{0, "Desk microphone", 1, 0}, {1, "Headset", 1, 2}}));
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
        engine_set_video_engine(nullptr);
        delete video_;
        video_ = nullptr;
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
    static RecordingVideoEngine* video_;
    static std::string setupError_;
    static int setupResult_;
    static bool registered_;
    static Event firstRegistration_;
    int farCall_ = -1;
};

testsupport::Kamailio* EngineSipTest::kamailio_ = nullptr;
FarEnd* EngineSipTest::far_ = nullptr;
RecordingVideoEngine* EngineSipTest::video_ = nullptr;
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
    EXPECT_EQ(video_->count("user alice"), 1u);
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
        // Joining a conference makes this client a guest of it.
        EXPECT_EQ(video_->count("host 0"), c.joins ? 1u : 0u) << c.conf;
        EXPECT_EQ(video_->count("pause 1"), 1u);
        EXPECT_EQ(hangcall(callId, 0), 1);
        video_->clear();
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

TEST_F(EngineSipTest, AnswerTakesTheVideoStreamsItsFlagAsksFor) {
    struct Case {
        int answerVideo;
        int activeVideoLines;
    } cases[] = {{0, 0}, {1, 2}};
    for (const Case& c : cases) {
        EngineRecorder::shared().clear();
        int farCall = -1;
        ASSERT_EQ(far_->endpoint.callMake(far_->accountId, "sip:alice@" + kamailio_->domain(), {}, &farCall, 2), 0);
        Event incoming;
        ASSERT_TRUE(EngineRecorder::shared().waitFor("onIncomingCall", 1, "", &incoming));
        EXPECT_EQ(incoming.params[4], "2");  // main and slides offered
        const int callId = std::stoi(incoming.params[2]);
        ASSERT_EQ(answercall(callId, 200, c.answerVideo), 1);
        ASSERT_TRUE(EngineRecorder::shared().waitFor("onCallState", "confirmed", incoming.params[2]));
        lumoro::stack::CallInfo info;
        // Not under the far end's lock: its stack thread takes that lock in its callbacks.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return far_->endpoint.callGetInfo(farCall, &info) == 0 && !info.media.empty(); }));
        int active = 0;
        for (const auto& line : info.media) active += line.type == "video" && line.active ? 1 : 0;
        EXPECT_EQ(active, c.activeVideoLines) << c.answerVideo;
        EXPECT_EQ(hangcall(callId, c.answerVideo), 1);
        ASSERT_TRUE(far_->waitFor([&] {
            for (const auto& [id, e] : far_->events)
                if (id == farCall && e.state == lumoro::stack::InviteState::Disconnected) return true;
            return false;
        }));
    }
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

    // An XML document as SIP INFO in the call; a call id without call sends nothing.
    sendInfoXmlRequest(-1, "<none/>");
    sendInfoXmlRequest(callId, "<camera>start</camera>");
    EXPECT_TRUE(far_->waitFor([&] {
        for (const auto& [id, e] : far_->events)
            if (e.kind == lumoro::stack::CallEvent::Kind::User && e.userValue == "<camera>start</camera>") return true;
        return false;
    }));
    EXPECT_EQ(reinvite_call(callId + 50), 0);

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
    EXPECT_EQ(state.params[3], "ACTIVE");
    Event subscription;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onbuddyevsubstate", 1, std::to_string(buddy), &subscription));
    EXPECT_EQ(subscription.params[1], "ACTIVE");
    EXPECT_EQ(subscription.params[2], "presence");
    EXPECT_EQ(subscription.params[3].rfind(" (RX Request msg NOTIFY/cseq=", 0), 0u) << subscription.params[3];
    EXPECT_EQ(buddy_is_valid(buddy), 1);
    // Ending and restarting the subscription: each goes out as a SUBSCRIBE.
    const std::string subscribeLine = "REQ SUBSCRIBE proto=udp from=sip:alice@" + kamailio_->domain();
    const size_t subscribes = kamailio_->countInLog(subscribeLine);
    EngineRecorder::shared().clear();
    EXPECT_EQ(buddy_subscribe_pres(buddy, 0), 0);
    EXPECT_TRUE(kamailio_->waitForLog(subscribeLine, 5, subscribes + 1)) << kamailio_->log();
    EXPECT_EQ(buddy_subscribe_pres(buddy, 1), 0);
    EXPECT_TRUE(kamailio_->waitForLog(subscribeLine, 5, subscribes + 2)) << kamailio_->log();
    EXPECT_TRUE(EngineRecorder::shared().waitFor("onBuddyState", 1, std::to_string(buddy), nullptr));
    EXPECT_EQ(buddy_subscribe_pres(buddy + 9, 1), 70004);
    int ids[4] = {};
    unsigned count = 4;
    EXPECT_EQ(enum_buddies(ids, &count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ids[0], buddy);
    EXPECT_EQ(unsubscribeToPresence("bob"), 0);
    EXPECT_EQ(buddy_is_valid(buddy), 0);
    EXPECT_EQ(unsubscribeToPresence("bob"), 70004);  // not a buddy: the stack refuses id -1

    // Our own state reaches a watcher with its note.
    int watch = -1;
    ASSERT_EQ(far_->endpoint.buddyAdd(far_->accountId, "sip:alice@" + kamailio_->domain(), true, &watch), 0);
    ASSERT_TRUE(far_->waitFor([&] { return !far_->buddies.empty(); })) << kamailio_->log();
    EXPECT_EQ(setOnlineStatusText(1, 0, "in a meeting"), 0);
    EXPECT_TRUE(far_->waitFor([&] {
        for (const auto& b : far_->buddies)
            if (b.note == "in a meeting" && b.status == lumoro::stack::BuddyStatus::Online) return true;
        return false;
    })) << kamailio_->log();
    far_->endpoint.buddyDel(watch);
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
    // Without a proxy of its own an account goes by the agent's outbound proxy.
    ASSERT_EQ(set_second_acc_info(3, "erin", longPassword.c_str(), kamailio_->domain().c_str(), "", 0, "erin", "UDP",
                                  "", "", 0),
              3);
    EXPECT_EQ(add_secondary_acc(), 0);
    Event reg;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onRegisterStatus", 2, std::to_string(kSecondaryAccountIdBase), &reg))
        << kamailio_->log();
    EXPECT_EQ(reg.params[0], "200");
    ASSERT_TRUE(
        EngineRecorder::shared().waitFor("onRegisterStatus", 2, std::to_string(kSecondaryAccountIdBase + 2), &reg))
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

// Registers "carol" as secondary record 0 and waits for its 200.
bool registerCarol(testsupport::Kamailio& kamailio)
{
    clear_snd_acc_info();
    const std::string port = std::to_string(kamailio.udpPort());
    if (set_second_acc_info(1, "carol", kamailio.password().c_str(), kamailio.domain().c_str(), "127.0.0.1", 1,
                            "carol", "UDP", port.c_str(), "", 0) != 1)
        return false;
    add_secondary_acc();
    return EngineRecorder::shared().waitFor("onRegisterStatus", 2, std::to_string(kSecondaryAccountIdBase), nullptr);
}

TEST_F(EngineSipTest, SecondaryAccountPlacesAndTakesCallsOnItsOwnAgent) {
    ASSERT_TRUE(registerCarol(*kamailio_)) << kamailio_->log();
    const std::string domain = kamailio_->domain();
    auto farIncoming = [&](size_t count) {
        EXPECT_TRUE(far_->waitFor([&] { return far_->incoming.size() >= count; })) << kamailio_->log();
        std::lock_guard lock(far_->mutex);
        return far_->incoming.size() >= count ? far_->incoming[count - 1] : lumoro::stack::IncomingCall{};
    };
    auto confirmedCall = [](int callId) {
        return EngineRecorder::shared().waitFor("onCallState", "confirmed", std::to_string(callId));
    };

    // Taken on carol's agent: an id of its own range, answered like any call.
    int farToCarol = -1;
    ASSERT_EQ(far_->endpoint.callMake(far_->accountId, "sip:carol@" + domain, {}, &farToCarol, 0), 0);
    Event incoming;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onIncomingCall", 1, "", &incoming)) << kamailio_->log();
    const int taken = std::stoi(incoming.params[2]);
    EXPECT_GE(taken, 100);
    EXPECT_NE(incoming.params[1].find("carol"), std::string::npos);
    ASSERT_EQ(answercall(taken, 0, 0), 1);
    ASSERT_TRUE(confirmedCall(taken));

    // Placed on the primary agent, then on carol's: three ids, no two alike.
    const int primary = makecall3("bob", "alice", domain.c_str(), 0, 0, nullptr, -1);
    ASSERT_GE(primary, 0);
    EXPECT_LT(primary, 100);
    const lumoro::stack::IncomingCall fromAlice = farIncoming(1);
    EXPECT_NE(fromAlice.fromUri.find("alice"), std::string::npos);
    ASSERT_EQ(far_->endpoint.callAnswer(fromAlice.callId, 200), 0);
    ASSERT_TRUE(confirmedCall(primary));

    const int placed = makecall3("bob", "carol", domain.c_str(), 0, 0, nullptr, 0);
    ASSERT_GE(placed, 100);
    EXPECT_NE(placed, taken);
    const lumoro::stack::IncomingCall fromCarol = farIncoming(2);
    EXPECT_NE(fromCarol.fromUri.find("carol"), std::string::npos) << fromCarol.fromUri;
    ASSERT_EQ(far_->endpoint.callAnswer(fromCarol.callId, 200), 0);
    ASSERT_TRUE(confirmedCall(placed));
    EXPECT_EQ(get_session_count(), 3);

    // One bridge for every agent: each call has its own slot and hears the others.
    lumoro::media::MediaEndpoint* core = engine_media_endpoint();
    ASSERT_NE(core, nullptr);
    std::vector<int> slots;
    for (int id : {taken, primary, placed}) {
        ASSERT_TRUE(far_->waitFor([&] { return engine_call_audio_slot(id) >= 1; })) << id;
        slots.push_back(engine_call_audio_slot(id));
    }
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_NE(slots[1], slots[2]);
    EXPECT_TRUE(core->bridge().isConnected(slots[0], slots[2]));
    EXPECT_TRUE(core->bridge().isConnected(slots[2], slots[1]));

    // DTMF and the session enquiries work on the secondary agent's call too.
    EXPECT_EQ(dialdtmf(placed, "7"), 1);
    EXPECT_EQ(get_session_has_audio(placed), 1);
    EXPECT_TRUE(far_->waitFor([&] {
        for (const auto& [id, e] : far_->events)
            if (id == fromCarol.callId && e.userValue.find("Signal=7") != std::string::npos) return true;
        return false;
    }));

    for (int id : {taken, primary, placed}) EXPECT_EQ(hangcall(id, 0), 1) << id;
    EXPECT_EQ(get_session_count(), 0);
    EXPECT_EQ(engine_call_audio_slot(placed), -1);

    // The header variant without an account goes out on the account added last.
    const int byDefault = makecallwithheader("bob", "alice", domain.c_str(), 0, "X-Lumoro-Info", "remote_monitor");
    ASSERT_GE(byDefault, 100);
    EXPECT_NE(farIncoming(3).fromUri.find("carol"), std::string::npos);
    EXPECT_EQ(hangcall(byDefault, 0), 1);
}

TEST_F(EngineSipTest, KeepAliveDrivesTheConferenceVideoWork) {
    // A live call with a video stream: the conference refresh every 8 s (the
    // talker switch is the engine's own ranking, ConferenceMediaTest).
    CallSession* session = start_session(77);
    ASSERT_NE(session, nullptr);
    session->has_video_stream = 1;
    video_->clear();
    keepAliveFunction(0);  // the media callback wakes the sleeping thread for a new video stream
    EXPECT_TRUE(testsupport::pumpUntil([] { return video_->count("refresh") >= 1; }, 10));
    clear_session(session);
    resetSession(session);
}

TEST_F(EngineSipTest, MessagesBothWays) {
    EXPECT_EQ(sendmessage(("sip:bob@" + kamailio_->domain()).c_str(), "alice", "text/plain", "hello"), 1);
    Event status;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onMessageStatus", 4, "hello", &status, 5));
    // A long body arrives whole: nothing of a chat message may go missing.
    const std::string body(20000, 'm');
    far_->endpoint.sendPager(far_->accountId, "sip:alice@" + kamailio_->domain(), "text/plain", body);
    Event message;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onMessage", 4, "text/plain", &message, 5));
    EXPECT_EQ(message.params[4], body);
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
    ASSERT_TRUE(far_->waitFor([&] {
        return nearRecorder->samplesWritten() >= 24000 && farRecorder->samplesWritten() >= 24000;  // 1.5 s each
    }, 30));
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

    // A file played into the calls: one more port, feeding the call; gone again when stopped.
    std::set<int> before;
    for (const auto& port : nearBridge.ports()) before.insert(port.slot);
    EXPECT_EQ(streamfile(0, (dir / "missing.wav").c_str()), 70004);
    ASSERT_EQ(streamfile(0, (dir / "near.wav").c_str()), 0);
    std::vector<int> added;
    for (const auto& port : nearBridge.ports())
        if (!before.count(port.slot)) added.push_back(port.slot);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(nearBridge.isConnected(added[0], nearCall));
    EXPECT_EQ(stopstreamfile(), 0);
    EXPECT_EQ(nearBridge.ports().size(), before.size());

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
    // No camera: only the four video devices that capture none.
    EXPECT_EQ(getCameraCount(), 4);
    EXPECT_STREQ(getCameraName(0), video::kRendererName);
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
