// The push channel against the loopback chat service: one socket per open,
// frames handed on unchanged on the main thread, the certificate check, the
// heartbeat's reconnect, the back-off, reconnects after a close or a
// restart, logout, and frames and addresses that must not get through.

#include "PushFixture.h"
#include "platform/core/Log.h"

#include <atomic>
#include <functional>

namespace pushtest {
namespace {

using lumoro::SocketRocketUtility;
using testsupport::ChatService;

constexpr double kSteady = SocketRocketUtility::kSteadySeconds;

TEST_F(PushTest, RegisteringOpensOneSocketWithThePhoneAndTokenAndHandsFramesOnUnchanged) {
    plat::log::Capture log;
    openAndWait();
    ASSERT_EQ(chat.upgrades().size(), 1u);
    EXPECT_EQ(chat.upgrades()[0].phone, kPhone);
    EXPECT_EQ(chat.upgrades()[0].token, kToken);
    EXPECT_EQ(chat.upgrades()[0].target, std::string("/lumoro/uc/im/sub/") + kPhone + "?token=" + kToken);

    channel->SRWebSocketOpenWithURLString(chat.socketUrl(kPhone, kToken));
    testsupport::pumpFor(0.3);
    EXPECT_EQ(chat.upgrades().size(), 1u) << "a second open adds no socket";
    EXPECT_EQ(chat.openSockets(kPhone), 1u);

    const std::string frame = R"({"message":{"msg_type":"0","msg_content":"Grüße, 你好 🎉 — ok"},"im_type":0})";
    ASSERT_TRUE(chat.push(kPhone, frame));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.texts(), std::vector<std::string>{frame});
    EXPECT_TRUE(received.notes()[0].onMainThread);
    EXPECT_TRUE(opened.notes()[0].onMainThread);
    EXPECT_EQ(opened.count(), 1u);
    EXPECT_EQ(lost.count(), 0u);

    EXPECT_TRUE(log.contains("The push channel opens"));
    EXPECT_FALSE(log.contains(kToken)) << log.joined();
}

// The channel logs a frame by its first 512 bytes and hands the frames on
// whole and in order, short and long alike.
TEST_F(PushTest, LongFramesAreHandedOnWholeAndLoggedByTheirFirst512Bytes) {
    plat::log::Capture log;
    openAndWait();
    const std::vector<std::string> frames{std::string(512, 'a') + "-past-the-logged-part",
                                          "short", std::string(70000, 'b') + "-end"};
    for (const auto& frame : frames) ASSERT_TRUE(chat.push(kPhone, frame));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() == frames.size(); }));
    EXPECT_EQ(received.texts(), frames);
    EXPECT_TRUE(log.contains("message:" + std::string(512, 'a')));
    EXPECT_FALSE(log.contains("-past-the-logged-part")) << "only the first 512 bytes are logged";
    EXPECT_TRUE(log.contains("message:short"));
    EXPECT_FALSE(log.contains("-end"));
}

TEST_F(PushTest, ACertificateOfAnotherAuthorityIsRefused) {
    ChatService stranger(testsupport::TestCertificate::makeAnother("other-authority"));
    plat::log::Capture log;
    channel->SRWebSocketOpenWithURLString(stranger.socketUrl(kPhone, kToken));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.count("certificate is refused") >= 2; }));
    channel->SRWebSocketClose();
    EXPECT_TRUE(stranger.upgrades().empty()) << "no request goes out over a refused connection";
    EXPECT_EQ(opened.count(), 0u);
    EXPECT_FALSE(log.contains(kToken));
}

TEST_F(PushTest, AnAddressThatIsNoSocketAddressOpensNothing) {
    for (const std::string url : {std::string("ws://127.0.0.1:1/x"), std::string("wss://"),
                                  std::string("wss://127.0.0.1:99999/x"), std::string("https://127.0.0.1/x"),
                                  "wss://" + chat.hostAndPort() + "/lumoro/uc/im/sub/a b?token=x",
                                  "wss://user@" + chat.hostAndPort() + "/x", std::string("")}) {
        SCOPED_TRACE(url);
        plat::log::Capture log;
        channel->SRWebSocketOpenWithURLString(url);
        testsupport::pumpFor(0.05);
        EXPECT_FALSE(channel->hasSocket());
        if (!url.empty()) EXPECT_TRUE(log.contains("no wss: address"));
    }
    testsupport::pumpFor(0.2);
    EXPECT_TRUE(chat.upgrades().empty());
}

TEST_F(PushTest, WithheldPongsReconnectAtTheFourthMissedCheckAndTheNewSocketStartsAtNoMisses) {
    chat.setMode(ChatService::Mode::WithholdPongs);
    openAndWait();
    chat.setMode(ChatService::Mode::Accept);
    const auto openedAt = opened.notes()[0].at;
    int32_t mostMisses = 0;
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            mostMisses = std::max(mostMisses, channel->outTimeNumber());
            return chat.upgrades().size() == 2;
        },
        10));
    EXPECT_EQ(mostMisses, 4);
    // Four heartbeats and the check after the fourth: 250 s, scaled.
    const double after = secondsBetween(openedAt, chat.upgrades()[1].at);
    EXPECT_GT(after, 250 * kScale - 0.05);
    EXPECT_LT(after, 250 * kScale + 1.0);

    ASSERT_TRUE(testsupport::pumpUntil([&] { return opened.count() == 2; }));
    EXPECT_EQ(channel->outTimeNumber(), 0);
    EXPECT_EQ(lost.count(), 1u);
    testsupport::pumpFor(150 * kScale);  // two answered heartbeats
    EXPECT_EQ(channel->outTimeNumber(), 0);
    EXPECT_EQ(chat.upgrades().size(), 2u);
}

// The waits the channel chose, in order, from its log lines.
std::vector<double> chosenWaits(const plat::log::Capture& log) {
    std::vector<double> chosen;
    const std::string said = "the push channel tries again in ";
    for (const std::string& line : log.lines())
        if (const size_t at = line.find(said); at != std::string::npos)
            chosen.push_back(std::stod(line.substr(at + said.size())));
    return chosen;
}

TEST_F(PushTest, ARefusingServiceIsTriedAfterDoublingDelaysThenEvery64Seconds) {
    chat.setMode(ChatService::Mode::Refuse);
    plat::log::Capture log;
    store->registerWebsocket();
    const std::vector<double> delays = {0, 2, 4, 8, 16, 32, 64, 64, 64};
    ASSERT_TRUE(chat.waitForUpgrades(delays.size() + 1, 20));
    channel->SRWebSocketClose();
    // Each wait is the delay less at most half of it, at random; each
    // attempt then arrives no sooner than its wait. How much later depends
    // on the machine's load.
    std::vector<double> chosen = chosenWaits(log);
    ASSERT_GE(chosen.size(), delays.size());
    for (size_t i = 0; i < delays.size(); ++i) {
        EXPECT_GE(chosen[i], delays[i] / 2) << "attempt " << i + 1;
        EXPECT_LE(chosen[i], delays[i]) << "attempt " << i + 1;
    }
    const auto upgrades = chat.upgrades();
    for (size_t i = 0; i < delays.size(); ++i) {
        const double gap = secondsBetween(upgrades[i].at, upgrades[i + 1].at);
        EXPECT_GT(gap, chosen[i] * kScale - 0.005) << "attempt " << i + 1;
    }
    EXPECT_EQ(opened.count(), 0u);
    EXPECT_EQ(lost.count(), 0u) << "no socket was lost: none was open";
    testsupport::pumpFor(80 * kScale);
    EXPECT_EQ(chat.upgrades().size(), delays.size() + 1) << "a closed channel tries no more";
}

// A service that upgrades every socket and drops it at once: the delay is
// not reset by the upgrade, so the channel backs off as from a refusal.
// Once a socket stays up a minute, or carries a frame, its loss is tried
// again at once.
TEST_F(PushTest, ASocketDroppedAtOnceBacksOffAndOneThatProvedItselfIsReopenedAtOnce) {
    // Slower than the fixture's scale, so that "at once" and "a minute" stay
    // far apart under load: 120 s take 6 s, a minute 3 s.
    constexpr double kDropScale = 0.05;
    plat::UserDefaults::standard().set(SocketRocketUtility::kTimeScaleKey, kDropScale);
    plat::log::Capture log;
    size_t dropped = 0;  // upgrades whose socket was closed
    auto dropTheNewSocket = [&] {
        if (chat.upgrades().size() > dropped && chat.openSockets(kPhone) == 1) {
            dropped = chat.upgrades().size();
            chat.closeSockets(kPhone);
        }
    };
    store->registerWebsocket();
    const auto start = std::chrono::steady_clock::now();
    testsupport::pumpUntil(
        [&] {
            dropTheNewSocket();
            return secondsBetween(start, std::chrono::steady_clock::now()) > 120 * kDropScale;
        },
        120 * kDropScale + 5);
    EXPECT_LE(chat.upgrades().size(), 15u) << "sockets in 120 s";
    EXPECT_GE(chat.upgrades().size(), 5u);
    ASSERT_FALSE(chosenWaits(log).empty());
    EXPECT_GE(chosenWaits(log).back(), 8.0) << "backed off";

    struct Proof {
        const char* what;
        std::function<void()> prove;
    };
    const Proof proofs[] = {
        {"a frame carried", [&] {
             ASSERT_TRUE(chat.push(kPhone, "a frame"));
             ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() >= 1; }, 20));
         }},
        {"a minute up", [&] { testsupport::pumpFor(kSteady * kDropScale + 0.5); }},
    };
    // The socket after the last one dropped, open at both ends.
    auto nextSocketOpens = [&] {
        ASSERT_TRUE(chat.waitForUpgrades(dropped + 1, 80 * kDropScale + 10));
        ASSERT_TRUE(chat.waitForSockets(kPhone, 1));
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return channel->socketReadyState() == lumoro::WebSocketConnection::Open; }, 10));
    };
    for (const Proof& proof : proofs) {
        SCOPED_TRACE(proof.what);
        ASSERT_NO_FATAL_FAILURE(nextSocketOpens());
        EXPECT_GE(chosenWaits(log).back(), 2.0) << "it came after a backed-off wait";
        proof.prove();
        dropTheNewSocket();
        const auto droppedAt = std::chrono::steady_clock::now();
        ASSERT_TRUE(chat.waitForUpgrades(dropped + 1, 10));
        EXPECT_EQ(chosenWaits(log).back(), 0.0);
        EXPECT_LT(secondsBetween(droppedAt, chat.upgrades()[dropped].at), 2.0);
        // Dropped at once four times more: waits of 0, 2, 4 and 8 s, less their jitter.
        for (int drop = 0; drop < 4; ++drop) {
            ASSERT_NO_FATAL_FAILURE(nextSocketOpens());
            dropTheNewSocket();
        }
    }
}

TEST_F(PushTest, ACleanCloseReconnectsAtOnceAndARestartedServiceIsFoundAgain) {
    openAndWait();
    const auto closedAt = std::chrono::steady_clock::now();
    chat.closeSockets(kPhone);
    ASSERT_TRUE(chat.waitForUpgrades(2));
    EXPECT_LT(secondsBetween(closedAt, chat.upgrades()[1].at), 60 * kScale) << "before even one heartbeat";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return opened.count() == 2; }));
    EXPECT_EQ(lost.count(), 1u);

    chat.stop();
    chat.start();
    ASSERT_TRUE(chat.waitForSockets(kPhone, 1));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return opened.count() == 3; }));
    ASSERT_TRUE(chat.push(kPhone, "after the restart"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() == 1; }));
}

TEST_F(PushTest, EndingTheSessionClosesTheSocketWithACloseFrame) {
    openAndWait();
    store->endSession();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return chat.closeFramesReceived() == 1; }));
    EXPECT_EQ(chat.openSockets(kPhone), 0u);
    testsupport::pumpFor(100 * kScale);
    EXPECT_EQ(chat.upgrades().size(), 1u) << "nothing reopens it";
    EXPECT_FALSE(channel->hasSocket());
}

TEST_F(PushTest, FramesThatAreNoTextAreDroppedAndTheChannelGoesOn) {
    openAndWait();
    plat::log::Capture log;
    ASSERT_TRUE(chat.pushBinary(kPhone, std::string("\x00\x01\x02", 3)));
    ASSERT_TRUE(chat.push(kPhone, std::string(lumoro::WebSocketConnection::kMaxFrameBytes + 1, 'x')));
    ASSERT_TRUE(chat.push(kPhone, "not json, still text"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() == 1; }));
    EXPECT_TRUE(log.contains("dropped a binary frame of 3 bytes"));
    EXPECT_TRUE(log.contains("dropped a frame over 1048576 bytes"));
    EXPECT_EQ(received.texts(), std::vector<std::string>{"not json, still text"}) << "the channel does not look into frames";
    EXPECT_EQ(chat.upgrades().size(), 1u);

    // Text that is not UTF-8 breaks the protocol: the socket fails and is replaced.
    ASSERT_TRUE(chat.push(kPhone, "\xff\xfe bad"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return opened.count() == 2; }));
    ASSERT_TRUE(chat.waitForSockets(kPhone, 1));
    ASSERT_TRUE(chat.push(kPhone, "{\"message\":{}}"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() == 2; }));
    EXPECT_EQ(received.texts().back(), "{\"message\":{}}");
    EXPECT_TRUE(log.contains("The push socket failed"));
}

// Closed for now (the store takes no more), the channel still hands on every
// frame the service wrote before it saw the close: what is on its way when
// the close goes out arrives before the service's answer to it, and the
// service keeps the rest for the offline list. Nothing is in neither place.
TEST_F(PushTest, ClosedForNowEveryFrameTheServiceWroteIsHandedOnAndTheRestKept) {
    openAndWait();
    const std::string words(4000, 'w');
    size_t posted = 0;
    const auto post = [&] {
        const plat::Value message = {{"msg_type", 0}, {"msg_content", words}, {"local_msg_id", "n-" + std::to_string(posted++)}};
        return chat.postToUser("7889000001", kPhone, plat::writeJson(plat::Value{{"message", message}}));
    };
    while (posted < 100) ASSERT_TRUE(post());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() >= 1; }));
    channel->closeForNow();
    // Posting on while the close is on its way: frames go out until the service sees it.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return post() && chat.openSockets(kPhone) == 0; }));
    for (int n = 0; n < 10; ++n) ASSERT_TRUE(post());
    const auto accounted = [&] { return received.count() + chat.keptMessages(kPhone); };
    EXPECT_TRUE(testsupport::pumpUntil([&] { return accounted() >= posted; }, 10))
        << received.count() << " handed on, " << chat.keptMessages(kPhone) << " kept of " << posted;
    std::vector<std::string> ids;
    for (const std::string& text : received.texts())
        if (const auto frame = plat::readJson(text)) ids.push_back(frame->at("message").value("local_msg_id", ""));
    for (size_t n = 0; n < ids.size(); ++n) ASSERT_EQ(ids[n], "n-" + std::to_string(n)) << "handed on in order";
    const std::vector<std::string> offline = takeOfflineLocalIds();
    for (size_t n = 0; n < offline.size(); ++n) ASSERT_EQ(offline[n], "n-" + std::to_string(ids.size() + n)) << "the rest kept, in order";
    EXPECT_EQ(ids.size() + offline.size(), posted);
}

// A service that never answers the close (it reads nothing) is cut off
// after the close's time, and nothing more is reported.
TEST_F(PushTest, ACloseTheServiceNeverAnswersEndsTheSocketAfterItsTimeSilently) {
    chat.setMode(ChatService::Mode::WithholdPongs);
    const auto address = lumoro::WebSocketConnection::parseAddress(chat.socketUrl(kPhone, kToken));
    ASSERT_TRUE(address);
    std::atomic<int> reports{0};
    lumoro::WebSocketConnection::Reports told;
    told.failed = [&](const std::string&) { ++reports; };
    told.closed = [&](int, const std::string&, bool) { ++reports; };
    const auto socket = lumoro::WebSocketConnection::open(*address, chat.caFile().string(), told);
    using State = lumoro::WebSocketConnection::ReadyState;
    ASSERT_TRUE(testsupport::pumpUntil([&] { return socket->readyState() == State::Open; }));
    socket->close();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return socket->readyState() == State::Closing; }));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return socket->readyState() == State::Closed; }, 20));
    EXPECT_GE(secondsBetween(asked, std::chrono::steady_clock::now()), 9.0) << "the service was given its time";
    EXPECT_EQ(reports.load(), 0);
}

}  // namespace
}  // namespace pushtest
