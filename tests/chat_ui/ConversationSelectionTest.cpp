// Picking messages in the list by their check zones and a drag, and what
// deleting the picks does: service texts leave the local store, a secret
// chat that cannot send loses the picked sent messages from the chat store
// and posts their ids, other chat-store conversations keep everything.

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"

namespace chatuitest {
namespace {

// The stored messages, the opened conversation and the waiting message all use this id, which is
// what makes them one chat.
constexpr int32_t kSecretChat = 77;

// Puts the screen's view in a real window so that clicks can travel through the event loop to a
// row's check zone. Tests that click use openBob and clickCheckZone; those that pick through
// setSelectedMessage need no mouse. Row 0 is the typing row, so messages start at index 1 with the
// newest.
class ConversationSelectionTest : public ConversationTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the screen whose view goes into the window
        // comes from it.
        ConversationTest::SetUp();
        window = std::make_unique<plat::Window>(plat::Rect{0, 0, 700, 600});
        window->contentView()->addSubview(screen->view());
        window->makeKeyAndOrderFront();
    }
    void TearDown() override {
        // Taken down in the reverse order: the view leaves the window before the window goes, and
        // the base ends last.
        screen->view()->removeFromSuperview();
        window.reset();
        ConversationTest::TearDown();
    }
    // The list then holds one row more than the stored texts: openBob(3) gives four rows, with
    // messages at 1 to 3.
    void openBob(int stored) {
        storeFromBob(stored);
        screen->setCurrentConversation1(bobsConversation());
        settle();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->batchesInFlight() == 0; }, 15));
        settle();
    }
    // A row may not have its cell yet, so this runs the event loop for up to five seconds. It
    // returns null if no cell of this type turns up, and callers have to check for that.
    MessageTableCellContainerView* cell(size_t row) {
        MessageTableCellContainerView* found = nullptr;
        testsupport::pumpUntil([&] {
            found = dynamic_cast<MessageTableCellContainerView*>(screen->cellForRow(row));
            return found != nullptr;
        }, 5);
        return found;
    }
    // No row is still sliding into place (a click lands where a row is drawn).
    bool rowsSettled() const {
        for (size_t row = 0; row < screen->messagesCount(); ++row) {
            plat::View* container = screen->table()->rowViewAtRow(row);
            // Rows without a view, a layer or a running position animation count as settled.
            if (container && container->layer() && container->layer()->animationForKey("position")) return false;
        }
        return true;
    }
    // The middle of a row's check zone, in the window.
    plat::Point checkZone(size_t row) {
        // The wait comes before the measuring, since a point taken from a row still sliding would
        // miss it by the time the click arrives. If there is no cell, the result is the default
        // point.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return rowsSettled(); }, 10)) << "the rows kept sliding";
        auto* shown = cell(row);
        if (!shown) return {};
        const plat::Rect zone = shown->checkZoneRect();
        return shown->convertPointToWindow({zone.midX(), zone.midY()});
    }
    // A click there; the toolkit delivers it from the event loop.
    void clickCheckZone(size_t row) {
        const plat::Point at = checkZone(row);
        // The state before the click is kept so that the wait below works both ways, for a click
        // that picks and for one that unpicks.
        const bool wasPicked = screen->objectAtIndex(row)->isSelected();
        plat::synth::mouseDown(*window, at);
        plat::synth::mouseUp(*window, at);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return screen->objectAtIndex(row)->isSelected() != wasPicked; }, 5))
            << "row " << row << " kept its pick";
    }
    int64_t storedTexts() { return local->getMessageCount(); }
    std::unique_ptr<plat::Window> window;
};

TEST_F(ConversationSelectionTest, ACheckZoneClickPicksOneAndTheSecondLeaves) {
    ASSERT_NO_FATAL_FAILURE(openBob(3));
    // Three stored texts and the typing row.
    ASSERT_EQ(screen->messagesCount(), 4u);
    clickCheckZone(2);
    EXPECT_EQ(screen->state(), MessagesViewController::kStateSelection);
    ASSERT_EQ(screen->selectedMessages().size(), 1u);
    EXPECT_EQ(screen->selectedMessages()[0], screen->objectAtIndex(2));
    EXPECT_EQ(screen->bottomView()->selectedCount(), 1u);
    EXPECT_FALSE(screen->bottomView()->deleteButton()->isHidden());
    // Taking back the last pick also ends the selection state; no separate cancel is needed.
    clickCheckZone(2);
    EXPECT_EQ(screen->state(), MessagesViewController::kStateNormal);
    EXPECT_TRUE(screen->selectedMessages().empty());
    EXPECT_FALSE(screen->objectAtIndex(2)->isSelected());
}

TEST_F(ConversationSelectionTest, PickingTwoAndUnpickingTheFirstKeepsTheState) {
    ASSERT_NO_FATAL_FAILURE(openBob(3));
    clickCheckZone(1);
    clickCheckZone(3);
    // Row 3 is still picked when row 1 is let go, so the state must stay as it is and only the
    // list of picks shrinks.
    clickCheckZone(1);
    EXPECT_EQ(screen->state(), MessagesViewController::kStateSelection);
    ASSERT_EQ(screen->selectedMessages().size(), 1u);
    EXPECT_EQ(screen->selectedMessages()[0], screen->objectAtIndex(3));
}

TEST_F(ConversationSelectionTest, ADragPicksEveryRowItPasses) {
    ASSERT_NO_FATAL_FAILURE(openBob(4));
    const plat::Point start = checkZone(1);
    plat::synth::mouseDown(*window, start);
    // The press goes through the window, but the drags and the release are given straight to this
    // cell, because the cell that took the press handles the rest of the gesture.
    auto* pressed = cell(1);
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->objectAtIndex(1)->isSelected(); }, 5));
    // The 0 at the end stands for the typing row, reached from row 3 by going back over rows 2 and
    // 1. Passing them a second time must not unpick them.
    for (size_t row : {2u, 3u, 0u}) {
        plat::Event drag;
        drag.type = plat::EventType::LeftMouseDragged;
        drag.window = window.get();
        drag.locationInWindow = row == 0 ? start : checkZone(row);
        // Row 0 lies just below row 1 and window y grows upward, so the point one row height under
        // the start is in the typing row.
        if (row == 0) drag.locationInWindow.y -= cell(1)->frame().height();  // the typing row, passed over
        pressed->mouseDragged(drag);
    }
    plat::Event up;
    up.type = plat::EventType::LeftMouseUp;
    up.window = window.get();
    pressed->mouseUp(up);
    // Rows 1, 2 and 3 are picked; the typing row adds nothing although the drag went over it.
    EXPECT_EQ(screen->selectedMessages().size(), 3u);
    for (size_t row : {1u, 2u, 3u}) EXPECT_TRUE(screen->objectAtIndex(row)->isSelected()) << row;
    EXPECT_FALSE(screen->objectAtIndex(4)->isSelected());
}

TEST_F(ConversationSelectionTest, DeletingServicePicksTakesTheirStoredRowsAndRows) {
    ASSERT_NO_FATAL_FAILURE(openBob(5));
    ASSERT_EQ(storedTexts(), 5);
    // The items are held by pointer because the row indices shift once rows are deleted.
    const auto first = screen->objectAtIndex(1), second = screen->objectAtIndex(3);
    clickCheckZone(1);
    clickCheckZone(3);
    ASSERT_EQ(screen->selectedMessages().size(), 2u);
    screen->bottomView()->deleteButton()->mouseDown(plat::Event{});
    // Checked without running the event loop: the stored rows must be gone when the button's
    // handler returns. Two of five texts leave three, and with the typing row four rows.
    EXPECT_EQ(storedTexts(), 3);
    EXPECT_EQ(screen->messagesCount(), 4u);
    // size_t(-1) is the answer for an item that is not in the list.
    EXPECT_EQ(screen->indexOfObject(first.get()), size_t(-1));
    EXPECT_EQ(screen->indexOfObject(second.get()), size_t(-1));
    EXPECT_EQ(screen->state(), MessagesViewController::kStateNormal);
    EXPECT_TRUE(screen->selectedMessages().empty());
}

// The same picking, but for a conversation from the chat store, so stored rows are counted with
// SQL and not with storedTexts().
class SecretSelectionTest : public ConversationSelectionTest {
protected:
    // Sent messages 1..3 of the secret chat (3 self-destructing and waiting), then the chat opened.
    void openSecret() {
        MessageList stored;
        // The times rise with the ids, so message 3 is the newest.
        for (int32_t id = 1; id <= 3; ++id)
            stored.push_back(chatstoretest::textMessage(id, chatstoretest::kNow - 100 + id, TL_peerSecret::create(kSecretChat),
                                                        "secret " + std::to_string(id)));
        store->insertMessages(stored, nullptr);
        // The insert runs on the store's queue. Opening the chat before it is done could load an
        // empty conversation.
        waitForQueue();
        auto dialog = TL_conversation::create(TL_peerSecret::create(kSecretChat), 3, 0, chatstoretest::kNow, nullptr, 3,
                                              0, chatstoretest::kNow);
        screen->setCurrentConversation(dialog, 0, nullptr);
        settle();
        settle();
    }
};

TEST_F(SecretSelectionTest, ASecretChatThatCannotSendDeletesThePickedSentMessages) {
    ASSERT_NO_FATAL_FAILURE(openSecret());
    ASSERT_GE(screen->messagesCount(), 4u);
    const int64_t before = count("select count(*) from messages");
    ASSERT_EQ(before, 3);
    std::vector<int32_t> posted;
    // Starts as true so that an observer that is never called fails the check below.
    bool pickedWhenPosted = true;
    // The observer is registered under this token and removed by its address at the end. The
    // lambda holds references to locals of this test, so it must not outlive them.
    auto token = std::make_shared<int>(0);
    Notification::addObserver(token, MESSAGE_DELETE_EVENT, [&](const NotificationEvent& event) {
        if (const auto* ids = event.userInfo ? event.userInfo->get<std::vector<int32_t>>(KEY_MESSAGE_ID_LIST) : nullptr)
            posted = *ids;
        pickedWhenPosted = !screen->selectedMessages().empty();
    });
    screen->setSelectedMessage(screen->objectAtIndex(1), true);
    screen->setSelectedMessage(screen->objectAtIndex(2), true);
    // The ids are read now, since the rows they come from are about to leave the list.
    const int32_t a = screen->objectAtIndex(1)->message()->n_id, b = screen->objectAtIndex(2)->message()->n_id;
    // A self-destructing message still waiting gives its random id, not its id.
    auto waiting = TL_destructMessage::create(9, 1, TL_peerSecret::create(kSecretChat), true, false, chatstoretest::kNow,
                                              "waiting", TL_messageMediaEmpty::create(), 5, 99, 9,
                                              TL_localMessage::kSending);
    // This item is picked without ever being in the list.
    if (auto item = MessageTableItem::messageItemFromObject(waiting)) screen->setSelectedMessage(item, true);
    screen->deleteSelectedMessages();
    EXPECT_TRUE(screen->selectedMessages().empty()) << "the picks go before the store answers";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !posted.empty(); }, 15));
    // Only the two sent messages are named, in the order they were picked; the waiting one adds no
    // id.
    EXPECT_EQ(posted, (std::vector<int32_t>{a, b}));
    EXPECT_FALSE(pickedWhenPosted);
    EXPECT_EQ(count("select count(*) from messages"), 1);
    // The rows leave later than the stored messages, so the loop keeps settling until neither id
    // is found.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        settle();
        return !screen->findMessageItemById(a) && !screen->findMessageItemById(b);
    }, 15)) << "the loader takes their rows out";
    Notification::removeObserver(token.get());
}

TEST_F(SecretSelectionTest, RemovingTheLastPickPutsTheComposerBackWhileTheStateStays) {
    ASSERT_NO_FATAL_FAILURE(openSecret());
    screen->setCellsEditButtonShow(true, false);
    screen->setSelectedMessage(screen->objectAtIndex(1), true);
    ASSERT_EQ(screen->bottomView()->state(), 1);
    // The ids go to deleteMessages directly and not by way of the picks. The 12345 belongs to no
    // message here and must be passed over.
    screen->deleteMessages({screen->objectAtIndex(1)->message()->n_id, 12345});
    EXPECT_TRUE(screen->selectedMessages().empty());
    // Out of selection mode: a secret chat without its key shows the waiting line.
    EXPECT_EQ(screen->bottomView()->state(), MessagesBottomView::BottomStateSecretPending);
    // The bottom bar and the screen's state part ways here: the bar is out of selection mode while
    // the screen still counts as selecting.
    EXPECT_EQ(screen->state(), MessagesViewController::kStateSelection);
}

TEST_F(ConversationSelectionTest, AnOrdinaryChatStoreConversationKeepsEverything) {
    MessageList stored{chatstoretest::textMessage(1, chatstoretest::kNow - 10, TL_peerUser::create(42))};
    store->insertMessages(stored, nullptr);
    waitForQueue();
    screen->setCurrentConversation(TL_conversation::create(TL_peerUser::create(42), 1, 0, chatstoretest::kNow, nullptr, 1, 0,
                                                           chatstoretest::kNow),
                                   0, nullptr);
    settle();
    settle();
    ASSERT_GE(screen->messagesCount(), 2u);
    screen->setSelectedMessage(screen->objectAtIndex(1), true);
    screen->deleteSelectedMessages();
    // Gives a queued deletion the chance to run before the rows are counted.
    settle();
    EXPECT_EQ(count("select count(*) from messages"), 1);
    // The pick stays too, unlike in a secret chat, where the picks go at once.
    EXPECT_EQ(screen->selectedMessages().size(), 1u);
}

}  // namespace
}  // namespace chatuitest
