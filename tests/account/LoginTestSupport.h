#pragma once
// What the login tests share: the HTTPS test service answering every step of
// the login chain for one account, a real store file with its secret store,
// private user defaults and local folders, the REST clients and, where a test
// needs the SIP engine, a telephony service (kamailio on loopback when a test
// asks for it). A recording host stands in for the login screen.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/login/AccountContext.h"
#include "account/login/LoginChain.h"
#include "account/login/LoginChainHost.h"
#include "account/login/StandardLocalFolders.h"
#include "platform/core/UserDefaults.h"
#include "service/HttpClient.h"
#include "service/ServiceSettings.h"
#include "service/bizcardRestfullAPI.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "uitest/UiTestEnvironment.h"

namespace logintest {

using testsupport::Reply;

// The account the test service knows, with values distinctive enough to grep for.
struct TestAccount {
    std::string identifier = "7881234567";
    std::string password = "Pa55-Login-4711";
    std::string phone = "7881234567";
    std::string userName = "alice.pbx";
    std::string accessToken = "AccTok-9f8e7d6c5b4a";
    std::string refreshToken = "RefTok-1a2b3c4d5e6f";
    std::string sipPassword = "SipPw-0c1d2e3f4a5b";
    std::string turnPassword = "TurnPw-77aa88bb99cc";
    std::string turnUser = "turn-user-alice";
};

// The paths the chain's requests reach, in chain order.
namespace paths {
inline constexpr const char* kLookup = "/dc/RetreiveUserDomainInfo/";
inline constexpr const char* kToken = "/restapi/oauth/token/pbx/";
inline constexpr const char* kProvisioning = "/restapi/provisioning/pbx/";
inline constexpr const char* kSecondary = "/new/rest/app/token/user/getUserSecondaryList";
inline constexpr const char* kOffline = "/restapi/messaging/";
inline constexpr const char* kMessaging = "/v1.4/instant/messaging";
inline constexpr const char* kImport = "/restapi/mobrik/import/";
inline std::string userInfo(const std::string& phone) { return "/php/LumoroUserInfo/" + phone + "/0"; }
inline std::string codecs(const std::string& phone) { return "/php/GetMobileCodec/" + phone + "/0"; }
}  // namespace paths

// Records what the chain asks of its screen.
class RecordingHost : public lumoro::LoginChainHost {
public:
    void loginChainBusy() override { events.push_back("busy"); busy = true; }
    void loginChainIdle() override { events.push_back("idle"); busy = false; }
    void focusUserNameField() override { ++focusRequests; }
    void resignFieldFocus() override {}
    std::string userNameFieldText() override { return typedName; }
    std::string passwordFieldText() override { return typedPassword; }
    void showLoginFailure(lumoro::LoginFailure failure) override { failures.push_back(failure); }
    void loginSucceeded() override { ++mainWindows; }

    std::vector<std::string> events;
    std::vector<lumoro::LoginFailure> failures;
    std::string typedName, typedPassword;
    bool busy = false;
    int focusRequests = 0;
    int mainWindows = 0;
};

// The second session (helper/login_session.cc) as a child process with a
// private HOME of its own; everything it writes lands in one output file.
class SessionProcess {
public:
    explicit SessionProcess(std::filesystem::path home);
    ~SessionProcess();
    bool start(const std::vector<std::string>& arguments);
    // Pumps the main loop until the child ended; false when it still runs after `seconds`.
    bool waitForExit(double seconds);
    bool waitForOutput(const std::string& fragment, double seconds);
    int exitStatus() const { return status_; }
    std::string output() const;
    const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path home_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// Every file below `folder` whose bytes hold `secret`, as paths.
std::vector<std::string> filesHolding(const std::filesystem::path& folder, const std::string& secret);

class LoginTest : public ::testing::Test {
protected:
    LoginTest();
    ~LoginTest() override;

    // The domain record that points every root at the test service.
    plat::Value domainRecord() const;
    plat::Value provisioningReply() const;
    plat::Value userObject() const;
    // Every route of the chain answered for `account`, the SIP proxy at
    // `sipPort` over UDP (kamailio's after withKamailio, else nothing answers).
    void answerEveryStep();
    // Points the provisioning at kamailio; false when it cannot run here.
    bool withKamailio();
    // The telephony service the chain starts the engine with.
    void withTelephony();
    // kamailio on loopback for the whole test program; false when it cannot run.
    static testsupport::Kamailio* kamailio();

    std::shared_ptr<lumoro::LoginChain> makeChain(lumoro::LoginChain::Kind kind = lumoro::LoginChain::Kind::LoginScreen);
    // Runs the chain and waits until its host is idle again or the main window came.
    void loginAndWait(lumoro::LoginChain& chain, const std::string& identifier, const std::string& password);
    std::vector<std::string> requestPaths() const;
    // The paths of the chain's steps only (the offline messages and secondary list included).
    size_t countOf(const std::string& method, const std::string& path) const {
        return service.requestsTo(method, path).size();
    }
    bool waitForRequests(const std::string& method, const std::string& path, size_t count, double seconds = 10) {
        return uitest::pumpUntil([&] { return countOf(method, path) >= count; }, seconds);
    }
    std::filesystem::path userInfoFile() const;

    TestAccount account;
    testsupport::TempDir temp;
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    lumoro::StandardLocalFolders folders{temp / "app"};
    std::unique_ptr<lumoro::sqlBase> store;
    std::unique_ptr<plat::UserDefaults> defaults;
    lumoro::lumRestfulAPI api;
    lumoro::bizcardRestfullAPI cards;
    std::shared_ptr<lumoro::phoneCallCenter> center;
    lumoro::AccountContext context = lumoro::AccountContext::unlinked();
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    uint16_t sipPort = 9;
    std::string sipRealm = "lumoro.test";
};

}  // namespace logintest
