// Sending on the push channel: a frame goes out once while the socket is
// open; while it is connecting or closed the data is dropped and the channel
// reconnects; without a socket, and for empty or oversized data, nothing is
// sent and a log line says why.


#include "PushFixture.h"
#include "testsupport/ChildProcess.h"
#include "platform/core/Log.h"

namespace pushtest {
namespace {

using lumoro::SocketRocketUtility;
using lumoro::WebSocketConnection;
using testsupport::ChatService;

bool waitForFrames(ChatService& chat, size_t count) {
    return testsupport::pumpUntil([&] { return chat.framesReceived(kPhone).size() >= count; });
}

TEST_F(PushTest, WhileOpenEachFrameArrivesOnceAndInOrder) {
    openAndWait();
    channel->sendData(R"({"ping":"Grüße"})");
    channel->sendData(std::string("\x00\x01\xff", 3), true);
    channel->sendData("last");
    ASSERT_TRUE(waitForFrames(chat, 3));
    EXPECT_EQ(chat.framesReceived(kPhone),
              (std::vector<std::string>{R"({"ping":"Grüße"})", std::string("\x00\x01\xff", 3), "last"}));
    EXPECT_EQ(chat.upgrades().size(), 1u) << "sending on an open socket does not reconnect";
}

TEST_F(PushTest, WhileConnectingTheDataIsDroppedAndTheChannelReconnects) {
    plat::log::Capture log;
    chat.setMode(ChatService::Mode::Stall);
    channel->SRWebSocketOpenWithURLString(chat.socketUrl(kPhone, kToken));
    ASSERT_TRUE(chat.waitForUpgrades(1));
    ASSERT_EQ(channel->socketReadyState(), WebSocketConnection::Connecting);
    chat.setMode(ChatService::Mode::Accept);
    channel->sendData("lost while connecting");
    ASSERT_TRUE(chat.waitForUpgrades(2)) << "the stalled socket is given up for a new one";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return opened.count() == 1; }));
    EXPECT_TRUE(log.contains("bytes are dropped and the channel reconnects"));

    channel->sendData("after");
    ASSERT_TRUE(waitForFrames(chat, 1));
    EXPECT_EQ(chat.framesReceived(kPhone), std::vector<std::string>{"after"}) << "the dropped data is not sent later";
}

TEST_F(PushTest, OnAClosedSocketTheDataIsDroppedAndTheChannelOpensAgain) {
    openAndWait();
    chat.closeSockets(kPhone);
    // The main loop is held still, so the channel still holds the socket that closed.
    ASSERT_TRUE(testsupport::waitFor([&] { return channel->socketReadyState() == WebSocketConnection::Closed; }, 10));
    plat::log::Capture log;
    channel->sendData("lost while closed");
    // The send queue reads the socket when it runs: the main loop stays held
    // until it has, or a late send would find the socket opened again.
    ASSERT_TRUE(testsupport::waitFor([&] { return log.contains("bytes are dropped and the channel reconnects"); }, 10));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return opened.count() == 2; }));
    channel->sendData("after");
    ASSERT_TRUE(waitForFrames(chat, 1));
    EXPECT_EQ(chat.framesReceived(kPhone), std::vector<std::string>{"after"});
}

TEST_F(PushTest, WithoutASocketAndForEmptyOrOversizedDataNothingIsSent) {
    {
        plat::log::Capture log;
        channel->sendData("nobody to send to");
        ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("has no socket: sending 17 bytes failed"); }));
        EXPECT_FALSE(channel->hasSocket()) << "without a socket nothing is opened";
    }
    openAndWait();
    plat::log::Capture log;
    channel->sendData("");
    channel->sendData(std::string(16 * 1024 * 1024, 'x'));
    EXPECT_TRUE(log.contains("sends no empty frame"));
    EXPECT_TRUE(log.contains("sends no frame of 16777216 bytes"));
    channel->sendData("still open");
    ASSERT_TRUE(waitForFrames(chat, 1));
    EXPECT_EQ(chat.framesReceived(kPhone), std::vector<std::string>{"still open"});
    EXPECT_EQ(chat.upgrades().size(), 1u);
}

}  // namespace
}  // namespace pushtest
