// Bringing the SIP account back after the keep-alive check found no user
// agent, against the HTTPS test service: what a run fetches and in which
// order, what it leaves alone, failures, and one run at a time.

#include <algorithm>
#include <gtest/gtest.h>

#include "LoginTestSupport.h"
#include "account/login/SipReprovisioning.h"
#include "account/login/StoredUserInformation.h"
#include "account/login/loginAPI.h"
#include "platform/core/Log.h"

using namespace lumoro;
using namespace logintest;

class ReprovisioningTest : public LoginTest {
protected:
    void SetUp() override {
        answerEveryStep();
        withTelephony();
        // The session of the last login: its token, roots, call id and values.
        bool applied = false;
        api.updateUserDomainInfo(account.identifier, domainRecord(), [&](bool done, const auto&) { applied = done; });
        ASSERT_TRUE(applied);
        api.setMToken(account.accessToken);
        store->setMCallId(account.phone);
        store->setIsHaveCallCenter(true);
        store->setPermissionType(3);
        store->setMMobileCodecArray({lumMobileCodec{"PCMU", 100}});
    }
    std::vector<std::string> pathsOf(const std::vector<std::string>& wanted) const {
        std::vector<std::string> seen;
        for (const std::string& path : requestPaths())
            if (std::find(wanted.begin(), wanted.end(), path) != wanted.end()) seen.push_back(path);
        return seen;
    }
};

TEST_F(ReprovisioningTest, ARunStartsTheEngineAndSendsOneNoticeButStoresNothing) {
    // The new user information differs from the last login's session values.
    plat::Value changed = userObject();
    changed["call_center_auth"] = "0";
    changed["permission"] = "1";
    service.reply("GET", paths::userInfo(account.phone),
                  Reply::json({{"response", {{"status", "ok"}, {"user", changed}}}}));
    plat::log::Capture log;

    loginAPI::make(context)->postGetSipAsync(account.accessToken);
    ASSERT_TRUE(waitForRequests("GET", paths::kImport, 1)) << "the card import follows the notice";
    uitest::pumpFor(context.timings.loginNoticeDelaySeconds + 0.2);

    // Provisioning, then codecs; then the offline messages and the user
    // information, and the notice with the import after its delay. Those four
    // leave on connections of their own, so a loaded machine may deliver the
    // user information after the notice: their arrival order is not ours.
    auto inPairs = [](std::vector<std::string> paths) {
        if (paths.size() == 6) std::sort(paths.begin() + 2, paths.end());
        return paths;
    };
    const std::vector<std::string> wanted = {paths::kProvisioning, paths::codecs(account.phone), paths::kOffline,
                                             paths::userInfo(account.phone), paths::kMessaging, paths::kImport};
    EXPECT_EQ(inPairs(pathsOf(wanted)), inPairs(wanted));
    EXPECT_EQ(countOf("POST", paths::kMessaging), 1u) << "exactly one login notice";
    EXPECT_EQ(countOf("POST", paths::kSecondary), 0u);
    EXPECT_TRUE(center->mUacSetup());
    // The two codecs of the reply, in reply order.
    ASSERT_EQ(store->mMobileCodecArray().size(), 2u);
    EXPECT_EQ(store->mMobileCodecArray()[0].codec, "PCMU");
    EXPECT_EQ(store->mMobileCodecArray()[1].codec, "OPUS");
    // The file is written, the session values stay those of the last login.
    EXPECT_TRUE(std::filesystem::exists(userInfoFile()));
    EXPECT_TRUE(store->IsHaveCallCenter());
    EXPECT_EQ(store->permissionType(), 3);
    // Nothing of the provisioning is stored.
    EXPECT_EQ(store->getUserInfoCount(), 0);
    EXPECT_EQ(store->getSipInfoCount(), 0);
    EXPECT_EQ(defaults->string("myPhone"), "");
    for (const std::string& secret : {account.accessToken, account.sipPassword, account.turnPassword})
        EXPECT_FALSE(log.contains(secret)) << "the log holds a secret";
}

TEST_F(ReprovisioningTest, FailedProvisioningOrCodecsChangeNothingElse) {
    struct Case {
        const char* name;
        std::string path;
        Reply reply;
        bool engineStarts;
    };
    const Case cases[] = {
        {"provisioning closed", paths::kProvisioning, Reply::closedConnection(), false},
        {"provisioning HTML page", paths::kProvisioning, Reply::text("<html>502</html>", "text/html", 502), false},
        {"provisioning without an account", paths::kProvisioning, Reply::json({{"phone", 7}}), false},
        {"codecs 500", paths::codecs(account.phone), Reply::json({{"error", "x"}}, 500), true},
        {"codecs empty", paths::codecs(account.phone),
         Reply::json({{"response", {{"status", "ok"}, {"codecs", plat::Value::array()}}}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerEveryStep();
        service.clearRequests();
        center->tearDownSip();
        store->setMMobileCodecArray({lumMobileCodec{"PCMU", 100}});
        service.reply("GET", c.path, c.reply);
        bool done = false;
        auto run = loginAPI::make(context);
        run->setEngineStepDone([&] { done = true; });
        run->postGetSipAsync(account.accessToken);
        ASSERT_TRUE(uitest::pumpUntil([&] { return done; }, 10));
        // A started engine is followed by the notice; without one, none comes.
        if (c.engineStarts) EXPECT_TRUE(waitForRequests("POST", paths::kMessaging, 1));
        uitest::pumpFor(context.timings.loginNoticeDelaySeconds + 0.3);
        EXPECT_EQ(center->mUacSetup(), c.engineStarts);
        EXPECT_EQ(countOf("POST", paths::kMessaging), c.engineStarts ? 1u : 0u);
        ASSERT_EQ(store->mMobileCodecArray().size(), 1u) << "the session keeps its codec list";
        EXPECT_EQ(store->mMobileCodecArray()[0].codec, "PCMU");
    }
}

TEST_F(ReprovisioningTest, ChecksWhileARunIsUnderWayStartNoOther) {
    Reply slow = Reply::json(provisioningReply());
    slow.delay = std::chrono::milliseconds(500);
    service.reply("GET", paths::kProvisioning, slow);
    Reply slowCodecs = Reply::json({{"response", {{"status", "ok"}, {"codecs", plat::Value::array()}}}});
    slowCodecs.delay = std::chrono::milliseconds(800);
    service.reply("GET", paths::codecs(account.phone), slowCodecs);
    auto reprovisioning = std::make_shared<SipReprovisioning>(context);
    SipProvisioningSource& source = *reprovisioning;
    source.postGetSipAsync(account.accessToken);
    source.postGetSipAsync(account.accessToken);
    EXPECT_TRUE(reprovisioning->isRunning());
    ASSERT_TRUE(waitForRequests("GET", paths::codecs(account.phone), 1));
    ASSERT_TRUE(reprovisioning->isRunning()) << "the codec reply is still on its way";
    source.postGetSipAsync(account.accessToken);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !reprovisioning->isRunning(); }, 10));
    ASSERT_TRUE(waitForRequests("POST", paths::kMessaging, 1));
    uitest::pumpFor(context.timings.loginNoticeDelaySeconds + 0.3);
    EXPECT_EQ(countOf("GET", paths::kProvisioning), 1u);
    EXPECT_EQ(countOf("POST", paths::kMessaging), 1u);

    // Once the engine step is done, the next check runs again.
    source.postGetSipAsync(account.accessToken);
    ASSERT_TRUE(waitForRequests("POST", paths::kMessaging, 2));
    EXPECT_EQ(countOf("GET", paths::kProvisioning), 2u);
}
