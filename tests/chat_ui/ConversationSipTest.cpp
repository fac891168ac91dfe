// A text that bob sends as a SIP MESSAGE through kamailio reaches alice's
// open conversation with him: the telephony service stores and posts it, the
// history loader files it, the screen shows it at index 1, above the typing row.

#include <gtest/gtest.h>

#include "ConversationSipFixture.h"

namespace teltest {
testsupport::Kamailio* TelephonySipTest::kamailio_ = nullptr;
enginetest::FarEnd* TelephonySipTest::far_ = nullptr;
std::string TelephonySipTest::setupError_;
}  // namespace teltest

namespace {

using ConversationSipTest = chatuitest::ConversationSipTest;
using namespace lumoro;

TEST_F(ConversationSipTest, AMessageFromBobThroughKamailioShowsAboveTheTypingRow) {
    ASSERT_TRUE(setUpOnUdp());
    screen->setCurrentConversation1(bobsConversation());
    settle();
    ASSERT_EQ(screen->messagesCount(), 1u) << "only the typing row: nothing is stored yet";

    lumMessage message = lumMessage::initTextMessageWithContent("hello over sip");
    message.mFromUserId = "bob";
    message.mCreateTime = 1700000000000;
    farSends(message.encodeToString().value_or(""));
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->messagesCount() == 2; }, 15));
    EXPECT_EQ(textAt(1), "hello over sip");
    EXPECT_EQ(store->getMessageCount(), 1) << "stored once";
}

}  // namespace
