// The login chain against the HTTPS test service (and kamailio where the SIP
// engine must register): the steps in order and what each stores, the
// lookup's fallbacks, the offline session, refusals and malformed replies at
// every step, temporary logins, the PBX window's kind of the chain, and the
// form bodies.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "LoginTestSupport.h"
#include "account/login/LoginUserInfo.h"
#include "account/login/StoredUserInformation.h"
#include "account/login/cacheData.h"
#include "platform/core/Log.h"
#include "sipengine/engine/Accounts.h"

using namespace lumoro;
using namespace logintest;

namespace {

// Reads the file as raw bytes, so two calls can be compared byte for byte. A file that cannot be
// opened gives an empty string rather than an error.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stored columns that must never hold a secret.
std::vector<std::string> secretColumns(sqlBase& store) {
    std::vector<std::string> values;
    // The columns are read through the raw connection on purpose: getUserInfoByPhone() returns the
    // password from the secret store, so its result cannot show whether the column itself is
    // empty.
    store.connection().query("SELECT User_Password, Access_Token, Refresh_Token FROM UserInfoTab", {},
                             [&](const SqlRow& row) {
                                 for (int column = 0; column < 3; ++column) values.push_back(row.text(column));
                                 return true;
                             });
    store.connection().query("SELECT Sip_Password FROM SipInfoTab", {}, [&](const SqlRow& row) {
        values.push_back(row.text(0));
        return true;
    });
    return values;
}

// The order matters to the test below: the first five entries must arrive exactly like this, while
// the last two may swap, so a new step belongs before that pair unless it too leaves with them.
const std::vector<std::string> kChainSteps = {paths::kLookup,
                                              paths::kToken,
                                              paths::kProvisioning,
                                              paths::userInfo("7881234567"),
                                              paths::codecs("7881234567"),
                                              paths::kSecondary,
                                              paths::kOffline};

}  // namespace

class LoginChainTest : public LoginTest {
protected:
    // Filters the recorded requests down to the chain's own steps and keeps both their order of
    // arrival and repeats. A step sent twice therefore makes the list longer than kChainSteps
    // instead of going unnoticed.
    std::vector<std::string> chainStepPaths() const {
        std::vector<std::string> steps;
        for (const std::string& path : requestPaths())
            if (std::find(kChainSteps.begin(), kChainSteps.end(), path) != kChainSteps.end()) steps.push_back(path);
        return steps;
    }
};

TEST_F(LoginChainTest, LoginRunsEveryStepInOrderStoresTheAccountAndRegisters) {
    testsupport::Kamailio* registrar = kamailio();
    // The null test comes first, as the registrar pointer is used further down. Without kamailio
    // the test is skipped, not failed.
    if (!registrar || !withKamailio()) GTEST_SKIP() << "kamailio cannot run here";
    answerEveryStep();
    withTelephony();
    // The capture starts before the chain is made, so the search for secrets at the end of the
    // test covers the whole login, including the engine's start and its registration.
    plat::log::Capture log;
    // The registrar's log may already hold registrations of this number from earlier tests. The
    // count taken here is the baseline: if it is 3, the wait near the end asks for a fourth line.
    const size_t registersBefore = registrar->countInLog("REQ REGISTER proto=udp from=sip:7881234567@");
    auto chain = makeChain();
    bool engineStarted = false;
    chain->setMCallBack([&] { engineStarted = true; });

    // The blanks around the number are deliberate. The requests must carry the trimmed
    // "7881234567", while the "username" default keeps the text with its blanks.
    loginAndWait(*chain, " 7881234567 ", account.password);
    ASSERT_EQ(host->mainWindows, 1) << ::testing::PrintToString(host->failures);
    ASSERT_TRUE(waitForRequests("GET", paths::kOffline, 1));
    ASSERT_TRUE(waitForRequests("POST", paths::kSecondary, 1));
    EXPECT_TRUE(engineStarted);
    // The last two leave together once the engine starts, on connections of
    // their own: they may reach the service in either order.
    std::vector<std::string> steps = chainStepPaths();
    // The size is asserted before the sort because end() - 2 needs at least two elements. With
    // seven steps only positions 5 and 6 are sorted in both lists, so positions 0 to 4 still have
    // to match in order.
    ASSERT_EQ(steps.size(), kChainSteps.size()) << ::testing::PrintToString(steps);
    std::sort(steps.end() - 2, steps.end());
    std::vector<std::string> expected = kChainSteps;
    std::sort(expected.end() - 2, expected.end());
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(service.requestsTo("POST", paths::kLookup).at(0).field("identifier"), "7881234567");
    EXPECT_EQ(service.requestsTo("POST", paths::kToken).at(0).field("username"), "7881234567");
    EXPECT_EQ(service.requestsTo("GET", paths::kProvisioning).at(0).header("Authorization"),
              "Bearer " + account.accessToken);

    // The row is looked up by the provisioned phone number, and its ID must be the session's user
    // id, which ties the stored account to the running session.
    auto row = store->getUserInfoByPhone(account.phone);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->userName, account.userName) << "the provisioned name replaces the typed one";
    EXPECT_EQ(row->loginType, 8);
    EXPECT_EQ(row->userPassword, account.password) << "read back from the secret store";
    EXPECT_EQ(store->userid(), row->ID);
    // Checks three values for each account row and one for each SIP row. The passwords compared
    // above and below are complete, so they must come from somewhere other than these columns.
    for (const std::string& stored : secretColumns(*store)) EXPECT_EQ(stored, "") << "no secret in a column";
    auto sip = store->getSipInfo();
    ASSERT_TRUE(sip);
    EXPECT_EQ(sip->sipPhone, account.phone);
    EXPECT_EQ(sip->sipPassword, account.sipPassword);
    // The provisioned proxy port has to be the port the local kamailio listens on, or the
    // registration awaited below could not reach it.
    EXPECT_EQ(sip->sipProxiesPort1, std::to_string(registrar->udpPort()));

    EXPECT_TRUE(std::filesystem::exists(temp / "app" / "domaincontroller" / "7881234567.dc"));
    ASSERT_TRUE(std::filesystem::exists(userInfoFile()));
    struct stat info {};
    ASSERT_EQ(::stat(userInfoFile().c_str(), &info), 0);
    // st_mode also holds the file type, so the mask keeps just the nine permission bits. 0600
    // means that the owner may read and write and nobody else may do either.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_EQ(store->mCallId(), account.phone);
    EXPECT_TRUE(store->mIsLogin());
    EXPECT_TRUE(store->IsHaveCallCenter());
    EXPECT_EQ(store->permissionType(), 3);
    EXPECT_EQ(store->audio_support_p2p(), 1);
    // An assertion rather than an expectation, because the next line indexes element 1.
    ASSERT_EQ(store->mMobileCodecArray().size(), 2u);
    EXPECT_EQ(store->mMobileCodecArray()[1].codec, "OPUS");
    EXPECT_EQ(defaults->integer("lastlogintype"), 8);
    EXPECT_EQ(defaults->string("username"), " 7881234567 ") << "the field's text as typed";
    EXPECT_EQ(defaults->string("myPhone"), account.phone);
    EXPECT_EQ(api.mToken(), account.accessToken);
    EXPECT_EQ(cards.mToken(), account.accessToken);
    EXPECT_EQ(cards.mActiveNumber(), account.phone);
    EXPECT_EQ(cacheData::shareCacheData().mSipInfo().value("phone", ""), account.phone);
    EXPECT_TRUE(registrar->waitForLog("REQ REGISTER proto=udp from=sip:7881234567@", 10, registersBefore + 1));
    // The line in kamailio's log shows just that a REGISTER arrived. This second wait shows that
    // the answer came back and the center noted a successful registration.
    EXPECT_TRUE(uitest::pumpUntil([&] { return center->mLastRegisterSucess() != 0; }, 10));

    // Runs last, after the registration, so that the log lines of the SIP sign-in are searched for
    // the secrets as well.
    for (const std::string& secret : {account.accessToken, account.refreshToken, account.sipPassword,
                                      account.turnPassword, account.password}) {
        EXPECT_FALSE(log.contains(secret)) << "the log holds a secret";
    }
}

TEST_F(LoginChainTest, FailedLookupGoesToTheSavedDomainOtherwiseLooksUpByName) {
    answerEveryStep();
    // Replaces the good lookup answer with what a gateway would send: an error status and a body
    // that is not JSON. It stays in force for both halves of the test.
    service.reply("POST", paths::kLookup, Reply::text("<html><body>Bad gateway</body></html>", "text/html", 502));
    auto chain = makeChain();

    // Without a saved domain file: the lookup, then the lookup by user name, no token.
    loginAndWait(*chain, account.identifier, account.password);
    EXPECT_TRUE(waitForRequests("POST", paths::kLookup, 2));
    // Both lookups have arrived by now. The extra time lets a third lookup or a token request show
    // up, without which the exact counts below would prove little.
    uitest::pumpFor(0.2);
    auto lookups = service.requestsTo("POST", paths::kLookup);
    ASSERT_EQ(lookups.size(), 2u);
    // The first lookup carries the type found from the identifier, "0" for a service number. The
    // fallback by user name always carries "3" in these tests, which is how the two are told
    // apart.
    EXPECT_EQ(lookups[0].field("type"), "0");
    EXPECT_EQ(lookups[1].field("type"), "3");
    EXPECT_EQ(countOf("POST", paths::kToken), 0u);
    EXPECT_EQ(host->failures, std::vector<LoginFailure>{LoginFailure::LookupFailed});
    EXPECT_FALSE(host->busy);

    // A saved domain file: its roots serve the token request.
    service.clearRequests();
    api.updateUserDomainInfo(account.identifier, domainRecord(), nullptr);
    ASSERT_TRUE(std::filesystem::exists(temp / "app" / "domaincontroller" / "7881234567.dc"));
    // Points the current root at an address where the test service does not listen. The token
    // request can then reach the service only if the chain took its roots from the saved domain
    // file.
    api.setMUrlRoot("https://127.0.0.1:1/elsewhere/");
    loginAndWait(*chain, account.identifier, account.password);
    EXPECT_EQ(host->mainWindows, 1);
    // One lookup, not two: with a saved domain the chain goes straight from the failed lookup to
    // the token and skips the lookup by name.
    EXPECT_EQ(countOf("POST", paths::kLookup), 1u);
    EXPECT_EQ(countOf("POST", paths::kToken), 1u);
}

TEST_F(LoginChainTest, TheLookupByNameSavesTheDomainForTheNextAttempt) {
    answerEveryStep();
    // Answers by the form's type: the ordinary lookup gets a 500, the one by name a domain record.
    // The first login thus fails over to the name, and the second again fails its ordinary lookup
    // but finds the saved file.
    service.handle("POST", paths::kLookup, [this](const testsupport::RecordedRequest& request) {
        if (request.field("type") != "3") return Reply::json({{"error", "internal"}}, 500);
        return Reply::json({{"response", {{"status", "ok"}, {"domains", plat::Value::array({domainRecord()})}}}});
    });
    auto chain = makeChain();
    loginAndWait(*chain, account.identifier, account.password);
    ASSERT_TRUE(waitForRequests("POST", paths::kLookup, 2));
    ASSERT_TRUE(uitest::pumpUntil(
        [&] { return std::filesystem::exists(temp / "app" / "domaincontroller" / "7881234567.dc"); }, 5));
    // The lookup by name only saves the domain; it does not carry the same attempt on to the
    // token. The user's next attempt does that, as the second login shows.
    EXPECT_EQ(countOf("POST", paths::kToken), 0u);

    loginAndWait(*chain, account.identifier, account.password);
    EXPECT_EQ(host->mainWindows, 1);
    EXPECT_EQ(countOf("POST", paths::kToken), 1u);
}

TEST_F(LoginChainTest, UnreachableTokenServiceGivesTheOfflineSessionOnlyWithTheStoredPassword) {
    answerEveryStep();
    lumUserInfo stored;
    stored.phoneNumber = account.identifier;
    stored.userPassword = account.password;
    stored.userLoginTime = sqlBase::getCurrentTime();
    ASSERT_GT(store->saveUserInfo(stored), 0);
    // The offline session takes its call id and directory user from this file, so it is written
    // before the login, as a successful earlier sign-in would have left it.
    StoredUserInformation(context).write(userObject());
    // Clears the session's call id and user id, so that the values checked at the end can only
    // have been set by the offline session and not by the preparation above.
    store->setMCallId(std::nullopt);
    store->setUserid(0);
    // A dropped connection, not a refusal: the offline session is for a service that cannot be
    // reached. An answer with an error code ends the login instead.
    service.reply("POST", paths::kToken, Reply::closedConnection());

    // A wrong password: one retry, then the end.
    auto chain = makeChain();
    // Hands the chain the stored account, whose password is what the typed one can be compared
    // with once the service cannot answer.
    chain->setUserInfo(store->getLastLoginUserInfo());
    int callbacks = 0;
    chain->setMCallBack([&] { ++callbacks; });
    loginAndWait(*chain, account.identifier, "not-the-password");
    uitest::pumpFor(0.3);
    // Two requests are the first try and its single retry. The short pumping before leaves time
    // for a third one to show up.
    EXPECT_EQ(countOf("POST", paths::kToken), 2u);
    EXPECT_EQ(host->failures, std::vector<LoginFailure>{LoginFailure::Unreachable});
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(store->userid(), 0);

    // The right one: the session starts from stored data after one request.
    service.clearRequests();
    loginAndWait(*chain, account.identifier, account.password);
    uitest::pumpFor(0.3);
    // With the matching password the chain does not retry: the first transport error is enough to
    // start from stored data, and provisioning is not asked for.
    EXPECT_EQ(countOf("POST", paths::kToken), 1u);
    EXPECT_EQ(countOf("GET", paths::kProvisioning), 0u);
    EXPECT_EQ(callbacks, 1);
    // The session has a user id, yet mIsLogin() stays false. That is the mark that separates an
    // offline session from a real sign-in, which sets it to true.
    EXPECT_FALSE(store->mIsLogin());
    EXPECT_EQ(store->userid(), stored.ID);
    ASSERT_TRUE(store->mUserInfo());
    EXPECT_EQ(store->mUserInfo()->phoneNumber, account.identifier);
    EXPECT_EQ(store->mCallId(), account.phone) << "from the stored user information";
    ASSERT_TRUE(store->mDirectoryUser());
    EXPECT_EQ(store->mDirectoryUser()->lumUserId(), account.phone);
    // The offline start is announced through the callback alone; the host is not asked for its
    // main window. Waiting for a main window here would wait in vain.
    EXPECT_EQ(host->mainWindows, 0);
    EXPECT_FALSE(host->busy);
    EXPECT_FALSE(chain->mLoginingIn());
}

TEST_F(LoginChainTest, RefusedOrEmptyGrantsStoreNothing) {
    answerEveryStep();
    struct Case {
        const char* name;
        Reply reply;
        LoginFailure failure;
    };
    // The first case also carries a token, so a non-zero errcode must win over a token that is
    // present. The second gives the code as text, which has to count like the number. The other
    // four have no usable token and no refusal, and so count as malformed.
    const Case cases[] = {
        {"errcode 2", Reply::json({{"errcode", 2}, {"access_token", "x-token"}}), LoginFailure::Refused},
        {"errcode as text", Reply::json({{"errcode", "1"}}), LoginFailure::Refused},
        {"no access token", Reply::json({{"token_type", "Bearer"}}), LoginFailure::MalformedReply},
        {"empty access token", Reply::json({{"errcode", 0}, {"access_token", ""}}), LoginFailure::MalformedReply},
        {"empty object", Reply::json(plat::Value::object()), LoginFailure::MalformedReply},
        {"an array", Reply::json(plat::Value::array({1, 2})), LoginFailure::MalformedReply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        // The host outlives each chain and collects failures, so it is emptied for each case;
        // otherwise the second case would see two entries.
        host->failures.clear();
        service.reply("POST", paths::kToken, c.reply);
        auto chain = makeChain();
        loginAndWait(*chain, account.identifier, account.password);
        EXPECT_EQ(host->failures, std::vector<LoginFailure>{c.failure});
        EXPECT_EQ(countOf("GET", paths::kProvisioning), 0u);
        // The store is shared by all cases, so a row left by one refused grant would also show in
        // those after it.
        EXPECT_EQ(store->getUserInfoCount(), 0);
        EXPECT_FALSE(chain->mLoginingIn());
    }
    // "errcode" 0 grants.
    service.reply("POST", paths::kToken, Reply::json({{"errcode", 0}, {"access_token", account.accessToken}}));
    auto chain = makeChain();
    loginAndWait(*chain, account.identifier, account.password);
    // This counter is not reset in the loop, so a value of 1 also proves that none of the bad
    // grants opened a main window.
    EXPECT_EQ(host->mainWindows, 1);
}

// Every step gets each kind of bad reply after a good login stored the
// account: the chain ends or goes on as the step allows, never crashes, and
// loses nothing stored before.
TEST_F(LoginChainTest, BadRepliesAtEveryStepLoseNothingStored) {
    // One row of the table: how the step is requested, a reply whose fields are there but have the
    // wrong type, and whether a failure at this step ends the login.
    struct Step {
        const char* method;
        std::string path;
        Reply wrongTypes;
        bool endsTheLogin;  // a failure here stops the login (the lookup falls back on the saved domain)
    };
    // Only the token and provisioning end the login, as nothing can go on without them. The
    // remaining five are either covered by saved data or add to a session that can start without
    // them.
    const Step steps[] = {
        {"POST", paths::kLookup, Reply::json({{"response", {{"status", "ok"}, {"domains", "dc1"}}}}), false},
        {"POST", paths::kToken, Reply::json({{"access_token", plat::Value::array({"x"})}, {"errcode", "none"}}), true},
        {"GET", paths::kProvisioning, Reply::json({{"phone", {{"a", 1}}}, {"sip_proxies", "none"}}), true},
        {"GET", paths::userInfo("7881234567"), Reply::json({{"response", {{"status", "ok"}, {"user", "alice"}}}}), false},
        {"GET", paths::codecs("7881234567"), Reply::json({{"response", {{"status", "ok"}, {"codecs", {{"codec", 1}}}}}}), false},
        {"POST", paths::kSecondary, Reply::json({{"status", "ok"}, {"results", "none"}}), false},
        {"GET", paths::kOffline, Reply::json({{"messages", {{"from", 1}}}}), false},
    };
    // The reply is a function of the step because "wrong types" differs from step to step; the
    // other four kinds ignore their argument.
    struct Bad {
        const char* name;
        std::function<Reply(const Step&)> reply;
    };
    const Bad bads[] = {
        {"missing fields", [](const Step&) { return Reply::json(plat::Value::object()); }},
        {"wrong types", [](const Step& step) { return step.wrongTypes; }},
        {"HTML error page", [](const Step&) { return Reply::text("<html><h1>502 Bad Gateway</h1></html>", "text/html", 502); }},
        {"500", [](const Step&) { return Reply::json({{"error", "internal"}}, 500); }},
        {"closed connection", [](const Step&) { return Reply::closedConnection(); }},
    };
    for (const Step& step : steps) {
        // Only the offline messages need the telephony service (and its engine restarts).
        if (step.path == paths::kOffline) withTelephony();
        // Restores the good replies. The previous round left its own step answering with a closed
        // connection, which would spoil the good login that follows.
        answerEveryStep();
        host->mainWindows = 0;
        auto good = makeChain();
        bool goodStarted = false;
        good->setMCallBack([&] { goodStarted = true; });
        loginAndWait(*good, account.identifier, account.password);
        ASSERT_EQ(host->mainWindows, 1) << step.path;
        ASSERT_TRUE(uitest::pumpUntil([&] { return goodStarted; }, 10));
        // Without telephony there is no center and no request for offline messages to wait for.
        // With it, the good login's request must have arrived before the reply for that path is
        // replaced.
        if (center) ASSERT_TRUE(waitForRequests("GET", paths::kOffline, 1));
        // The baseline from the good login: row id, file contents and codec count. Each bad reply
        // is compared with the same baseline, so a loss in one round also shows in the next.
        const int32_t rowId = store->userid();
        const std::string storedFile = fileText(userInfoFile());
        const auto codecsBefore = store->mMobileCodecArray().size();
        for (const Bad& bad : bads) {
            SCOPED_TRACE(step.path + ": " + bad.name);
            service.clearRequests();
            host->failures.clear();
            host->mainWindows = 0;
            // Only the step under test is changed. The other steps keep their good answers, so the
            // outcome can be put down to this one reply.
            service.reply(step.method, step.path, bad.reply(step));
            auto chain = makeChain();
            bool started = false;
            chain->setMCallBack([&] { started = true; });
            loginAndWait(*chain, account.identifier, account.password);
            // Waits for either outcome and does not assert the result, because which of the two is
            // right depends on the step and is decided in the branches below.
            uitest::pumpUntil([&] { return started || !host->failures.empty(); }, 10);
            if (step.endsTheLogin) {
                EXPECT_EQ(host->failures.size(), 1u) << ::testing::PrintToString(host->failures);
                EXPECT_EQ(host->mainWindows, 0);
                EXPECT_FALSE(started);
                EXPECT_FALSE(host->busy);
            } else if (step.path != paths::kLookup || std::string(bad.name) != "wrong types") {
                // The lookup with wrong types is left out of this check: its status says "ok" but
                // its domains are no list, and the test does not demand a start from it. The
                // checks of the stored data still apply.
                EXPECT_TRUE(started) << "the chain goes on";
            }
            // Fetched by the id noted after the good login, so the very same row must survive; a
            // deleted and newly written row with another id would not do.
            auto row = store->getUserInfo(rowId);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->phoneNumber, account.phone);
            EXPECT_EQ(row->userName, account.userName);
            EXPECT_EQ(row->userPassword, account.password);
            auto sip = store->getSipInfo();
            ASSERT_TRUE(sip);
            EXPECT_EQ(sip->sipPassword, account.sipPassword);
            // Compared as bytes, so even a rewrite with fewer or empty fields would be noticed,
            // above all in the round where the user information itself is bad.
            EXPECT_EQ(fileText(userInfoFile()), storedFile);
            EXPECT_EQ(store->mMobileCodecArray().size(), codecsBefore);
            // Lets the remaining requests finish before the next reply is set. A late request of
            // this round could otherwise take the next round's answer or be counted there.
            uitest::pumpUntil([] { return lumoro::HttpClient::shared().inFlight() == 0; }, 5);
        }
    }
}

TEST_F(LoginChainTest, TemporaryLoginStartsTheEngineAndSendsTheNoticeButSavesNoAccount) {
    answerEveryStep();
    withTelephony();
    // Set before the chain is made, because this flag in the store, and no argument of the login,
    // is what makes the sign-in a temporary one.
    store->setIsTemporaryLogin(true);
    auto chain = makeChain();
    bool started = false;
    chain->setMCallBack([&] { started = true; });
    loginAndWait(*chain, account.identifier, account.password);
    // The callback is the sign of completion here, since a temporary login opens no main window
    // that could be waited for.
    ASSERT_TRUE(uitest::pumpUntil([&] { return started; }, 10));
    EXPECT_TRUE(waitForRequests("POST", paths::kMessaging, 1));
    EXPECT_EQ(store->getUserInfoCount(), 0);
    EXPECT_EQ(host->mainWindows, 0);
    EXPECT_TRUE(center->mUacSetup());
    // The notice is read as a JSON body, unlike the chain's sign-in requests, which are read as
    // form fields. The wait above ensures that element 0 exists.
    const plat::Value notice = service.requestsTo("POST", paths::kMessaging).at(0).json();
    EXPECT_EQ(notice.value("lumoro_id", ""), account.phone);
}

// A meeting marked open by an earlier run is checked with the service after
// the sign-in; the mark goes unless the meeting still runs (nothing is known
// after a transport error), and a guest's sign-in asks nothing.
TEST_F(LoginChainTest, SignInDropsTheMarkOfAnOpenMeetingThatNoLongerRuns) {
    const std::string statusPath = "/new/rest/app/token/meeting/getMeetingStatus";
    // logLine is both the expected message and the sign that the check is over, as the check may
    // still be running when the main window opens.
    struct Case {
        const char* name;
        bool guest;
        Reply status;
        bool markKept;
        const char* logLine;
    };
    // The mark goes both when the service reports status "0" and when it answers with a refusal,
    // here code "2". It stays for a running meeting and for a lost connection, which says nothing
    // about the meeting.
    const Case cases[] = {
        {"ended", false, Reply::json({{"status", "ok"}, {"meeting_status", "0"}}), false, "no longer runs"},
        {"unknown to the service", false, Reply::json({{"status", "fail"}, {"code", "2"}}), false, "no longer runs"},
        {"still running", false, Reply::json({{"status", "ok"}, {"meeting_status", "1"}}), true, "still runs"},
        {"service unreachable", false, Reply::closedConnection(), true, "could not be checked"},
    };
    answerEveryStep();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        service.reply("POST", statusPath, c.status);
        // Set anew for each case, because the first two cases end with the mark removed.
        defaults->set("StartMeetingKey", "1");
        defaults->set("meetingkeynumber", "812345678");
        // A capture of its own for each case: the first two wait for the same words, so an older
        // capture would already contain them.
        plat::log::Capture log;
        auto chain = makeChain();
        loginAndWait(*chain, account.identifier, account.password);
        ASSERT_EQ(host->mainWindows, 1);
        host->mainWindows = 0;
        ASSERT_TRUE(uitest::pumpUntil([&] { return log.contains(c.logLine); }, 10));
        ASSERT_EQ(countOf("POST", statusPath), 1u);
        EXPECT_EQ(service.requestsTo("POST", statusPath).at(0).field("meeting_key"), "812345678");
        // A removed mark reads back as an empty string, so the same comparison serves both
        // outcomes.
        EXPECT_EQ(defaults->string("StartMeetingKey"), c.markKept ? "1" : "");
    }

    SCOPED_TRACE("a guest's sign-in");
    service.clearRequests();
    // The mark is still "1" from the last case, the unreachable service, and the guest's sign-in
    // relies on finding it. Should a case that drops the mark be moved to the end, it must be set
    // again here.
    store->setIsTemporaryLogin(true);
    auto guest = makeChain();
    loginAndWait(*guest, account.identifier, account.password);
    // The codec list is asked for after the point where a check would go out.
    ASSERT_TRUE(waitForRequests("GET", paths::codecs(account.phone), 1));
    // A check that was already sent but not yet recorded would escape the count below, so nothing
    // may be on its way when it is taken.
    ASSERT_TRUE(uitest::pumpUntil([] { return lumoro::HttpClient::shared().inFlight() == 0; }, 10));
    EXPECT_EQ(countOf("POST", statusPath), 0u);
    EXPECT_EQ(defaults->string("StartMeetingKey"), "1");
}

TEST_F(LoginChainTest, SecondaryAccountsGoToTheSessionAndTheEngine) {
    answerEveryStep();
    withTelephony();
    // Ids and ports come as numbers and as text, and both forms must be read. The ids 0 and 1 show
    // up in engine records 0 and 1, while id 5 reaches the session's list but not the engine, so
    // the list has three entries and the engine takes two.
    const plat::Value results = plat::Value::array(
        {{{"account_id", 0}, {"sip_authid", "2001"}, {"sip_passwd", "Second-Pw-1"}, {"sip_realm", "second.test"},
          {"transport", "UDP"}, {"port", 5060}},
         {{"account_id", "5"}, {"sip_authid", "2006"}, {"sip_passwd", "Second-Pw-6"}, {"sip_realm", "second.test"},
          {"transport", "TCP"}, {"port", "5061"}},
         {{"account_id", 1}, {"sip_authid", "2002"}, {"sip_passwd", "Second-Pw-2"}, {"sip_realm", "second.test"},
          {"host", "127.0.0.1"}, {"transport", "UDP"}, {"port", "5070"}}});
    service.reply("POST", paths::kSecondary, Reply::json({{"status", "ok"}, {"results", results}}));
    auto chain = makeChain();
    loginAndWait(*chain, account.identifier, account.password);
    ASSERT_TRUE(uitest::pumpUntil([&] { return store->secondAccountArray().size() == 3; }, 10));
    EXPECT_EQ(service.requestsTo("POST", paths::kSecondary).at(0).field("primary_lumoro_id"), account.phone);
    SecondaryAccountView first = get_second_acc_info(0);
    EXPECT_TRUE(first.inUse);
    EXPECT_STREQ(first.user, "2001");
    // Without a host it goes by the main account's proxy; with one, through its own server.
    EXPECT_EQ(first.useProxy, 0);
    SecondaryAccountView withHost = get_second_acc_info(1);
    EXPECT_STREQ(withHost.user, "2002");
    EXPECT_EQ(withHost.useProxy, 1);
    EXPECT_STREQ(withHost.proxyUri, "sip:127.0.0.1:5070");
    // Searches each record instead of one index, so the refused account is also found if it landed
    // in some other slot.
    for (int record = 0; record < kSecondaryAccountCount; ++record) {
        SecondaryAccountView view = get_second_acc_info(record);
        EXPECT_FALSE(view.inUse && std::string(view.user) == "2006")
            << "account id 5 is engine account 6, which the engine refuses";
    }
}

TEST_F(LoginChainTest, FormValuesArriveExactlyAsTyped) {
    answerEveryStep();
    // Each special character would change if pasted raw into a form: "&" ends the field, "+" is
    // read as a blank and "%41" as "A". The "ü" adds a character of more than one byte.
    const std::string password = "p&ss=w+rd %41 ü";
    auto chain = makeChain();
    loginAndWait(*chain, "alice+pbx@example.com", password);
    auto token = service.requestsTo("POST", paths::kToken);
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].field("username"), "alice+pbx@example.com");
    EXPECT_EQ(token[0].field("password"), password);
    EXPECT_EQ(token[0].field("grant_type"), "password");
    // The decoded field alone could match by chance of lenient parsing, so the raw body is
    // searched as well and must not contain the password as typed.
    EXPECT_EQ(token[0].body.find(password), std::string::npos) << "encoded, not pasted";
    auto lookup = service.requestsTo("POST", paths::kLookup);
    ASSERT_EQ(lookup.size(), 1u);
    EXPECT_EQ(lookup[0].field("identifier"), "alice+pbx@example.com");
    // The lookup's type and the stored login type are separate numbers: an e-mail address gives
    // "1" here and 7 below, a service number "0" and 8.
    EXPECT_EQ(lookup[0].field("type"), "1");
    EXPECT_EQ(loginUserInfo().email, "alice+pbx@example.com");
    EXPECT_EQ(loginUserInfo().loginType, 7);
}

// ---- The PBX login window's kind -------------------------------------------

TEST_F(LoginChainTest, PbxKindSendsPlusOneAsksForCodecsFirstAndTakesNoSessionValues) {
    answerEveryStep();
    withTelephony();
    auto chain = makeChain(LoginChain::Kind::PbxWindow);
    bool started = false;
    chain->setMCallBack([&] { started = true; });
    loginAndWait(*chain, "5551234", account.password);
    ASSERT_EQ(host->mainWindows, 1);
    ASSERT_TRUE(waitForRequests("GET", paths::userInfo(account.phone), 1));
    EXPECT_TRUE(started);
    EXPECT_EQ(service.requestsTo("POST", paths::kToken).at(0).field("username"), "+15551234");
    std::vector<std::string> order;
    for (const std::string& path : requestPaths())
        if (path == paths::codecs(account.phone) || path == paths::userInfo(account.phone)) order.push_back(path);
    // The reverse of the ordinary chain, where the user information comes before the codecs. The
    // comparison also fails if one of the two is requested twice.
    EXPECT_EQ(order, (std::vector<std::string>{paths::codecs(account.phone), paths::userInfo(account.phone)}));
    // Leaves time for a request for secondary accounts to show up, since the ordinary chain would
    // send one after the engine's start.
    uitest::pumpFor(0.2);
    EXPECT_EQ(countOf("POST", paths::kSecondary), 0u);
    EXPECT_TRUE(std::filesystem::exists(userInfoFile()));
    EXPECT_FALSE(store->IsHaveCallCenter()) << "the PBX window takes no session values";
    EXPECT_EQ(loginUserInfo().loginType, 9);
    EXPECT_EQ(store->getUserInfoByPhone(account.phone)->userName, account.userName);
}

TEST_F(LoginChainTest, PbxKindTriesTheNameOnceMoreAfterARefusal) {
    answerEveryStep();
    // This reply answers both token requests, so the second attempt is refused too and the chain
    // has to end there instead of going round again.
    service.reply("POST", paths::kToken, Reply::json({{"errcode", 3}}));
    auto chain = makeChain(LoginChain::Kind::PbxWindow);
    loginAndWait(*chain, "5551234", account.password);
    ASSERT_TRUE(waitForRequests("POST", paths::kToken, 2));
    // The second token request has arrived, but its refusal may not have been handled yet. The
    // failures are read only after the chain has stopped.
    uitest::pumpUntil([&] { return !chain->isRunning(); }, 5);
    auto lookups = service.requestsTo("POST", paths::kLookup);
    ASSERT_EQ(lookups.size(), 2u);
    EXPECT_EQ(lookups[1].field("type"), "3");
    auto tokens = service.requestsTo("POST", paths::kToken);
    EXPECT_EQ(tokens[0].field("username"), "+15551234");
    EXPECT_EQ(tokens[1].field("username"), "5551234") << "the by-name route sends the name as typed";
    // Two refusals but one report: the first only leads to the route by name, and the user hears
    // of the last one.
    EXPECT_EQ(host->failures, std::vector<LoginFailure>{LoginFailure::Refused});
    EXPECT_FALSE(host->busy);
}
