// Requests as a raw UDP peer sends them: malformed INVITEs, a burst beyond the
// call slots, and calls answered but never acknowledged when the agent stops.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "StackPeer.h"
#include "testsupport/RawSipPeer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace stacktest;
using testsupport::RawSipPeer;
using testsupport::sipHeader;
using testsupport::sipStatus;

namespace {

// A minimal offer of one PCMU audio stream, 110 bytes long. invite() takes its Content-Length from
// this text, and the table of malformed INVITEs builds its wrong lengths on the same number.
const char* const kOffer =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
    "m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";

// A real agent with one account faces a peer whose messages are written as plain text, so a test
// can send what a SIP stack would refuse to build. Nothing is acknowledged or sent again unless
// the test does it.
class RequestScreeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(agent_.start(), 0);
        AccountConfig account;
        account.idUri = "sip:alice@127.0.0.1";
        int id = -1;
        ASSERT_EQ(agent_.endpoint.accAdd(account, &id), 0);
        // Read after start(), when the agent's UDP socket is open.
        agentPort_ = agent_.endpoint.localPort(Transport::Udp);
    }

    // An INVITE from the raw peer; `leaveOut` names a header not to write.
    std::string invite(const std::string& id, const std::string& leaveOut = {}, const std::string& extra = {}) const {
        // The id goes into the branch, the From tag and the Call-ID, so each id is a transaction
        // and a call of its own, and its responses can be found again by it.
        const std::string peer = "127.0.0.1:" + std::to_string(raw_.port());
        const std::string body = kOffer;
        const std::pair<const char*, std::string> headers[] = {
            {"Via", "SIP/2.0/UDP " + peer + ";branch=z9hG4bK-" + id + ";rport"},
            {"Max-Forwards", "70"},
            {"From", "<sip:bob@127.0.0.1>;tag=" + id},
            {"To", "<sip:alice@127.0.0.1>"},
            {"Call-ID", id + "@raw"},
            {"CSeq", "1 INVITE"},
            {"Contact", "<sip:bob@" + peer + ">"},
            {"Content-Type", "application/sdp"},
        };
        std::string text = "INVITE sip:alice@127.0.0.1:" + std::to_string(agentPort_) + " SIP/2.0\r\n";
        for (const auto& [name, value] : headers) {
            // An empty leaveOut equals no header name, so every header is written.
            if (leaveOut != name) text += std::string(name) + ": " + value + "\r\n";
        }
        // extra is put in as it is and must end with its own line break. Content-Length stands
        // outside the table, so leaveOut cannot remove it.
        return text + extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    // The first response whose Via carries the branch of `id`.
    std::string firstResponse(const std::string& id, double seconds = 5) {
        // Asked again with the same id, it gives the response after the last one read: for a clean
        // call first 100, then 180. An empty string means none came in time.
        return raw_.waitFor([&](const std::string& m) { return responseTo(m, id); }, seconds);
    }
    // Only the start of the branch is compared, so where one id begins with another, as requiretwo
    // does with require, the shorter one has to be finished first.
    static bool responseTo(const std::string& message, const std::string& id) {
        return sipStatus(message) > 0 && sipHeader(message, "Via").find("branch=z9hG4bK-" + id) != std::string::npos;
    }
    // The ACK for a final non-2xx response, which stops its retransmission.
    std::string ackFor(const std::string& response, const std::string& id) const {
        // Such an ACK belongs to the INVITE's transaction: it needs the same branch, the same CSeq
        // number and the To tag the agent chose. All but the number are taken from the response,
        // which repeats the Via and carries the tag.
        return "ACK sip:alice@127.0.0.1:" + std::to_string(agentPort_) + " SIP/2.0\r\nVia: " +
               sipHeader(response, "Via") + "\r\nMax-Forwards: 70\r\nFrom: " + sipHeader(response, "From") +
               "\r\nTo: " + sipHeader(response, "To") + "\r\nCall-ID: " + id + "@raw\r\nCSeq: 1 ACK\r\n" +
               "Content-Length: 0\r\n\r\n";
    }

    StackPeer agent_;
    RawSipPeer raw_;
    uint16_t agentPort_ = 0;
};

TEST_F(RequestScreeningTest, MalformedInvitesAreRefusedAtOnceAndACleanCallFollows) {
    struct Case {
        const char* id;
        const char* leaveOut;
        const char* extra;
        int status;
        const char* unsupported;
    };
    // Three cases lack a header without which the request belongs to no call or transaction; two
    // demand extensions, and the 420 has to list each of them in Unsupported.
    const Case cases[] = {
        {"nofrom", "From", "", 400, ""},
        {"nocallid", "Call-ID", "", 400, ""},
        {"nocseq", "CSeq", "", 400, ""},
        {"require", "", "Require: 100rel\r\n", 420, "100rel"},
        {"requiretwo", "", "Require: x-first, x-second\r\n", 420, "x-first, x-second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(raw_.sendTo(agentPort_, invite(c.id, c.leaveOut, c.extra)));
        const std::string response = firstResponse(c.id);
        EXPECT_EQ(sipStatus(response), c.status) << response;
        EXPECT_EQ(sipHeader(response, "Unsupported"), c.unsupported) << response;
    }
    ASSERT_TRUE(raw_.sendTo(agentPort_, invite("clean")));
    EXPECT_EQ(sipStatus(firstResponse("clean")), 100);
    EXPECT_EQ(sipStatus(firstResponse("clean")), 180);
    EXPECT_TRUE(agent_.waitFor([&] { return agent_.incoming.size() == 1; })) << "only the clean call reaches the agent";
    std::lock_guard lock(agent_.mutex);
    // The Call-ID shows that the single call reported is the clean one and not a malformed one
    // that slipped through.
    EXPECT_EQ(agent_.incoming.front().sipCallId, "clean@raw");
}

// Each INVITE differs from a clean one in one place; every one is answered
// with its final status at once and none reaches the agent as a call.
TEST_F(RequestScreeningTest, MalformedInviteTableIsAnsweredBeforeAnyCall) {
    const std::string length = "Content-Length: " + std::to_string(std::string(kOffer).size());
    const std::string uri = "INVITE sip:alice@";
    struct Case {
        const char* id;
        std::string from;
        std::string to;
        int status;
        const char* accept;
    };
    // Each case replaces the text from by to. Numbers sit at the edges: 4294967296 no longer fits
    // 32 bits, 2147483648 is one above the largest CSeq allowed. lengthover turns 110 into 1100,
    // more than the datagram holds. lengthtwice is refused although both values agree.
    const Case cases[] = {
        {"scheme", uri, "INVITE xyz:alice@", 416, ""},
        {"telscheme", uri, "INVITE tel:alice@", 416, ""},
        {"cseqmethod", "CSeq: 1 INVITE", "CSeq: 1 BYE", 400, ""},
        {"cseqnegative", "CSeq: 1 INVITE", "CSeq: -1 INVITE", 400, ""},
        {"cseqhuge", "CSeq: 1 INVITE", "CSeq: 4294967296 INVITE", 400, ""},
        {"cseqtoolarge", "CSeq: 1 INVITE", "CSeq: 2147483648 INVITE", 400, ""},
        {"lengthover", length, length + "0", 400, ""},
        {"lengthnegative", "Content-Length: ", "Content-Length: -", 400, ""},
        {"lengthtwice", length, length + "\r\n" + length, 400, ""},
        {"maxforwards", "Max-Forwards: 70", "Max-Forwards: x", 400, ""},
        {"sdpastext", "Content-Type: application/sdp", "Content-Type: text/plain", 415, "application/sdp"},
        {"sdpuntyped", "Content-Type: application/sdp\r\n", "", 415, "application/sdp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text = invite(c.id);
        const size_t at = text.find(c.from);
        // If the text were not found, a clean INVITE would go out and the case would test nothing.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        ASSERT_TRUE(raw_.sendTo(agentPort_, text));
        const std::string response = firstResponse(c.id);
        EXPECT_EQ(sipStatus(response), c.status) << response;
        EXPECT_EQ(sipHeader(response, "Accept"), c.accept) << response;
        // Without the ACK the agent would keep sending the final response while later cases run.
        // The check also skips a case with no response, which has nothing to acknowledge.
        if (sipStatus(response) >= 300) raw_.sendTo(agentPort_, ackFor(response, c.id));
    }
    // Upper bounds that are still fine: the largest CSeq, a body shorter than the datagram.
    std::string largest = invite("cseqlargest");
    // 14 is the length of "CSeq: 1 INVITE"; the new value is the largest one accepted, one below
    // the refused 2147483648.
    largest.replace(largest.find("CSeq: 1 INVITE"), 14, "CSeq: 2147483647 INVITE");
    ASSERT_TRUE(raw_.sendTo(agentPort_, largest));
    EXPECT_EQ(sipStatus(firstResponse("cseqlargest")), 100);
    ASSERT_TRUE(raw_.sendTo(agentPort_, invite("clean")));
    EXPECT_EQ(sipStatus(firstResponse("clean")), 100);
    EXPECT_TRUE(agent_.waitFor([&] { return agent_.incoming.size() == 2; }));
    // The wait above ends as soon as there are two calls. This pause gives a late third one time
    // to appear before the exact count is checked.
    agent_.waitFor([] { return false; }, 0.3);
    std::lock_guard lock(agent_.mutex);
    ASSERT_EQ(agent_.incoming.size(), 2u) << "only the well-formed calls reach the agent";
    EXPECT_EQ(agent_.incoming[0].sipCallId, "cseqlargest@raw");
    EXPECT_EQ(agent_.incoming[1].sipCallId, "clean@raw");
}

// MESSAGE answers come from the screen the layer above gives (a 503 with its
// Retry-After); the sender's name reaches it as valid UTF-8 whatever bytes it had.
TEST(MessageScreeningTest, MessagesAreAnsweredAsTheScreenSaysWithSenderRepaired) {
    StackPeer agent;
    std::vector<std::string> screenedFrom;
    // Installed before start(), so the first MESSAGE already meets it. The lock is the one the
    // test holds when it reads screenedFrom. The empty body is tested first because front() needs
    // at least one character. A reply left as constructed is sent as 200.
    agent.screenPager = [&](const PagerMessage& message) {
        std::lock_guard lock(agent.mutex);
        screenedFrom.push_back(message.fromUri);
        PagerReply reply;
        if (message.body.empty()) reply = {400, "Bad Request", ""};
        else if (message.body == "{\"cannot\":\"keep\"}") reply = {503, "Service Unavailable", "", 30};
        else if (message.body.front() != '{') reply = {415, "Unsupported Media Type", "application/json"};
        return reply;
    };
    ASSERT_EQ(agent.start(), 0);
    AccountConfig account;
    account.idUri = "sip:alice@127.0.0.1";
    ASSERT_EQ(agent.endpoint.accAdd(account, nullptr), 0);
    const uint16_t port = agent.endpoint.localPort(Transport::Udp);
    RawSipPeer raw;
    auto message = [&](const std::string& id, const std::string& fromUser, const std::string& type,
                       const std::string& body) {
        return "MESSAGE sip:alice@127.0.0.1:" + std::to_string(port) + " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" +
               std::to_string(raw.port()) + ";branch=z9hG4bK-" + id + "\r\nMax-Forwards: 70\r\nFrom: <sip:" +
               fromUser + "@127.0.0.1>;tag=" + id + "\r\nTo: <sip:alice@127.0.0.1>\r\nCall-ID: " + id +
               "@raw\r\nCSeq: 1 MESSAGE\r\nContent-Type: " + type + "\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    struct Case {
        const char* id;
        std::string fromUser;
        const char* type;
        std::string body;
        int status;
        const char* accept;
        const char* retryAfter = "";
    };
    // The screen judges the body and not the declared type: Hello gets 415, while the JSON in the
    // last case is taken although it is labelled text/plain. Only the 503 carries a Retry-After.
    const Case cases[] = {
        {"plain", "carol", "text/plain", "Hello", 415, "application/json"},
        {"badsender", "\xff\xfe", "text/plain", "Hello", 415, "application/json"},
        {"empty", "carol", "text/plain", "", 400, ""},
        {"cannotkeep", "carol", "application/json", R"({"cannot":"keep"})", 503, "", "30"},
        {"json", "b\xffob", "text/plain", R"({"message":{"msg_type":0}})", 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(raw.sendTo(port, message(c.id, c.fromUser, c.type, c.body)));
        const std::string response = raw.waitFor([&](const std::string& m) {
            return sipStatus(m) > 0 && sipHeader(m, "Call-ID") == std::string(c.id) + "@raw";
        });
        EXPECT_EQ(sipStatus(response), c.status) << response;
        EXPECT_EQ(sipHeader(response, "Accept"), c.accept) << response;
        EXPECT_EQ(sipHeader(response, "Retry-After"), c.retryAfter) << response;
    }
    // Just one of the five cases is accepted, so a second entry here would mean that a refused
    // message was delivered all the same.
    ASSERT_TRUE(agent.waitFor([&] { return agent.messages.size() == 1; }));
    std::lock_guard lock(agent.mutex);
    EXPECT_EQ(agent.messages.front().fromUri, "sip:b\xEF\xBF\xBDob@127.0.0.1") << "only what the screen took";
    ASSERT_EQ(screenedFrom.size(), 5u);
    // Each invalid byte becomes one U+FFFD, three bytes in UTF-8: the two bytes FF FE give two of
    // them. The repair comes before the screen, which never sees the raw bytes.
    EXPECT_EQ(screenedFrom[1], "sip:\xEF\xBF\xBD\xEF\xBF\xBD@127.0.0.1");
}

TEST_F(RequestScreeningTest, BurstBeyondTheCallSlotsIsAnsweredInFull) {
    constexpr int kInvites = 1000;
    int kernelLimit = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> kernelLimit;
    // All INVITEs are sent before any response is read, so they have to fit into socket buffers;
    // with a cap below 4 MiB the kernel might drop some. kernelLimit stays 0 if the file cannot be
    // read, which skips the test as well.
    if (kernelLimit < 4 * 1024 * 1024) GTEST_SKIP() << "the kernel caps socket buffers at " << kernelLimit << " bytes";
    for (int i = 0; i < kInvites; ++i) ASSERT_TRUE(raw_.sendTo(agentPort_, invite("burst" + std::to_string(i))));

    // Sets, because a response may arrive more than once; the loop counts INVITEs answered, not
    // messages received.
    std::set<std::string> ringing, busy;
    size_t read = 0;
    // A bound for a loaded machine: the loop ends as soon as every INVITE is answered.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ringing.size() + busy.size() < size_t(kInvites) && std::chrono::steady_clock::now() < deadline) {
        raw_.collect(0.1);
        // received() keeps all messages, and read remembers how far the loop has come, so each
        // response is looked at once.
        for (; read < raw_.received().size(); ++read) {
            const std::string& response = raw_.received()[read];
            const std::string callId = sipHeader(response, "Call-ID");
            const std::string id = callId.substr(0, callId.find('@'));
            if (sipStatus(response) == 180) ringing.insert(id);
            // insert().second is true only for the first 486 of an id, so copies that were already
            // on their way are not acknowledged again.
            if (sipStatus(response) == 486 && busy.insert(id).second) raw_.sendTo(agentPort_, ackFor(response, id));
        }
    }
    // Every slot is taken by a ringing call and the rest is refused as busy. An INVITE lost or
    // left unanswered makes one of the two counts fall short.
    EXPECT_EQ(ringing.size(), size_t(kMaxCalls));
    EXPECT_EQ(busy.size(), size_t(kInvites - kMaxCalls));
}

TEST_F(RequestScreeningTest, StoppingWithAnsweredUnacknowledgedCallsLeaksNothing) {
    // Answers from within the callback, so each call goes to 200 without the test's help and then
    // waits for an ACK.
    agent_.onIncoming = [](StackPeer& peer, const IncomingCall& call) { peer.endpoint.callAnswer(call.callId, 200); };
    for (const char* id : {"unacked1", "unacked2", "unacked3"}) {
        ASSERT_TRUE(raw_.sendTo(agentPort_, invite(id)));
        // The 200 is never acknowledged.
        EXPECT_FALSE(raw_.waitFor([&](const std::string& m) { return responseTo(m, id) && sipStatus(m) == 200; })
                         .empty());
    }
    // The three calls are still waiting for their ACK and repeating the 200; stop() has to end
    // them and free what they hold.
    EXPECT_EQ(agent_.endpoint.stop(), 0);
    EXPECT_FALSE(agent_.endpoint.running());
#if defined(__SANITIZE_ADDRESS__)
    // Run after the stop, while the fixture is still alive. It returns non-zero when memory is no
    // longer reachable, and lets the process go on so that the other tests still run.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace
