// Two sessions of one account: the newer login's notice leaves five seconds
// after its codec step, the service delivers it to every registered device
// of the account over SIP, and the older session logs out. And a whole
// session's log and every file under its HOME hold none of its secrets.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "LoginTestSupport.h"
#include "foundation/DataEncoding.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "testsupport/RawSipPeer.h"

using namespace lumoro;
using namespace logintest;

namespace {

using Clock = std::chrono::steady_clock;

// A SIP MESSAGE carrying `body` from one user of the domain to another.
std::string sipMessage(uint16_t localPort, const std::string& domain, const std::string& from, const std::string& to,
                       const std::string& body, int sequence) {
    const std::string tag = std::to_string(sequence) + "a" + std::to_string(localPort);
    return "MESSAGE sip:" + to + "@" + domain + " SIP/2.0\r\n" +
           "Via: SIP/2.0/UDP 127.0.0.1:" + std::to_string(localPort) + ";rport;branch=z9hG4bK" + tag + "\r\n" +
           "Max-Forwards: 70\r\n" + "From: <sip:" + from + "@" + domain + ">;tag=" + tag + "\r\n" +
           "To: <sip:" + to + "@" + domain + ">\r\n" + "Call-ID: relay-" + tag + "@127.0.0.1\r\n" +
           "CSeq: " + std::to_string(sequence) + " MESSAGE\r\n" + "Content-Type: text/plain\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

class LoginSessionsTest : public LoginTest {
protected:
    void SetUp() override {
        if (!withKamailio()) GTEST_SKIP() << "kamailio cannot run here";
        answerEveryStep();
    }

    // The instant-messaging service: each posted message goes on as a SIP
    // MESSAGE to every device of the account it names (its own, for a
    // message without a target), the way the service delivers them.
    void relayMessagesOverSip() {
        service.handle("POST", paths::kMessaging, [this](const testsupport::RecordedRequest& request) {
            const plat::Value post = request.json();
            const std::string from = post.value("lumoro_id", "");
            std::string to = post.value("group_uuid", "");
            if (to.empty()) to = from;
            const std::string body = textFromBase64String(post.value("message", "")).value_or("");
            {
                std::lock_guard guard(relayMutex);
                relayed.push_back(Clock::now());
                relay.sendTo(kamailio()->udpPort(),
                             sipMessage(relay.port(), kamailio()->domain(), from, to, body, int(relayed.size())));
            }
            return Reply::json({{"response", {{"status", "ok"}}}});
        });
    }
    size_t relayedCount() {
        std::lock_guard guard(relayMutex);
        return relayed.size();
    }

    std::vector<std::string> sessionArguments(double seconds) const {
        return {service.url("/dc/"), service.caFile().string(), account.identifier, account.password,
                std::to_string(seconds)};
    }

    std::mutex relayMutex;
    std::vector<Clock::time_point> relayed;
    testsupport::RawSipPeer relay;
};

TEST_F(LoginSessionsTest, TheNewestLoginsNoticeLogsTheOtherSessionOut) {
    relayMessagesOverSip();
    testsupport::Kamailio& registrar = *kamailio();
    const std::string registered = "REQ REGISTER proto=udp from=sip:" + account.phone + "@";
    const size_t registersBefore = registrar.countInLog(registered);

    SessionProcess older(temp / "older-session");
    ASSERT_TRUE(older.start(sessionArguments(40)));
    ASSERT_TRUE(older.waitForOutput("signed-in", 60)) << older.output();
    // Its own notice came back to it alone and changed nothing.
    ASSERT_TRUE(uitest::pumpUntil([&] { return relayedCount() == 1; }, 10));
    ASSERT_TRUE(registrar.waitForLog(registered, 10, registersBefore + 2)) << "challenged, then registered";

    withTelephony();
    context.timings.loginNoticeDelaySeconds = 5.0;
    int logouts = 0;
    auto token = std::make_shared<int>(0);
    Notification::addObserver(token, LOGOUT_EVENT, [&](const NotificationEvent&) { ++logouts; });
    auto chain = makeChain();
    Clock::time_point codecStep{};
    chain->setMCallBack([&] { codecStep = Clock::now(); });
    loginAndWait(*chain, account.identifier, account.password);
    ASSERT_EQ(host->mainWindows, 1);
    ASSERT_TRUE(uitest::pumpUntil([&] { return codecStep != Clock::time_point{}; }, 10));
    ASSERT_TRUE(uitest::pumpUntil([&] { return relayedCount() == 2; }, 15));
    const double waited = std::chrono::duration<double>(relayed[1] - codecStep).count();
    EXPECT_GE(waited, 4.9);
    EXPECT_LT(waited, 9.0);

    ASSERT_TRUE(older.waitForExit(15)) << older.output();
    EXPECT_EQ(older.exitStatus(), 0) << older.output();
    EXPECT_NE(older.output().find("logged-out"), std::string::npos);
    uitest::pumpFor(0.5);
    EXPECT_EQ(logouts, 0) << "the newest session stays signed in";
    Notification::removeObserver(token.get());
}

TEST_F(LoginSessionsTest, NoSecretReachesTheLogOrAnyFileOfTheSession) {
    SessionProcess session(temp / "session");
    ASSERT_TRUE(session.start(sessionArguments(1.5)));
    ASSERT_TRUE(session.waitForOutput("signed-in", 60)) << session.output();
    ASSERT_TRUE(session.waitForExit(15));
    EXPECT_EQ(session.exitStatus(), 2) << "signed in, no logout";
    ASSERT_TRUE(waitForRequests("POST", paths::kMessaging, 1)) << "the login notice went out";
    const std::string log = session.output();
    ASSERT_NE(log.find("loginSucess:"), std::string::npos) << "the whole log, debug lines included";
    ASSERT_TRUE(std::filesystem::exists(session.home() / ".local/share/Lumoro Phone/mobrik/last_successful_user_info.json"));
    for (const std::string& secret : {account.accessToken, account.refreshToken, account.sipPassword,
                                      account.turnPassword, account.password}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds the secret";
        EXPECT_EQ(filesHolding(session.home(), secret), std::vector<std::string>{});
    }
}
