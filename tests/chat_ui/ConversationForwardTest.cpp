// Forwarding into a service conversation: the picked messages come out
// oldest first whatever the order they were picked in; each goes by its
// kind's road; a message whose file is gone and a kind that is not sent
// again are left out and said so; a thousand texts all show and are stored.

#include <gtest/gtest.h>

#include "AlertRecorder.h"
#include "ConversationFixture.h"
#include "foundation/FileUtilsHost.h"

namespace {

using ConversationForwardTest = chatuitest::ConversationTest;
using namespace lumoro;

lumMessage fileMessage(int32_t type, const std::string& name) {
    lumMessage message;
    message.mType = type;
    message.mFilename = name;
    message.mCreateTime = chatuitest::kBaseTime;
    return message;
}

TEST_F(ConversationForwardTest, PickedTextsComeOutOldestFirstWhateverThePickingOrder) {
    storeFromBob(5);
    screen->setCurrentConversation1(bobsConversation());
    settle();
    ASSERT_EQ(screen->messagesCount(), 6u);  // the typing row and bob's five
    // Index 1 is the newest: picked newest first.
    for (size_t i = 1; i < screen->messagesCount(); ++i) screen->setSelectedMessage(screen->objectAtIndex(i), true);
    std::vector<std::string> picked;
    for (const lumMessage& message : screen->selectedServiceMessages()) picked.push_back(message.mContent.value_or(""));
    EXPECT_EQ(picked, (std::vector<std::string>{"message 1", "message 2", "message 3", "message 4", "message 5"}));
}

TEST_F(ConversationForwardTest, MessagesWhoseFilesAreGoneAndKindsNotSentAgainAreLeftOutAndNamed) {
    auto alerts = std::make_shared<foundationtest::AlertRecorder>();
    FileUtilsHost::install(alerts);
    storeFromBob(1);
    screen->setCurrentConversation1(bobsConversation());
    settle();
    const int32_t storedBefore = local->getMessageGroupMessageCount(chatuitest::kLocal, chatuitest::kRemote);
    lumMessage invite;
    invite.mType = 10;
    screen->forwardServiceMessages({lumMessage::initTextMessageWithContent("before"),
                                    fileMessage(2, "imagemsg_gone.jpg"), fileMessage(1, "voicemsg_gone.m4a"),
                                    fileMessage(3, "file_gone.pdf"), invite,
                                    lumMessage::initTextMessageWithContent("after")});
    settle();
    const auto shown = texts();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "after");
    EXPECT_EQ(shown[1], "before");
    EXPECT_EQ(shown[2], "message 1");
    EXPECT_EQ(screen->lastForwardMissing(),
              (std::vector<std::string>{"imagemsg_gone.jpg", "voicemsg_gone.m4a", "file_gone.pdf"}));
    ASSERT_EQ(alerts->texts().size(), 1u) << "the user is told once";
    EXPECT_NE(alerts->texts()[0].find("imagemsg_gone.jpg, voicemsg_gone.m4a, file_gone.pdf"), std::string::npos)
        << alerts->texts()[0];
    FileUtilsHost::install(nullptr);
    // The two texts are stored beside bob's (failed, with no telephony to carry them); nothing went.
    EXPECT_EQ(local->getMessageGroupMessageCount(chatuitest::kLocal, chatuitest::kRemote), storedBefore + 2);
}

TEST_F(ConversationForwardTest, AThousandForwardedTextsAllShowInOrderAndAreStored) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    std::vector<lumMessage> many;
    for (int n = 1; n <= 1000; ++n) many.push_back(lumMessage::initTextMessageWithContent("text " + std::to_string(n)));
    screen->forwardServiceMessages(many);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->messagesCount() == 1001; }, 60)) << screen->messagesCount();
    settle();
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 1000u);
    EXPECT_EQ(shown.front(), "text 1000");
    EXPECT_EQ(shown.back(), "text 1");
    EXPECT_EQ(local->getMessageGroupMessageCount(chatuitest::kLocal, chatuitest::kRemote), 1000);
}

}  // namespace
