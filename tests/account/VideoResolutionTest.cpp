// The resolution menu's choice against kamailio: one settings row, the size
// handed to the engine and a new registration; under a live call the
// restart waits for the call's end.

#include "LoginTestSupport.h"
#include "account/tab/VideoResolutionChoice.h"
#include "sipengine/engine/Codecs.h"

using namespace logintest;

namespace {

// Adds a registration on the local SIP server to the login fixture, and two counters that let a
// test see the effect from outside: requests in the server's log and rows in the settings table.
class VideoResolutionTest : public LoginTest {
protected:
    // Sets up telephony with the account's own phone as user and authentication id and one UDP
    // proxy on the loopback address. It waits up to 10 seconds for the registration, and only if
    // the engine was set up at all. The callers skip their test when this gives false.
    bool registerOnKamailio() {
        if (!withKamailio()) return false;
        withTelephony();
        store->setUserid(1);
        plat::Value sipInfo{{"phone", account.phone},
                            {"sip_passwd", account.sipPassword},
                            {"sip_realm", sipRealm},
                            {"sip_authid", account.phone},
                            {"sip_proxies", plat::Value::array({{{"host", "127.0.0.1"}, {"transport", "UDP"}, {"port", sipPort}}})}};
        center->setUpWithSipInfo(sipInfo, {});
        return center->mUacSetup() && uitest::pumpUntil([&] { return center->mLastRegisterSucess() != 0; }, 10);
    }
    // The count only grows, so a test notes it before an action and waits for more. The "@" ends
    // the match at the full number: for phone 100, a request from 1001@ is not counted.
    size_t registers() const { return kamailio()->countInLog("REQ REGISTER proto=udp from=sip:" + account.phone + "@"); }
    // Counts rows instead of reading the value, because a lookup by name would look the same with
    // a duplicate row present.
    size_t settingRows() const {
        return static_cast<size_t>(store->connection().queryInteger("SELECT COUNT(*) FROM SettingTab WHERE Setting_Name = ?",
                                         {std::string(lumoro::kVideoResolutionSetting)}));
    }
};

TEST_F(VideoResolutionTest, ChoiceStoresOneRowSetsTheSizeAndRegistersAgain) {
    if (!registerOnKamailio()) GTEST_SKIP() << "kamailio cannot run here";
    auto choice = lumoro::VideoResolutionChoice::make(*store, *center);
    // The same option twice on purpose: the second choice has to replace the row rather than add
    // one, and has to register again although the size did not change.
    for (const auto& option : {lumoro::kVideoResolutionOptions[2], lumoro::kVideoResolutionOptions[2]}) {
        const size_t before = registers();
        choice->choose(option);
        EXPECT_EQ(store->getSetting(lumoro::kVideoResolutionSetting), std::optional<std::string>(option.text));
        EXPECT_EQ(settingRows(), 1u);
        EXPECT_EQ(lumoro::mainVideoSettings().width, option.width);
        EXPECT_EQ(lumoro::mainVideoSettings().height, option.height);
        EXPECT_EQ(lumoro::mainVideoSettings().frameRate, 15);
        // The request reaches the server's log some time after choose() returns, hence the wait.
        EXPECT_TRUE(uitest::pumpUntil([&] { return registers() > before; }, 10)) << "a new REGISTER";
        EXPECT_TRUE(center->mUacSetup());
    }
}

TEST_F(VideoResolutionTest, RestartWaitsWhileACallIsLive) {
    if (!registerOnKamailio()) GTEST_SKIP() << "kamailio cannot run here";
    // A call to the account itself rings here: two live legs, nobody answers.
    const int callId = center->call(account.phone, false, false, false);
    ASSERT_GE(callId, 0);
    ASSERT_TRUE(uitest::pumpUntil([&] { return center->callArray().size() >= 2; }, 10));
    auto choice = lumoro::VideoResolutionChoice::make(*store, *center);
    // Noted once the call is up, so earlier registrations do not count.
    const size_t before = registers();
    choice->choose(lumoro::kVideoResolutionOptions[0]);
    EXPECT_EQ(store->getSetting(lumoro::kVideoResolutionSetting), std::optional<std::string>("QVGA(320x240)"));
    // The choice itself is stored at once; only the restart of the engine is held back.
    EXPECT_TRUE(choice->restartPending());
    // Gives a restart that came too early time to show in the log.
    uitest::pumpFor(1.0);
    EXPECT_EQ(registers(), before) << "no restart under the call";
    EXPECT_FALSE(center->callArray().empty()) << "the call is still there";

    center->endCall(callId, false);
    // Two waits, because the pending mark is cleared before the new request has to be in the
    // server's log.
    EXPECT_TRUE(uitest::pumpUntil([&] { return !choice->restartPending(); }, 15));
    EXPECT_TRUE(uitest::pumpUntil([&] { return registers() > before; }, 10)) << "the deferred REGISTER";
}

}  // namespace
