// A SIP MESSAGE from the far end through kamailio reaches the open
// conversation's history loader: the telephony service posts it, the loader
// files it and hands it to the screen on the main queue.
#include "HistoryLoaderFixture.h"
#include "TelephonyFixture.h"

using namespace teltest;

namespace {

using HistoryLoaderSipTest = TelephonySipTest;

TEST_F(HistoryLoaderSipTest, AMessageFromTheFarEndReachesTheOpenConversation) {
    ASSERT_TRUE(setUpOnUdp());
    lumoro::ChatEngine::start();
    auto screen = std::make_shared<chatstoretest::TestScreen>();
    auto delegate = std::make_shared<chatstoretest::RecordingDelegate>();
    lumoro::HistoryLinks links;
    links.screen = screen;
    links.directory = std::make_shared<chatstoretest::TestDirectory>();
    auto dialog = lumoro::TL_conversation::create(lumoro::TL_peerUser::create(42), 0, 0, 0, nullptr, 0, 0, 0);
    auto loader = lumoro::ChatHistoryController::create1(dialog, std::make_shared<chatstoretest::Person>("bob"), links);
    loader->setDelegate(delegate);

    farSends(plat::writeJson(plat::Value{{"message", {{"msg_type", "0"}, {"msg_content", "hello"}, {"fromuserid", "bob"},
                                      {"local_msg_id", "history-1"}}}}));
    ASSERT_TRUE(uitest::pumpUntil([&] { return delegate->count() == 1; }, 15));
    const auto call = delegate->calls().front();
    EXPECT_EQ(call.name, "receivedMessage");
    EXPECT_TRUE(call.onMain);
    EXPECT_FALSE(call.itsSelf);
    ASSERT_EQ(call.items.size(), 1u);
    EXPECT_EQ(call.items.front()->message1()->mContent, "hello");
    EXPECT_EQ(call.items.front()->message1()->mFromUserId, "bob");

    loader->drop(true);
    lumoro::ChatHistoryController::dropAll();
}

}  // namespace
