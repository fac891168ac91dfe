// Stored rows the conversation screen cannot show as they are: bodies that
// are not JSON, of a type without a kind of row, a long text and a text in
// invalid UTF-8, a megabyte without a break. Each is either shown (the
// megabyte cut) or left out with a log line; the screen goes on, and every
// row stays in the store.

#include <gtest/gtest.h>

#include <algorithm>

#include "ConversationFixture.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"

namespace chatuitest {

namespace {

class ConversationBadInputTest : public ConversationTest {
protected:
    int32_t storeBody(int index, const std::string& body) {
        const int64_t time = kBaseTime + int64_t(index) * 60000;
        return local->insertMessagesTab(0, kLocal, kRemote, 0, 0, 3, time, "bob", "alice", body, std::nullopt, 200, "");
    }
    std::string bodyOfType(int index, int32_t type) {
        lumMessage message = lumMessage::initTextMessageWithContent("typed " + std::to_string(index));
        message.mType = type;
        message.mFromUserId = "bob";
        message.mCreateTime = kBaseTime + int64_t(index) * 60000;
        return message.encodeToString().value_or("");
    }
    void openBob() {
        screen->setCurrentConversation1(bobsConversation());
        settle();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->batchesInFlight() == 0; }, 15));
        settle();
    }
};

TEST_F(ConversationBadInputTest, RowsThatDoNotReadAreLeftOutWithALogLineAndTheRestShow) {
    plat::log::Capture log;
    const std::string big(1 << 14, 'x');  // 16 KiB: see docs/chat-ui.md on long texts
    // A megabyte with no place to break a line, cut before a two-byte letter.
    std::string huge(MessageTableItemText::kLongestShownText - 1, 'x');
    while (huge.size() < (1u << 20)) huge += "\u00e9";
    storeBody(1, textFrom("bob", "first", kBaseTime + 60000));
    storeBody(2, "this is not JSON {");
    storeBody(3, textFrom("bob", huge, kBaseTime + 3 * 60000));
    storeBody(4, bodyOfType(4, 99));
    storeBody(5, textFrom("bob", big, kBaseTime + 5 * 60000));
    storeBody(6, textFrom("bob", std::string("bad ") + char(0xff) + char(0xfe) + " bytes", kBaseTime + 6 * 60000));
    storeBody(7, textFrom("bob", "last", kBaseTime + 7 * 60000));
    openBob();

    const auto shown = texts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "last");
    EXPECT_EQ(shown.back(), "first");
    EXPECT_NE(std::find(shown.begin(), shown.end(), big), shown.end()) << "the long text shows whole";
    // A text whose content does not decode to UTF-8 shows as it came (its
    // Base64 form) rather than being lost.
    EXPECT_EQ(shown.size(), 5u);
    std::string shownHuge;
    for (const auto& item : screen->messageList())
        if (auto text = std::dynamic_pointer_cast<MessageTableItemText>(item); text && text->text() == huge)
            shownHuge = text->shownText();
    EXPECT_EQ(shownHuge, huge.substr(0, MessageTableItemText::kLongestShownText - 1) + "\u2026")
        << "the megabyte shows its beginning, cut at a letter";
    EXPECT_TRUE(log.contains("a text of " + std::to_string(huge.size()) + " bytes shows its first 65535"));
    EXPECT_TRUE(log.contains("a stored message that does not read was skipped (18 bytes)"));
    EXPECT_TRUE(log.contains("a message of type 99 has no kind of row and was left out of the list"));
    EXPECT_EQ(local->getMessageCount(), 7) << "nothing is taken out of the store";

    // The screen goes on: an arrival still shows at the newest end.
    auto info = std::make_shared<UserInfo>();
    info->set("number", std::string("bob"));
    info->set(KEY_MESSAGE, std::string("not JSON either"));
    Notification::performData(MESSAGE_RECEIVE_EVENT, info);
    info = std::make_shared<UserInfo>();
    info->set("number", std::string("bob"));
    info->set(KEY_MESSAGE, textFrom("bob", "after", kBaseTime + 8 * 60000));
    Notification::performData(MESSAGE_RECEIVE_EVENT, info);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !texts().empty() && texts().front() == "after"; }, 15));
    EXPECT_EQ(texts().size(), 6u);
    EXPECT_TRUE(log.contains("a received message that does not read was dropped"));
}

}  // namespace
}  // namespace chatuitest
