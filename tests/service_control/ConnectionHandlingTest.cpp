// How the server treats its connections: a burst of a thousand clients,
// pipelined requests, half-closed connections, clients that go away while
// their call event is on its way, and requests far longer than any client's.

#include <cctype>
#include <cstdio>
#include <future>
#include <memory>
#include <set>
#include <vector>

#include "ControlTestSupport.h"
#include "benchsupport/ResidentPeak.h"
#include "testsupport/HttpBurst.h"

using namespace controltest;
using lumoro::ResponseMessageQueue;

namespace {

class ConnectionHandlingTest : public ControlTest {
protected:
    void SetUp() override { startServer(); }

    static void queueEvents(int count) {
        for (int i = 0; i < count; ++i) ResponseMessageQueue::shareInstance().push({101, std::to_string(i), 0});
    }
    // The event number a "/getMessage" reply carries, -1 for the empty reply.
    static int eventOf(const std::string& body) {
        plat::Value reply = plat::readJson(fromUtf16(body)).value_or(plat::Value::value_t::discarded);
        if (!reply.is_object() || reply.value("header", 0) != 101) return -1;
        return std::stoi(reply.value("value", std::string("-1")));
    }
};

TEST_F(ConnectionHandlingTest, ThousandConnectionsAtOnceGetEveryEventExactlyOnce) {
    constexpr int kConnections = 1000;
    constexpr int kRequestsEach = 20;
    constexpr int kEvents = 50000;
    // Both ends of every connection live in this process.
    if (!testsupport::raiseOpenFileLimit(2 * kConnections + 256)) GTEST_SKIP() << "open-file limit too low";
    queueEvents(kEvents);

    testsupport::HttpBurstOptions burst;
    burst.port = server->port();
    burst.connections = kConnections;
    burst.requestsPerConnection = kRequestsEach;
    burst.target = "/getMessage?";
    burst.timeoutSeconds = 120;
    const testsupport::HttpBurstResult result = testsupport::runHttpBurst(burst);

    EXPECT_EQ(result.unanswered, 0);
    ASSERT_EQ(result.replies.size(), size_t(kConnections * kRequestsEach));
    std::set<int> delivered;
    std::vector<int> lastOfConnection(kConnections, -1);
    for (const auto& reply : result.replies) {
        ASSERT_EQ(reply.status, 200);
        const int event = eventOf(reply.body);
        ASSERT_GE(event, 0) << "a poll found no event while thousands waited";
        EXPECT_TRUE(delivered.insert(event).second) << "event " << event << " handed out twice";
        EXPECT_GT(event, lastOfConnection[size_t(reply.connection)]) << "one connection's events out of order";
        lastOfConnection[size_t(reply.connection)] = event;
    }
    // The server settles each connection's last reply as the connection ends.
    server->stop();
    for (const auto& waiting : ResponseMessageQueue::shareInstance().mPseudoQueue()) {
        const int event = std::stoi(waiting.message_value());
        EXPECT_TRUE(delivered.insert(event).second) << "event " << event << " both delivered and still queued";
    }
    EXPECT_EQ(delivered.size(), size_t(kEvents));
}

TEST_F(ConnectionHandlingTest, PipelinedRequestsGetTheirRepliesInOrder) {
    constexpr int kRequests = 100;
    queueEvents(kRequests);
    RawConnection connection(server->port());
    std::string all;
    for (int i = 0; i < kRequests; ++i) all += connection.request("/getMessage?n=" + std::to_string(i));
    ASSERT_TRUE(connection.send(all));
    for (int i = 0; i < kRequests; ++i) {
        HttpReply reply = connection.readReply();
        ASSERT_EQ(reply.status, 200) << "request " << i;
        EXPECT_EQ(eventOf(reply.body), i);
    }
}

// A connection answers 10,000 requests. Requests pipelined past that are
// not read, every reply sent still arrives, and the connection then ends
// with our end of output, not a reset.
TEST_F(ConnectionHandlingTest, PipelinedRequestsPastTheLimitLeaveEveryReplyDeliveredAndAnOrderlyClose) {
    constexpr int kAnswered = 10000;
    constexpr int kSent = kAnswered + 200;
    queueEvents(kSent);
    RawConnection connection(server->port());
    std::string all;
    for (int i = 0; i < kSent; ++i) all += connection.request("/getMessage?n=" + std::to_string(i));
    // Sent from a thread of its own: the replies must be read meanwhile.
    auto sent = std::async(std::launch::async, [&] { return connection.send(all); });
    int received = 0;
    HttpReply last;
    for (; received < kSent; ++received) {
        HttpReply reply = connection.readReply();
        if (reply.status == 0) break;
        ASSERT_EQ(reply.status, 200) << "request " << received;
        ASSERT_EQ(eventOf(reply.body), received);
        last = reply;
    }
    EXPECT_EQ(received, kAnswered);
    std::string headers = last.headers;
    std::transform(headers.begin(), headers.end(), headers.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(headers.find("connection: close"), std::string::npos) << last.headers;
    EXPECT_TRUE(connection.closedByServer());
    EXPECT_TRUE(sent.get()) << "the requests past the limit were taken and dropped, not refused by a reset";
}

TEST_F(ConnectionHandlingTest, RequestFollowedByHalfCloseIsAnsweredThenClosed) {
    queueEvents(1);
    for (const char* target : {"/agentStatus?", "/getMessage?"}) {
        SCOPED_TRACE(target);
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.send(connection.request(target)));
        connection.shutdownSending();
        HttpReply reply = connection.readReply();
        EXPECT_EQ(reply.status, 200);
        EXPECT_FALSE(fromUtf16(reply.body).empty());
        EXPECT_TRUE(connection.closedByServer());
    }
    EXPECT_TRUE(ResponseMessageQueue::shareInstance().mPseudoQueue().empty()) << "the answered event came back";
}

TEST_F(ConnectionHandlingTest, EventForAClientThatLeftGoesBackToTheHeadInOrder) {
    queueEvents(3);
    plat::log::Capture log;
    {
        // The first request keeps the server busy for the call wait; the
        // client is gone when the poll behind it is answered.
        RawConnection leaving(server->port());
        ASSERT_TRUE(leaving.send(leaving.request("/outbound?dst=1") + leaving.request("/getMessage?")));
    }
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("returned to the queue"); }, 10)) << log.joined();

    std::vector<int> events = whilePumping([&] {
        RawConnection staying(server->port());
        std::vector<int> seen;
        for (int i = 0; i < 4; ++i) seen.push_back(eventOf(staying.get("/getMessage?").body));
        return seen;
    });
    EXPECT_EQ(events, (std::vector<int>{0, 1, 2, -1}));
}

TEST_F(ConnectionHandlingTest, HeadRequestLeavesTheEventQueued) {
    queueEvents(1);
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.send(connection.request("/getMessage?", std::nullopt, "HEAD")));
    EXPECT_EQ(connection.readReply(false).status, 200);
    EXPECT_EQ(eventOf(connection.get("/getMessage?").body), 0);
}

// Requests no client of the interface sends, each on a connection of its
// own and sent five times over: heads that never end or run long, a body
// announced far larger than any request's, a chunked one as large, and
// clients that leave a long head unfinished. Each over-long head is refused
// 431, each over-long body 413, a chunked one 411, and the memory they cost stays within a few
// megabytes of what as many well-formed requests cost.
TEST_F(ConnectionHandlingTest, OverLongHeadsAndBodiesAreRefusedAndCostNoMoreThanWellFormedRequests) {
    constexpr int kRounds = 5;
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server->port()) + "\r\n";
    std::string manyLines;
    for (int i = 0; i < 20000; ++i) manyLines += "X-Pad-" + std::to_string(i) + ": " + std::string(40, 'p') + "\r\n";
    std::string chunked;
    for (int i = 0; i < 64; ++i) chunked += "10000\r\n" + std::string(0x10000, 'c') + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"a head that never ends", "GET /echo?n=1 HTTP/1.1\r\n" + host + "X-Pad: " + std::string(1 << 20, 'a'), 431},
        {"a head of 20,000 lines", "GET /echo?n=2 HTTP/1.1\r\n" + host + manyLines + "\r\n", 431},
        {"a target of a megabyte", "GET /echo?n=" + std::string(1 << 20, 't') + " HTTP/1.1\r\n" + host + "\r\n", 431},
        {"a body announced of 50 MB",
         "POST /echo?n=3 HTTP/1.1\r\n" + host + "Content-Length: 52428800\r\n\r\n" + std::string(4 << 20, 'b'), 413},
        {"a chunked body of 4 MB",
         "POST /echo?n=4 HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n" + chunked + "0\r\n\r\n", 411},
    };
    auto exchange = [&](const std::string& request) {
        RawConnection connection(server->port());
        // Sent from a thread of its own: the server answers before it has read everything.
        auto sent = std::async(std::launch::async, [&] { return connection.send(request); });
        HttpReply reply = connection.readReply();
        connection.close();
        sent.wait();
        return reply;
    };

    benchsupport::ResidentPeak wellFormedPeak;
    const double before = benchsupport::residentMegabytes();
    for (int round = 0; round < kRounds; ++round)
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(exchange(RawConnection(server->port()).request("/agentStatus?n=" + std::to_string(i))).status, 200);
    const double wellFormed = wellFormedPeak.peak() - before;

    benchsupport::ResidentPeak malformedPeak;
    const double beforeMalformed = benchsupport::residentMegabytes();
    for (int round = 0; round < kRounds; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(exchange(c.request).status, c.status);
        }
        // Long heads left unfinished, their clients gone.
        std::vector<std::unique_ptr<RawConnection>> unfinished;
        for (int i = 0; i < 100; ++i) {
            unfinished.push_back(std::make_unique<RawConnection>(server->port()));
            unfinished.back()->send("GET /echo?n=5 HTTP/1.1\r\n" + host + "X-Pad: " + std::string(12000, 'u'));
        }
    }
    const double malformed = malformedPeak.peak() - beforeMalformed;
    std::printf("resident growth at its peak: %.1f MB for the malformed set, %.1f MB for as many well-formed requests\n",
                malformed, wellFormed);
    EXPECT_LT(malformed, wellFormed + 8) << "within 8 MB of the well-formed requests' growth";
    // The server still answers.
    EXPECT_EQ(RawConnection(server->port()).get("/agentStatus?").status, 200);
}

}  // namespace
