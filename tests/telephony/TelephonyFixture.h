/*
 * Wires a telephony center to recording neighbours, so that a test drives the center and then
 * reads what it asked of them. The basic fixture builds a new folder, store, defaults and center
 * for each test, and takes the center down before the objects it points to. The SIP fixture adds a
 * kamailio server and a far end that the tests of a suite share through static pointers, so it
 * clears the far end's records before each test. Registrations, calls and messages complete later,
 * which is why the helpers wait with a time limit instead of checking at once.
 */
#pragma once
// What the telephony tests share: a real store file, private user defaults,
// the loopback test service for the REST side, kamailio and a far end (a
// second stack user agent, "bob") on loopback, and recording neighbours for
// the screens, the directory and the desktop notices.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "EngineRecorder.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/DesktopNotifications.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "testsupport/SilentSoundDevices.h"
#include "uitest/UiTestEnvironment.h"

namespace teltest {

// Takes no lock, unlike RecordingNotices, so the calls and the test's reads must be on one thread.
class RecordingScreens : public lumoro::TelephonyScreens {
public:
    void showIncomingCallPrompt(const lumoro::IncomingCallPrompt& prompt) override { prompts.push_back(prompt); }
    void showConferenceInvitation(const plat::Value& conference) override { invitations.push_back(conference); }
    void askToCloseMeeting(std::function<void(lumoro::MeetingCloseChoice)> answer) override {
        // The callback is kept, not called: the question stays open until the test invokes the
        // stored entry with a choice.
        meetingQuestions.push_back(std::move(answer));
    }
    void alertMsgWithTitle(const std::string& title, const std::string& content) override {
        // Joined into one string so a test can match title and text together, as in "Phone server
        // not trusted: " followed by the reason.
        alerts.push_back(title + ": " + content);
    }
    void showForcedLogoutAlert() override { ++forcedLogouts; }
    void showUnreadTotal(int32_t total) override { unreadTotals.push_back(total); }

    std::vector<lumoro::IncomingCallPrompt> prompts;
    std::vector<plat::Value> invitations;
    std::vector<std::function<void(lumoro::MeetingCloseChoice)>> meetingQuestions;
    std::vector<std::string> alerts;
    int forcedLogouts = 0;
    std::vector<int32_t> unreadTotals;
};

// Knows bob alone; any other user gets an empty card id and no display name, which lets tests
// cover known and unknown parties.
class FixedDirectory : public lumoro::TelephonyDirectory {
public:
    std::string bizcardUuidForUser(const std::string& userId) override {
        return userId == "bob" ? "card-of-bob" : "";
    }
    std::optional<std::string> displayNameForNumber(const std::string& number) override {
        if (number == "bob") return std::string("Bob Builder");
        return std::nullopt;
    }
    std::string loginUuid() override { return "this-login"; }
};

// Keeps every notice (on any thread).
class RecordingNotices : public plat::DesktopNotifications {
public:
    void deliver(const plat::DesktopNotice& notice) override {
        std::lock_guard guard(mutex);
        notices.push_back(notice);
    }
    // The handler is discarded, so nothing recorded here can be activated.
    void setActivationHandler(plat::NoticeActivation) override {}
    bool usesNotificationService() const override { return false; }
    // Returns a copy made under the lock, so the caller can walk it while further notices arrive.
    std::vector<plat::DesktopNotice> all() {
        std::lock_guard guard(mutex);
        return notices;
    }
    std::mutex mutex;
    std::vector<plat::DesktopNotice> notices;
};

// Notes the request and delivers nothing; a test that wants the agent set up afterwards has to
// call the center's set-up itself.
class RecordingProvisioning : public lumoro::SipProvisioningSource {
public:
    void postGetSipAsync(const std::string& token) override { tokens.push_back(token); }
    std::vector<std::string> tokens;
};

// Counts the posts of one name on the bus or the default centre.
class PostCounter {
public:
    // The callback captures `this`, so the counter must stay in place and the notification center
    // must outlive it.
    PostCounter(lumoro::NotificationCenter& center, const std::string& name) : center_(center) {
        center.addObserver(token_, name, [this](const lumoro::NotificationEvent& event) {
            std::lock_guard guard(mutex_);
            events_.push_back(event);
        });
    }
    // Without this removal a later post would call into a destroyed counter.
    ~PostCounter() { center_.removeObserver(token_.get()); }
    size_t count() {
        std::lock_guard guard(mutex_);
        return events_.size();
    }
    std::vector<lumoro::NotificationEvent> events() {
        std::lock_guard guard(mutex_);
        return events_;
    }

private:
    lumoro::NotificationCenter& center_;
    // Its value is not read; the pointer only identifies this observer, and the same one is used
    // to add and remove it.
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
    std::mutex mutex_;
    std::vector<lumoro::NotificationEvent> events_;
};

// One service on a fresh store, defaults and REST client.
class TelephonyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the store, the secrets and the defaults all keep their files in this
        // folder.
        folder = std::make_unique<testsupport::TempDir>();
        store = std::make_unique<lumoro::sqlBase>(
            folder->path(), lumoro::SecretStore::openFile(*folder / "secrets.dat", *folder / "secrets.key"));
        defaults = std::make_unique<plat::UserDefaults>(*folder / "defaults.json");
        defaults->set("myPhone", "alice");
        store->setMCallId(std::string("alice"));
        // The standard defaults are not the fixture's own, so this is written for each test;
        // otherwise a CA file set by one test would still apply in the next.
        plat::UserDefaults::standard().set(lumoro::settings::kCaFile, service.caFile().string());
        api.setMUim(service.hostAndPort());
        api.setMUrlRoot(service.url("/restapi/"));
        api.setMWebRoot(service.url("/web/"));
        // The keep-alive check passes this token on when it asks for provisioning, so tests expect
        // "token-1" in RecordingProvisioning.
        api.setMToken("token-1");
        // Holds plain pointers to fixture members, which must therefore live longer than the
        // center.
        lumoro::TelephonyContext context{store.get(), &api, defaults.get(), nullptr};
        lumoro::TelephonyLinks links{screens, directory, provisioning, notices};
        center = lumoro::phoneCallCenter::create(context, links);
        // Fractions of a second, so that tests waiting for these delays finish quickly.
        lumoro::TelephonyTimings timings;
        timings.callRetryDelaySeconds = 0.2;
        timings.meetingPromptDelaySeconds = 0.3;
        timings.previewResizeDelaySeconds = 0.1;
        center->setTimings(timings);
    }
    void TearDown() override {
        center->tearDownSip();
        // Gives work queued by the tear-down a moment to run while the center still exists.
        uitest::pumpFor(0.05);
        center.reset();
    }
    // The center's clock, from `start` on, set through the answer; it lives
    // with the fixture, as long as the center (its tear-down reads it too).
    int32_t& useClock(int32_t start) {
        clockNow_ = start;
        center->setClock([this] { return clockNow_; });
        return clockNow_;
    }

    // Members are destroyed in reverse order, so the service outlasts the REST client, and the
    // folder outlasts the store and the defaults.
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    std::unique_ptr<testsupport::TempDir> folder;
    std::unique_ptr<lumoro::sqlBase> store;
    std::unique_ptr<plat::UserDefaults> defaults;
    lumoro::lumRestfulAPI api;
    std::shared_ptr<RecordingScreens> screens = std::make_shared<RecordingScreens>();
    std::shared_ptr<FixedDirectory> directory = std::make_shared<FixedDirectory>();
    std::shared_ptr<RecordingProvisioning> provisioning = std::make_shared<RecordingProvisioning>();
    std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
    std::shared_ptr<lumoro::phoneCallCenter> center;
    int32_t clockNow_ = 0;
};

// The same with kamailio and the far end, started once per test program.
class TelephonySipTest : public TelephonyTest {
protected:
    static void SetUpTestSuite() {
        kamailio_ = new testsupport::Kamailio();
        if (!kamailio_->start()) {
            // Kept as text for SetUp to report, since `far_` stays null after this return.
            setupError_ = kamailio_->error();
            return;
        }
        testsupport::useSilentSoundDevices();
        far_ = new enginetest::FarEnd();
        // Bob registers over UDP with the same password that sipInfo gives alice.
        if (!far_->start("bob", kamailio_->domain(), kamailio_->registrar("udp"), kamailio_->proxy("udp"),
                         kamailio_->password())) {
            setupError_ = "the far end did not register";
        }
    }
    static void TearDownTestSuite() {
        // The agent goes first, then the far end, then kamailio, so that both user agents end
        // while their server still runs.
        lumoro::teardownuac();
        delete far_;
        far_ = nullptr;
        lumoro::engine_set_sound_device_catalog({});
        delete kamailio_;
        kamailio_ = nullptr;
    }
    void SetUp() override {
        // Must precede the lock below, which dereferences `far_`.
        ASSERT_TRUE(setupError_.empty()) << setupError_;
        TelephonyTest::SetUp();
        // The far end outlives single tests, so a call left from an earlier one would otherwise
        // satisfy farIncoming at once.
        std::lock_guard lock(far_->mutex);
        far_->incoming.clear();
        far_->events.clear();
    }

    static plat::Value proxy(const std::string& transport, int port) {
        return {{"host", "127.0.0.1"}, {"transport", transport}, {"port", port}};
    }
    // Keeps the proxies in the order given, which matters for the fallback tests: they list TLS or
    // TCP first and UDP second. A test can overwrite "phone" and "sip_authid" to log in as someone
    // else.
    plat::Value sipInfo(std::vector<plat::Value> proxies) const {
        return {{"phone", "alice"},
                {"sip_passwd", kamailio_->password()},
                {"sip_realm", kamailio_->domain()},
                {"sip_authid", "alice"},
                {"sip_proxies", proxies}};
    }
    // Sets the agent up on kamailio's UDP port and waits for the registration.
    bool setUpOnUdp() {
        center->setUpWithSipInfo(sipInfo({proxy("UDP", kamailio_->udpPort())}), {});
        // A failed set-up returns false at once instead of waiting ten seconds for a registration
        // that cannot come.
        return center->mUacSetup() && uitest::pumpUntil([&] { return center->mLastRegisterSucess() != 0; }, 10);
    }
    // A call from the far end to alice; the far end's call id.
    int farCalls(const lumoro::stack::HeaderList& headers = {}) {
        // Stays -1 if callMake writes no id.
        int farCall = -1;
        far_->endpoint.callMake(far_->accountId, "sip:alice@" + kamailio_->domain(), headers, &farCall, 0);
        return farCall;
    }
    // Waits for a far-end call state ("CONFIRMED", "DISCONNECTED", ...).
    bool farReaches(int farCall, lumoro::stack::InviteState state) {
        return far_->waitFor([&] {
            // Looks through all recorded events, not just the latest, so a state the call has
            // already passed also counts.
            for (const auto& [id, event] : far_->events)
                if (id == farCall && event.state == state) return true;
            return false;
        }, 10);
    }
    // The far end's newest incoming call.
    std::optional<lumoro::stack::IncomingCall> farIncoming() {
        // Waits for any recorded call, so when the test already had one this returns immediately,
        // possibly before a newer call arrives.
        if (!far_->waitFor([&] { return !far_->incoming.empty(); }, 10)) return std::nullopt;
        std::lock_guard lock(far_->mutex);
        return far_->incoming.back();
    }
    // Sends a SIP MESSAGE from the far end to alice.
    void farSends(const std::string& body) {
        // Reports no result; the test has to wait for the effect on the center's side.
        far_->endpoint.sendPager(far_->accountId, "sip:alice@" + kamailio_->domain(), "text/plain", body);
    }

    // Only declared here; ProvisioningTest.cpp holds the single definition of these three.
    static testsupport::Kamailio* kamailio_;
    static enginetest::FarEnd* far_;
    static std::string setupError_;
};

}  // namespace teltest
