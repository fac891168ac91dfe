// MESSAGE through kamailio: delivery to the pager callback, delivery status,
// and bodies longer than any fixed buffer.

#include <gtest/gtest.h>

#include "StackPeer.h"
#include "platform/core/Log.h"
#include "testsupport/Kamailio.h"

using namespace stacktest;

namespace {

// The parameter is the transport name with which the peers register. One kamailio server is
// started for the suite and serves the runs over both transports.
class MessageTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        kamailio_ = new testsupport::Kamailio();
        if (!kamailio_->start()) FAIL() << kamailio_->error();
    }
    static void TearDownTestSuite() {
        delete kamailio_;
        kamailio_ = nullptr;
    }

    void registerPeer(StackPeer& peer, const std::string& user) { peer.registerAt(*kamailio_, user, GetParam()); }

    std::string uriOf(const std::string& user) const { return "sip:" + user + "@" + kamailio_->domain(); }

    static testsupport::Kamailio* kamailio_;
};

testsupport::Kamailio* MessageTest::kamailio_ = nullptr;

TEST_P(MessageTest, ReachesThePagerWithSenderRecipientTypeAndBody) {
    StackPeer alice, bob;
    registerPeer(alice, "alice");
    registerPeer(bob, "bob");
    const std::string body = R"({"message":{"msg_type":1,"content":"hello"}})";
    // The last argument is a token of the caller's choice. It comes back with the delivery status,
    // so that a status can be matched to its message.
    ASSERT_EQ(alice.endpoint.sendPager(0, uriOf("bob"), "application/json", body, 42), kSuccess);
    ASSERT_TRUE(bob.waitFor([&] { return !bob.messages.empty(); }));
    const PagerMessage message = bob.messages.front();
    EXPECT_EQ(message.fromUri, uriOf("alice"));
    EXPECT_EQ(message.toUri, uriOf("bob"));
    EXPECT_EQ(message.contentType, "application/json");
    EXPECT_EQ(message.body, body);
    // The status reaches alice on its own path and may come after bob has the message, so it is
    // waited for separately.
    ASSERT_TRUE(alice.waitFor([&] { return !alice.messageStatuses.empty(); }));
    EXPECT_EQ(alice.messageStatuses.front().statusCode, 200);
    EXPECT_EQ(alice.messageStatuses.front().token, 42u);
    EXPECT_EQ(alice.messageStatuses.front().body, body);
}

TEST_P(MessageTest, ToAnUnregisteredUserReportsItsFailureStatus) {
    StackPeer alice;
    registerPeer(alice, "alice");
    ASSERT_EQ(alice.endpoint.sendPager(0, uriOf("nobody"), "text/plain", "anyone there?"), kSuccess);
    ASSERT_TRUE(alice.waitFor([&] { return !alice.messageStatuses.empty(); }));
    // sendPager succeeded because the request went out. That nobody is registered under this name
    // is learned only from the later status.
    EXPECT_EQ(alice.messageStatuses.front().statusCode, 404);
    EXPECT_EQ(alice.messageStatuses.front().toUri, uriOf("nobody"));
}

TEST_P(MessageTest, LongJsonBodyArrivesWholeAndAnOversizedOneIsRefused) {
    StackPeer alice, bob;
    registerPeer(alice, "alice");
    registerPeer(bob, "bob");
    // Makes 30014 bytes: 12 before the filler, 30000 of it and 2 after. That is far more than one
    // Ethernet frame holds, which matters most in the UDP run.
    const std::string body = "{\"content\":\"" + std::string(30000, 'x') + "\"}";
    ASSERT_EQ(alice.endpoint.sendPager(0, uriOf("bob"), "application/json", body), kSuccess);
    ASSERT_TRUE(bob.waitFor([&] { return !bob.messages.empty(); })) << kamailio_->log();
    EXPECT_EQ(bob.messages.front().body.size(), body.size());
    EXPECT_EQ(bob.messages.front().body, body);
    plat::log::Capture log;
    // 70000 bytes exceed the limit of 60000, so the message is refused at once and the limit is
    // named in the log.
    EXPECT_EQ(alice.endpoint.sendPager(0, uriOf("bob"), "application/json", std::string(70000, 'y')), kInvalidArgument);
    EXPECT_TRUE(log.contains("over the 60000 bytes"));
    // A line break in the target or in the content type would add a header line to the request, so
    // both are refused as arguments.
    EXPECT_EQ(alice.endpoint.sendPager(0, "sip:bob@x\r\nX-Evil: 1", "text/plain", "x"), kInvalidArgument);
    EXPECT_EQ(alice.endpoint.sendPager(0, uriOf("bob"), "text/plain\r\nX-Evil: 1", "x"), kInvalidArgument);
}

// Runs each of the three tests once per transport, six runs in all.
INSTANTIATE_TEST_SUITE_P(Transports, MessageTest, ::testing::Values("udp", "tcp"));

}  // namespace
