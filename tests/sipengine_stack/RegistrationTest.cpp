// Registration against a real kamailio over each transport.

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "StackPeer.h"
#include "sipengine/stack/NatTypeStore.h"
#include "platform/core/Log.h"
#include "testsupport/Kamailio.h"
#include "testsupport/RawSipPeer.h"

using namespace stacktest;

namespace {

// The parameter is the transport's name. All tests and transports share one kamailio, so its log
// grows across them and each test registers a user of its own (alice, mallory, carol) to keep the
// bindings apart.
class RegistrationTest : public ::testing::TestWithParam<std::string> {
protected:
    // Runs once for the whole instantiation, before the first test, which saves a server start for
    // each test and transport.
    static void SetUpTestSuite() {
        kamailio_ = new testsupport::Kamailio();
        if (!kamailio_->start()) FAIL() << kamailio_->error();
    }
    static void TearDownTestSuite() {
        delete kamailio_;
        kamailio_ = nullptr;
    }
    // A NAT type left in the process-wide store would add an X-nat header to the REGISTERs sent
    // here.
    void SetUp() override { NatTypeStore::shared().reset(); }

    // The peer opens all three transports in every run; which one a registration takes is decided
    // by the account's URIs. TLS needs the CA of the running kamailio, or its certificate would be
    // refused.
    std::vector<TransportConfig> transports() const {
        std::vector<TransportConfig> list{transportOf(Transport::Udp), transportOf(Transport::Tcp)};
        TransportConfig tls = transportOf(Transport::Tls);
        tls.certFile = kamailio_->certificateFile().string();
        tls.caFile = kamailio_->caFile().string();
        list.push_back(tls);
        return list;
    }

    // Replaces whatever password accountAt filled in, so that a test can register with a wrong
    // one.
    AccountConfig account(const std::string& user, const std::string& password, const std::string& transport) const {
        AccountConfig config = accountAt(*kamailio_, user, transport);
        config.password = password;
        return config;
    }

    // Static because SetUpTestSuite, which creates it, has no fixture object; each test gets a
    // fixture of its own but sees the same server.
    static testsupport::Kamailio* kamailio_;
};

testsupport::Kamailio* RegistrationTest::kamailio_ = nullptr;

TEST_P(RegistrationTest, RegistersWithExpiryAndContact) {
    StackPeer peer;
    ASSERT_EQ(peer.start(transports()), kSuccess);
    int accountId = -1;
    ASSERT_EQ(peer.endpoint.accAdd(account("alice", "secret", GetParam()), &accountId), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.registrations.empty(); })) << kamailio_->log();
    const RegistrationInfo info = peer.registrations.front();
    EXPECT_EQ(info.accountId, accountId);
    EXPECT_EQ(info.statusCode, 200) << info.reason;
    EXPECT_EQ(info.expires, 600u);
    ASSERT_FALSE(info.contacts.empty());
    EXPECT_NE(info.contacts.front().find("alice@127.0.0.1"), std::string::npos) << info.contacts.front();
    // As all three transports are open, a 200 alone would not show which one was used; the
    // server's log line does.
    EXPECT_TRUE(kamailio_->waitForLog("REQ REGISTER proto=" + GetParam() + " from=sip:alice@", 2));
}

TEST_P(RegistrationTest, WrongPasswordEndsInFailureNeverSuccess) {
    StackPeer peer;
    ASSERT_EQ(peer.start(transports()), kSuccess);
    int accountId = -1;
    ASSERT_EQ(peer.endpoint.accAdd(account("mallory", "wrong", GetParam()), &accountId), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.registrations.empty(); }));
    const int status = peer.registrations.front().statusCode;
    // The registrar may challenge the wrong digest again or forbid it outright; both count as a
    // refusal.
    EXPECT_TRUE(status == 401 || status == 403) << status;
    // A little longer: nothing may turn the refusal into a success.
    peer.waitFor([] { return false; }, 0.3);
    // The stack is still running and could add an entry while the loop walks the vector, so the
    // lock is held for the whole walk.
    std::lock_guard lock(peer.mutex);
    for (const auto& info : peer.registrations) EXPECT_NE(info.statusCode, 200);
}

TEST_P(RegistrationTest, UnregistrationIsReportedAndRefreshRegistersAgain) {
    StackPeer peer;
    ASSERT_EQ(peer.start(transports()), kSuccess);
    int accountId = -1;
    ASSERT_EQ(peer.endpoint.accAdd(account("carol", "secret", GetParam()), &accountId), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return peer.registrations.size() == 1; }));
    // The return value covers only the request to unregister. Its result is the second entry in
    // registrations, so the indices 0, 1 and 2 stand for register, unregister and register again.
    ASSERT_EQ(peer.endpoint.accSetRegistration(accountId, false), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return peer.registrations.size() == 2; }));
    // Status 200 looks the same for both directions; renew and an expiry of 0 are what mark this
    // entry as an unregistration.
    EXPECT_FALSE(peer.registrations[1].renew);
    EXPECT_EQ(peer.registrations[1].statusCode, 200);
    EXPECT_EQ(peer.registrations[1].expires, 0u);
    // The binding is really gone: the proxy no longer finds us.
    const std::string self = "sip:carol@" + kamailio_->domain();
    // Carol writes to herself through the proxy. With her binding gone the proxy has nowhere to
    // deliver the message and answers 404 itself.
    ASSERT_EQ(peer.endpoint.sendPager(accountId, self, "text/plain", "anyone?"), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.messageStatuses.empty(); }));
    EXPECT_EQ(peer.messageStatuses.front().statusCode, 404);
    ASSERT_EQ(peer.endpoint.accSetRegistration(accountId, true), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return peer.registrations.size() == 3; }));
    EXPECT_TRUE(peer.registrations[2].renew);
    EXPECT_EQ(peer.registrations[2].statusCode, 200);
    EXPECT_EQ(peer.registrations[2].expires, 600u);
    // An id that was never given out is refused at once and adds no entry to registrations.
    EXPECT_EQ(peer.endpoint.accSetRegistration(accountId + 5, true), kInvalidArgument);
}

// The strings are used twice: in the account's URIs, and as the proto= value looked for in
// kamailio's log.
INSTANTIATE_TEST_SUITE_P(Transports, RegistrationTest, ::testing::Values("udp", "tcp", "tls"));

TEST(RegistrationTlsTest, ServerNotSignedByConfiguredCaIsRefused) {
    testsupport::Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    testsupport::Kamailio other;  // only for a second, unrelated certificate
    ASSERT_TRUE(other.start()) << other.error();
    StackPeer peer;
    TransportConfig tls = transportOf(Transport::Tls);
    tls.certFile = kamailio.certificateFile().string();
    // The client is given the CA of the second server, so the certificate shown by the first
    // cannot be verified and the handshake fails.
    tls.caFile = other.caFile().string();
    ASSERT_EQ(peer.start({transportOf(Transport::Udp), tls}), kSuccess);
    AccountConfig config;
    config.idUri = "sip:alice@" + kamailio.domain();
    config.registrarUri = kamailio.registrar("tls");
    config.password = "secret";
    ASSERT_EQ(peer.endpoint.accAdd(config, nullptr), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.registrations.empty(); }, 10));
    EXPECT_NE(peer.registrations.front().statusCode, 200);
    // The connection ends before any SIP is sent, so the registrar has not seen even the first
    // REGISTER without credentials.
    EXPECT_EQ(kamailio.countInLog("REQ REGISTER"), 0u);
}

TEST(AccountTableTest, RefusedAccountLeavesStackAndOtherAccountsWorking) {
    StackPeer peer;
    ASSERT_EQ(peer.start(), kSuccess);
    AccountConfig good;
    // No registrar is named, so the test needs no server.
    good.idUri = "sip:alice@example.test";
    int first = -1;
    ASSERT_EQ(peer.endpoint.accAdd(good, &first), kSuccess);
    AccountConfig bad;
    bad.idUri = "not a uri";
    int second = -1;
    EXPECT_EQ(peer.endpoint.accAdd(bad, &second), kInvalidArgument);
    AccountConfig injected = good;
    // The value holds a line break followed by a complete Contact header. Written out as it
    // stands, it would add a second Contact to the REGISTER, so the whole account is refused.
    injected.regHeaders = {{"X-Bad", "a\r\nContact: <sip:evil@10.0.0.1>"}};
    EXPECT_EQ(peer.endpoint.accAdd(injected, &second), kInvalidArgument);
    EXPECT_TRUE(peer.endpoint.running());
    EXPECT_TRUE(peer.endpoint.accIsValid(first));
    int third = -1;
    // The same config again is not treated as a duplicate: it becomes another account with an id
    // of its own. The two refusals before it have not used up or damaged the table.
    EXPECT_EQ(peer.endpoint.accAdd(good, &third), kSuccess);
    EXPECT_NE(third, first);
}

}  // namespace

namespace {

using testsupport::RawSipPeer;
using testsupport::sipHeader;
using testsupport::sipMethod;
using testsupport::sipResponse;

// A registrar the test plays byte for byte on a raw UDP socket.
class RawRegistrarTest : public ::testing::Test {
protected:
    // registrar_ is a member and has its port before SetUp runs, so the account can point at it.
    // Nothing is sent until a test calls accAdd.
    void SetUp() override {
        ASSERT_EQ(peer_.start(), kSuccess);
        account_.idUri = "sip:dave@127.0.0.1";
        account_.registrarUri = "sip:127.0.0.1:" + std::to_string(registrar_.port());
        account_.password = "dave-pw";
    }
    // Each call takes the next matching message, so two calls in a row give the first REGISTER and
    // then the one after it. An empty string means that none came in time.
    std::string nextRegister(double seconds = 5) {
        return registrar_.waitFor([](const std::string& m) { return sipMethod(m) == "REGISTER"; }, seconds);
    }
    // An ASSERT leaves only this helper, not the test that called it; a failed send is recorded
    // and the caller carries on.
    void answer(const std::string& request, int code, const std::string& reason, const std::string& headers) {
        ASSERT_TRUE(registrar_.sendTo(peer_.endpoint.localPort(Transport::Udp),
                                      sipResponse(request, code, reason, headers)));
    }
    // Each challenge gets a nonce of its own, so a test can tell from the Authorization header
    // which challenge was answered.
    static std::string challenge(const std::string& nonce, const std::string& algorithm = "MD5") {
        return "WWW-Authenticate: Digest realm=\"lumoro.test\", nonce=\"" + nonce + "\", algorithm=" + algorithm +
               "\r\n";
    }
    // dave registers, answering the registrar's challenge.
    void registerDave(int* id) {
        // The exchange is REGISTER, 401, REGISTER with credentials, 200. The 200 repeats the
        // client's own Contact with expires=600, which confirms the binding. The ASSERTs leave
        // only this function, so callers must check for a fatal failure themselves.
        ASSERT_EQ(peer_.endpoint.accAdd(account_, id), kSuccess);
        const std::string first = nextRegister();
        ASSERT_FALSE(first.empty());
        answer(first, 401, "Unauthorized", challenge("first"));
        const std::string authorised = nextRegister();
        ASSERT_NE(sipHeader(authorised, "Authorization").find("username=\"dave\""), std::string::npos) << authorised;
        answer(authorised, 200, "OK", "Contact: " + sipHeader(authorised, "Contact") + ";expires=600\r\n");
        ASSERT_TRUE(peer_.waitFor([&] { return !peer_.registrations.empty(); }));
    }
    // dave registers, then the stack is stopped on a thread of its own (in
    // `stopped_`), as a logout stops it: the un-REGISTER the stop sends.
    std::string registerAndStop() {
        int id = -1;
        registerDave(&id);
        // ASSERT cannot be used in a function that returns a value. The failure of registerDave is
        // passed on as an empty string, which the tests check for.
        if (HasFatalFailure()) return {};
        // stop() blocks until the un-REGISTER is settled, and it is this test that has to answer
        // it. On the same thread it would wait for an answer nobody could send.
        stopped_ = std::async(std::launch::async, [this] { peer_.endpoint.stop(); });
        const std::string unregister = nextRegister();
        EXPECT_NE(unregister.find("expires=0"), std::string::npos) << unregister;
        return unregister;
    }

    StackPeer peer_;
    RawSipPeer registrar_;
    AccountConfig account_;
    // Declared last, so destroyed first: the destructor of a future from std::async waits for its
    // task, and the task uses peer_. Moved above peer_, a failing test could destroy the peer
    // while stop() is still running in it.
    std::future<void> stopped_;
};

// The account is removed while its registration client unregisters (a
// logout); the challenge to that un-REGISTER is answered with the account's
// own name and password all the same.
TEST_F(RawRegistrarTest, RemovedAccountsUnregisterAnswersTheChallengeWithItsOwnName) {
    int id = -1;
    ASSERT_NO_FATAL_FAILURE(registerDave(&id));

    // accDel returns before the registrar has answered, so the 401 below reaches a client whose
    // account is already gone from the table.
    ASSERT_EQ(peer_.endpoint.accDel(id), kSuccess);
    const std::string unregister = nextRegister();
    ASSERT_FALSE(unregister.empty());
    EXPECT_NE(unregister.find("expires=0"), std::string::npos) << unregister;
    answer(unregister, 401, "Unauthorized", challenge("second"));
    const std::string retried = nextRegister();
    ASSERT_FALSE(retried.empty()) << "the challenge was not answered";
    const std::string authorization = sipHeader(retried, "Authorization");
    EXPECT_NE(authorization.find("username=\"dave\""), std::string::npos) << authorization;
    // The new nonce shows that the answer was computed for this challenge and is not the
    // Authorization of the first registration sent again.
    EXPECT_NE(authorization.find("nonce=\"second\""), std::string::npos) << authorization;
    answer(retried, 200, "OK", "");
}

// A stop (a logout, a quit) waits for the registrar to confirm the
// un-REGISTER, though a loaded registrar challenges it only once the stack
// has sent it again, and the answer to the challenge is a second request:
// the binding goes.
TEST_F(RawRegistrarTest, StopAwaitsTheChallengedUnregistrationOfASlowRegistrar) {
    // The capture has to exist before the stop begins, or a line written early would be missed.
    plat::log::Capture log;
    const std::string unregister = registerAndStop();
    ASSERT_FALSE(unregister.empty());
    // A request sent again over UDP is the same message with the same Via, branch included, while
    // a new request gets a new branch. An equal Via therefore means a retransmission.
    const std::string branch = sipHeader(unregister, "Via");
    const std::string resent =
        registrar_.waitFor([&](const std::string& m) { return sipHeader(m, "Via") == branch; }, 5);
    ASSERT_FALSE(resent.empty()) << "the stack closed before the registrar could answer";
    answer(resent, 401, "Unauthorized", challenge("second"));
    // Further copies of the request without credentials may still arrive, so the next REGISTER is
    // not necessarily the answer; only one with an Authorization header is.
    const std::string authorised = registrar_.waitFor(
        [](const std::string& m) { return sipMethod(m) == "REGISTER" && !sipHeader(m, "Authorization").empty(); }, 5);
    ASSERT_FALSE(authorised.empty()) << "the stack closed before it answered the challenge";
    EXPECT_NE(authorised.find("expires=0"), std::string::npos) << authorised;
    EXPECT_NE(sipHeader(authorised, "Authorization").find("nonce=\"second\""), std::string::npos) << authorised;
    answer(authorised, 200, "OK", "");
    // The bound is well above the 2000 ms the stop grants a silent registrar, so a stop that hangs
    // fails here.
    ASSERT_EQ(stopped_.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(log.contains("did not confirm the unregistration")) << log.joined();
}

// A registrar that never answers the un-REGISTER holds a stop up only for a
// while; the log names the account whose binding may stay behind.
TEST_F(RawRegistrarTest, StopGivesUpOnAnUnansweredUnregistrationWithALogLine) {
    plat::log::Capture log;
    ASSERT_FALSE(registerAndStop().empty());
    ASSERT_EQ(stopped_.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the stop waits for ever";
    EXPECT_TRUE(log.contains("The registrar did not confirm the unregistration of sip:dave@127.0.0.1 within 2000 ms"))
        << log.joined();
}

// A registrar that never answered at all holds no binding of the account:
// the stop does not give it the full while, and says so.
TEST_F(RawRegistrarTest, StopDoesNotAwaitARegistrarThatNeverAnswered) {
    plat::log::Capture log;
    ASSERT_EQ(peer_.endpoint.accAdd(account_, nullptr), kSuccess);
    ASSERT_FALSE(nextRegister().empty());
    // Called on the test's own thread, as no request has to be answered meanwhile.
    peer_.endpoint.stop();
    EXPECT_TRUE(log.contains("The registrar of sip:dave@127.0.0.1 never answered")) << log.joined();
    EXPECT_FALSE(log.contains("did not confirm the unregistration")) << log.joined();
}

// A challenge in an algorithm the stack cannot answer: a log line naming it,
// the registrar's own status reported, and the stack carries on.
TEST_F(RawRegistrarTest, ChallengeWithAnUnknownAlgorithmIsLoggedAndReported) {
    plat::log::Capture log;
    int id = -1;
    ASSERT_EQ(peer_.endpoint.accAdd(account_, &id), kSuccess);
    const std::string first = nextRegister();
    ASSERT_FALSE(first.empty());
    // The stack has no way to compute a digest for this name, so it sends no second REGISTER and
    // the 401 becomes the final result.
    answer(first, 401, "Unauthorized", challenge("n1", "SHA-999"));
    ASSERT_TRUE(peer_.waitFor([&] { return !peer_.registrations.empty(); }));
    EXPECT_EQ(peer_.registrations.front().statusCode, 401);
    EXPECT_TRUE(log.contains("digest algorithm \"SHA-999\", which is not supported")) << log.joined();
    EXPECT_TRUE(peer_.endpoint.running());
    EXPECT_EQ(peer_.endpoint.accDel(id), kSuccess);
}

}  // namespace
