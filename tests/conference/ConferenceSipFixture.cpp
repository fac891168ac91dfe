/*
 * Runs conference tests over a live SIP registration and reads back what travelled over it. Setup
 * begins with the base fixture, because the API client, defaults and telephony service made there
 * are then pointed at kamailio and the HTTPS messaging service. A test that needs the room starts
 * it afterwards. What the room saw is read from SIPp's message log on disk, and sent instant
 * messages from the requests the messaging service recorded.
 */
#include "ConferenceSipFixture.h"

#include "foundation/DataEncoding.h"
#include "platform/core/UserDefaults.h"
#include "service/ServiceSettings.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "sipengine/media/SoundDevice.h"

namespace conftest {

using testsupport::Reply;

void ConferenceSipTest::SetUp() {
    ConferenceTest::SetUp();
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    ASSERT_TRUE(testsupport::Sipp::available()) << "sip-tester is not installed";
    // An empty device list and a null device for every open let calls run without audio hardware;
    // the catalog is in place before the SIP setup below.
    lumoro::SoundDeviceCatalog devices;
    devices.list = [] { return std::vector<lumoro::media::SoundDeviceInfo>{}; };
    devices.open = [](int, int) { return std::make_unique<lumoro::media::NullSoundDevice>(); };
    lumoro::engine_set_sound_device_catalog(devices);

    messaging.reply("POST", "/v1.4/instant/messaging", Reply::json({{"response", {{"status", "ok"}}}}));
    // This goes into the process-wide defaults, while the phone number below goes into the
    // fixture's private ones.
    plat::UserDefaults::standard().set(lumoro::settings::kCaFile, messaging.caFile().string());
    api.setMUim(messaging.hostAndPort());

    defaults->set("myPhone", kOwnNumber);
    plat::Value proxy = {{"host", "127.0.0.1"}, {"transport", "UDP"}, {"port", kamailio.udpPort()}};
    telephonyService->setUpWithSipInfo(plat::Value{{"phone", kOwnNumber},
                                                   {"sip_passwd", kamailio.password()},
                                                   {"sip_realm", kamailio.domain()},
                                                   {"sip_authid", kOwnNumber},
                                                   {"sip_proxies", {proxy}}},
                                       {});
    ASSERT_TRUE(telephonyService->mUacSetup());
    // Registration finishes asynchronously, so this pumps for up to 10 seconds and the test body
    // starts only once signed in.
    ASSERT_TRUE(uitest::pumpUntil([&] { return telephonyService->mLastRegisterSucess() != 0; }, 10));
}

// SIP goes down first, while kamailio and the room still run, and a short pump lets pending work
// finish. The null check covers a setup that stopped before the service existed.
void ConferenceSipTest::TearDown() {
    if (telephonyService) telephonyService->tearDownSip();
    uitest::pumpFor(0.05);
    room.reset();
    lumoro::engine_set_sound_device_catalog({});
    ConferenceTest::TearDown();
}

void ConferenceSipTest::startRoom(const std::string& user, const std::string& scenario) {
    const std::string data = std::string(LUMORO_TEST_DATA_DIR) + "/";
    // The room must start before the registration, which passes the room's SIP port on as
    // "host_port".
    room = std::make_unique<testsupport::Sipp>(testsupport::Sipp::Options{
        .scenario = data + scenario,
        .extraArguments = {"-trace_msg", "-message_file", (traces.path() / "room.log").string()}});
    ASSERT_TRUE(room->start()) << room->error();
    testsupport::Sipp registration({.scenario = data + "register-host.xml",
                                    .remote = "127.0.0.1:" + std::to_string(kamailio.udpPort()),
                                    .calls = 1,
                                    .extraArguments = {"-key", "user", user, "-au", user, "-ap", kamailio.password(),
                                                       "-key", "domain", kamailio.domain(), "-key", "host_port",
                                                       std::to_string(room->sipPort())}});
    ASSERT_TRUE(registration.start()) << registration.error();
    ASSERT_EQ(registration.waitForExit(15), 0) << registration.log() << kamailio.log();
}

std::string ConferenceSipTest::roomTrace() const { return testsupport::readFile(traces.path() / "room.log"); }

bool ConferenceSipTest::roomSaw(const std::string& fragment, size_t count, double seconds) const {
    return uitest::pumpUntil([&] {
        const std::string trace = roomTrace();
        size_t found = 0;
        // Stepping by the fragment's length counts matches without overlap: "aa" is found twice in
        // "aaaa". More matches than `count` also pass.
        for (size_t at = 0; (at = trace.find(fragment, at)) != std::string::npos; at += fragment.size()) ++found;
        return found >= count;
    }, seconds);
}

std::vector<SentMessage> ConferenceSipTest::sentMessages() const {
    std::vector<SentMessage> sent;
    for (const auto& request : messaging.requestsTo("POST", "/v1.4/instant/messaging")) {
        plat::Value body = request.json();
        if (!body.is_object()) continue;
        SentMessage message;
        message.target = body.value("group_uuid", "");
        message.text = lumoro::textFromBase64String(body.value("message", "")).value_or("");
        // Text that does not parse becomes a discarded value, which is no object, so the message
        // is still listed with type -1 and an empty notice.
        plat::Value json = plat::readJson(message.text).value_or(plat::Value::value_t::discarded);
        if (json.is_object() && json.contains("message") && json["message"].is_object()) {
            message.type = json["message"].value("msg_type", -1);
            // The content is JSON inside a string and needs a second parse: msg_type 5 with
            // msg_content "{\"value\":\"x\"}" gives type 5 and notice "x".
            plat::Value content = plat::readJson(json["message"].value("msg_content", "")).value_or(plat::Value::value_t::discarded);
            if (content.is_object()) message.notice = content.value("value", "");
        }
        sent.push_back(std::move(message));
    }
    return sent;
}

}  // namespace conftest
