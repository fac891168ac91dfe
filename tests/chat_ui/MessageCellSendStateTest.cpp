// How an own chat message's sending shows in its row, over the chat store's
// real file and a real sender item (the chat model has no transport: the
// sender marks itself as sending and the test says how the send ends): no
// spinner for a send that ends within half a second, a spinner for a longer
// one, the unread dot's pop once sent, the error button once failed, and
// the alert's three answers. Deleting deletes once, also when the sender's
// cancel reports its state at once. Then the selection mode: the time area
// opens and closes it, a drag from a picked row unpicks every row it passes,
// the marks slide 30 points and the check mark pops.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ConversationFixture.h"
#include "chat/engine/SenderItem.h"
#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Window.h"

namespace chatuitest {
namespace {
namespace sendstatetest {

constexpr int32_t kPeer = 42;
constexpr int kStored = 6;

// Each test starts from the same chat: six own texts in the store, loaded by the screen inside a
// real window, with the typing row at index 0 and the texts from index 1, newest first. Tests
// change a sender's state or send mouse input, pump the main queue until the cell has followed,
// and then compare the cell, the screen's list and the database.
class MessageCellSendStateTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        // Animations now advance by calls to step(), so a test can look at one before it has moved
        // at all. The engine is shared, so TearDown has to switch this off again or later tests
        // would inherit it.
        plat::AnimationEngine::shared().useManualClock(true);
        window = std::make_unique<plat::Window>(plat::Rect{0, 0, 700, 600});
        window->contentView()->addSubview(screen->view());
        window->makeKeyAndOrderFront();
        token = std::make_shared<int>(0);
        // The lambda captures the fixture, so the registration must end before the fixture does;
        // TearDown removes it by the same token.
        Notification::addObserver(token, DELETE_MESSAGE, [this](const NotificationEvent&) { ++deletePosts; });
        // Own texts, sent and not yet read by the peer.
        MessageList stored;
        // Dates rise with the id, from kNow - 99 for id 1 to kNow - 94 for id 6, so the order in
        // the list is fixed.
        for (int32_t id = 1; id <= kStored; ++id)
            stored.push_back(TL_localMessage::create(id, 1, TL_peerUser::create(kPeer), true, true,
                                                     chatstoretest::kNow - 100 + id, "own " + std::to_string(id),
                                                     TL_messageMediaEmpty::create(), id, 1000 + id,
                                                     TL_localMessage::kDelivered));
        // The texts must be in the store before the conversation is set, because the screen loads
        // its rows from there; hence the wait on the queue in between.
        store->insertMessages(stored, nullptr);
        waitForQueue();
        screen->setCurrentConversation(TL_conversation::create(TL_peerUser::create(kPeer), kStored, 0, chatstoretest::kNow,
                                                               nullptr, kStored, 0, chatstoretest::kNow),
                                       0, nullptr);
        settle();
        settle();
        // A fatal failure here makes gtest skip the test body, so no test runs with row numbers
        // that don't fit.
        ASSERT_EQ(screen->messagesCount(), size_t(kStored + 1)) << "the typing row and the texts";
    }
    // The view leaves the window before the window is destroyed, and the base class goes last
    // because the screen used here comes from it.
    void TearDown() override {
        Notification::removeObserver(token.get());
        screen->view()->removeFromSuperview();
        window.reset();
        plat::AnimationEngine::shared().useManualClock(false);
        ConversationTest::TearDown();
    }
    // Pumps until the row has a view of this type, and gives null if the limit of 5 runs out
    // first. The pointer doesn't own the cell, so fetch it anew after the row has been reloaded.
    MessageTableCellContainerView* cell(size_t row) {
        MessageTableCellContainerView* found = nullptr;
        testsupport::pumpUntil([&] {
            found = dynamic_cast<MessageTableCellContainerView*>(screen->cellForRow(row));
            return found != nullptr;
        }, 5);
        return found;
    }
    // The row's message gets a sender, which its cell tells to send.
    std::shared_ptr<SenderItem> sendRow(size_t row) {
        // The sender must have its message, and the item its sender, before the reload: it is the
        // freshly laid out cell that finds the sender and starts it. Nothing ends the send
        // afterwards, so it stays in kSending until the test sets another state.
        auto item = screen->objectAtIndex(row);
        auto sender = std::make_shared<SenderItem>();
        sender->setMessage(item->localMessage());
        item->setMessageSender(sender);
        screen->table()->reloadRows({row});
        EXPECT_TRUE(testsupport::pumpUntil([&] { return sender->state() == SenderItem::kSending; }))
            << "the cell did not start the sender";
        return sender;
    }
    // Runs the main queue until a block queued `seconds` from now has run.
    void pumpPast(double seconds, const std::function<void()>& each = nullptr) {
        bool passed = false;
        plat::dispatchMainAfter(seconds, [&] { passed = true; });
        // The callback runs at each poll, the last one included, so it can catch something that
        // shows briefly and is gone again by the end.
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            if (each) each();
            return passed;
        }));
    }
    bool spinnerShown(MessageTableCellContainerView& shown) {
        // A cell without an indicator counts as showing none.
        return shown.progressIndicator() && !shown.progressIndicator()->isHidden();
    }
    // The rows of the chat store's file that hold a message id, by the sqlite3 tool.
    std::string storedRowsOf(int32_t id) {
        // Another process reads the file, so writes still waiting in the store's queue have to
        // land first.
        waitForQueue();
        // Error output is folded into the result, so a missing tool or an unreadable file shows
        // its message in the failed comparison.
        const std::string command = "sqlite3 '" + databaseFile().string() + "' 'select count(*) from messages where n_id = " +
                                    std::to_string(id) + "' 2>&1";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
            pclose(pipe);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        // The line end has been stripped by now, so a count of one compares equal to "1".
        return out;
    }
    // Sends the row, fails it, and opens the alert once the cell has reached its error state. The
    // new sender comes back through the parameter; calling this again for the same row replaces
    // the earlier sender there.
    std::shared_ptr<plat::Alert> failedRowsAlert(size_t row, std::shared_ptr<SenderItem>& sender) {
        sender = sendRow(row);
        sender->setState(SenderItem::kFailed);
        auto* shown = cell(row);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return shown->actionState() == MessageTableCellContainerView::kActionError; }));
        shown->alertError();
        EXPECT_TRUE(shown->sendErrorAlert()) << "no alert";
        return shown->sendErrorAlert();
    }

    // Whether a view's picture holds the active check mark's blue.
    static bool pictureHasBlue(plat::View& view) {
        auto snapshot = view.snapshot();
        // No picture counts as no blue.
        if (!snapshot) return false;
        for (int y = 0; y < int(view.bounds().height()); ++y)
            for (int x = 0; x < int(view.bounds().width()); ++x) {
                const plat::Color c = snapshot->pixelAt(x, y);
                // Sums the distances of the three channels on the 0 to 255 scale. A pixel of 35,
                // 130, 210 is 6 + 2 + 6 = 14 away and matches; white is 226 + 127 + 51 = 404 away
                // and doesn't.
                if (std::abs(c.red * 255 - 29) + std::abs(c.green * 255 - 128) + std::abs(c.blue * 255 - 204) < 40) return true;
            }
        return false;
    }
    // Runs the manual clock on in frames of 1/60 s.
    static void step(double seconds) {
        // The small margin makes the loop run one frame beyond the given time: step(0.2) advances
        // 13 frames, about 0.217 s, and step(1.0 / 60) advances two. An animation that ends
        // exactly at the given time is therefore over.
        for (double run = 0; run < seconds + 1e-9; run += 1.0 / 60) plat::AnimationEngine::shared().advance(1.0 / 60);
    }

    std::unique_ptr<plat::Window> window;
    std::shared_ptr<int> token;
    // Counts posts over the whole test, so a test that deletes more than once has to compare with
    // an earlier value.
    int deletePosts = 0;
};

TEST_F(MessageCellSendStateTest, ASendEndingWithinHalfASecondNeverShowsTheSpinnerAndPopsTheDot) {
    auto sender = sendRow(2);
    auto* shown = cell(2);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return shown->actionState() == MessageTableCellContainerView::kActionSending; }));
    EXPECT_FALSE(shown->canEdit()) << "a row being sent cannot be picked";
    // This has to come within the spinner's delay, so nothing slow belongs between the start of
    // the send and this line.
    sender->setState(SenderItem::kSent);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return shown->actionState() == MessageTableCellContainerView::kActionUnread; }));
    // The manual clock hasn't moved, so the short animation is still attached to the layer and can
    // be examined.
    auto pop = std::dynamic_pointer_cast<plat::BasicAnimation>(shown->circleView()->layer()->animationForKey("scale"));
    ASSERT_TRUE(pop) << "the dot did not pop in";
    EXPECT_EQ(std::get<double>(pop->fromValue()), 0.5);
    EXPECT_EQ(std::get<double>(pop->toValue()), 1.0);
    EXPECT_DOUBLE_EQ(pop->duration(), 0.1);
    EXPECT_FALSE(shown->circleView()->isHidden());
    EXPECT_FALSE(screen->objectAtIndex(2)->messageSender()) << "a sent message drops its sender";
    EXPECT_TRUE(shown->canEdit());
    bool everShown = false;
    // Watches from after the send ended until past the moment when the delayed check is due, and
    // looks at each poll so that a brief flash would count too.
    pumpPast(MessageTableCellContainerView::kSpinnerDelay + 0.2, [&] { everShown = everShown || spinnerShown(*shown); });
    EXPECT_FALSE(everShown);

    // A row laid out fresh as sent shows the dot without the pop.
    screen->table()->reloadRows({2});
    auto* again = cell(2);
    EXPECT_FALSE(again->circleView()->isHidden());
    // Clears whatever is left on the layer, so a "scale" animation found below can only come from
    // the next call.
    if (plat::Layer* layer = again->circleView()->layer()) layer->removeAllAnimations();
    again->checkActionState(true);
    const plat::Layer* layer = again->circleView()->layer();
    // A view without a layer can't be animating, so that passes as well.
    EXPECT_FALSE(layer && layer->animationForKey("scale"));
}

TEST_F(MessageCellSendStateTest, ASendLastingASecondShowsTheSpinnerAndAFailureTheErrorButton) {
    auto sender = sendRow(1);
    auto* shown = cell(1);
    // A second of sending: the half-second check has run by then.
    pumpPast(1.0);
    ASSERT_TRUE(spinnerShown(*shown)) << "no spinner after a second of sending";
    // A reference that shares no ownership: the screen has to keep this row while the item is
    // used.
    const auto& item = *screen->objectAtIndex(1);
    const double W = shown->bounds().width(), H = item.viewSize().height;
    // A header row's marks have an origin 24 points smaller in y than in a plain row: 29 against 5
    // here, 28 against 4 for the button. With a height of 40 and no header, the spinner's y is 40
    // - 14 - 5 = 21.
    const double top = item.isHeaderMessage() ? 29 : 5;
    EXPECT_EQ(shown->progressIndicator()->frame().origin, (plat::Point{W - item.dateSize().width - 53, H - 14 - top}));
    EXPECT_TRUE(shown->errorSendingButton()->isHidden());

    sender->setState(SenderItem::kFailed);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return shown->actionState() == MessageTableCellContainerView::kActionError; }));
    EXPECT_FALSE(spinnerShown(*shown));
    EXPECT_FALSE(shown->errorSendingButton()->isHidden());
    const double buttonTop = item.isHeaderMessage() ? 28 : 4;
    // The button takes the spinner's x, so one replaces the other in the same place.
    EXPECT_EQ(shown->errorSendingButton()->frame().origin,
              (plat::Point{W - item.dateSize().width - 53, H - shown->errorSendingButton()->frame().height() - buttonTop}));
    EXPECT_TRUE(shown->circleView()->isHidden());
    EXPECT_FALSE(shown->canEdit());
}

TEST_F(MessageCellSendStateTest, TryAgainMovesTheMessageToTheNewestEndAndSendsItAgain) {
    std::shared_ptr<SenderItem> sender;
    auto alert = failedRowsAlert(4, sender);
    ASSERT_TRUE(alert);
    // Taken before the press, because the message changes its row and is looked up by identity
    // afterwards.
    auto item = screen->objectAtIndex(4);
    ASSERT_EQ(alert->buttonTitles().size(), 3u);
    // Buttons are pressed by index, while the trailing number is the index plus 1000.
    alert->pressButton(0);  // 1000
    // The same sender object goes back to sending; no new one is made for the retry.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sender->state() == SenderItem::kSending; })) << "not sent again";
    // Index 0 is the typing row, so the newest text sits at 1. The unchanged count and the single
    // stored row then show that the message was moved and not copied.
    EXPECT_EQ(screen->indexOfObject(item.get()), 1u);
    EXPECT_EQ(screen->messagesCount(), size_t(kStored + 1));
    EXPECT_EQ(storedRowsOf(item->localMessage()->n_id), "1");
    EXPECT_EQ(deletePosts, 0);
}

TEST_F(MessageCellSendStateTest, DeleteTakesTheRowAndTheStoredMessageAndIgnoreNothing) {
    std::shared_ptr<SenderItem> sender;
    auto ignored = failedRowsAlert(3, sender);
    ASSERT_TRUE(ignored);
    auto kept = screen->objectAtIndex(3);
    ignored->pressButton(2);  // 1002
    settle();
    EXPECT_EQ(screen->indexOfObject(kept.get()), 3u);
    EXPECT_EQ(sender->state(), SenderItem::kFailed);
    EXPECT_EQ(deletePosts, 0);

    // The row gets a second sender here, so the sender state checked at the end belongs to this
    // one and not to the ignored one.
    auto alert = failedRowsAlert(3, sender);
    ASSERT_TRUE(alert);
    const int32_t id = kept->localMessage()->n_id;
    // Without this starting value, the "0" awaited below could hold before the press.
    ASSERT_EQ(storedRowsOf(id), "1");
    alert->pressButton(1);  // 1001
    ASSERT_TRUE(testsupport::pumpUntil([&] { return storedRowsOf(id) == "0"; })) << "the stored message stayed";
    // size_t(-1) is the answer for an object that isn't in the list.
    EXPECT_EQ(screen->indexOfObject(kept.get()), size_t(-1));
    EXPECT_EQ(screen->messagesCount(), size_t(kStored));
    EXPECT_EQ(sender->state(), SenderItem::kFailed) << "a failed sender is not cancelled again";
    EXPECT_EQ(deletePosts, 1);
}

// A cancel reports state 16 at once; the cell must not delete a second time.
TEST_F(MessageCellSendStateTest, ACancelledSendDeletesItsMessageOnce) {
    for (bool fromTheCell : {true, false}) {
        SCOPED_TRACE(fromTheCell ? "deleted from the cell" : "cancelled by the sender");
        // Both passes run on the same chat, so each takes its own starting values: the first goes
        // from 7 rows to 6 and from 0 posts to 1, the second from 6 to 5 and from 1 to 2. Row 1 is
        // another message the second time.
        const size_t before = screen->messagesCount();
        const int postsBefore = deletePosts;
        auto sender = sendRow(1);
        auto item = screen->objectAtIndex(1);
        const int32_t id = item->localMessage()->n_id;
        auto* shown = cell(1);
        if (fromTheCell) shown->deleteAndCancel();
        else sender->cancel();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return storedRowsOf(id) == "0"; }));
        // The stored row is already gone; this gives a second deletion the time to show up as an
        // extra post.
        settle();
        EXPECT_EQ(sender->state(), SenderItem::kCancelled);
        EXPECT_EQ(deletePosts - postsBefore, 1);
        EXPECT_EQ(screen->messagesCount(), before - 1);
        EXPECT_EQ(screen->indexOfObject(item.get()), size_t(-1));
    }
}

TEST_F(MessageCellSendStateTest, ATimeAreaClickOpensSelectionWithItsRowAndASecondClosesIt) {
    auto clickTimeArea = [&](size_t row) {
        auto* shown = cell(row);
        // The frame is in the cell's coordinates, so its middle is converted to the window's
        // before the click is sent through the window.
        const plat::Rect area = shown->rightView()->frame();
        const plat::Point at = shown->convertPointToWindow({area.midX(), area.midY()});
        plat::synth::mouseDown(*window, at);
        plat::synth::mouseUp(*window, at);
        settle();
    };
    clickTimeArea(2);
    EXPECT_EQ(screen->state(), MessagesViewController::kStateSelection);
    // Selection is kept on the item as well as on the cell, and the two have to agree.
    EXPECT_TRUE(screen->objectAtIndex(2)->isSelected());
    EXPECT_TRUE(cell(2)->isSelected());
    clickTimeArea(2);
    EXPECT_EQ(screen->state(), MessagesViewController::kStateNormal);
    EXPECT_FALSE(screen->objectAtIndex(2)->isSelected());

    // A row being sent takes no press at all.
    auto sender = sendRow(3);
    // The sender is still in kSending, the state in which canEdit() is false.
    clickTimeArea(3);
    EXPECT_EQ(screen->state(), MessagesViewController::kStateNormal);
    EXPECT_FALSE(screen->objectAtIndex(3)->isSelected());
}

TEST_F(MessageCellSendStateTest, APressOnAPickedRowDraggedOverThreeMoreUnpicksAllFour) {
    screen->setCellsEditButtonShow(true, false);
    for (size_t row = 1; row <= 4; ++row) {
        // Marking the cell doesn't stand in for telling the screen, so the row is picked in both
        // places before the drag starts.
        cell(row)->setSelected(true, false);
        screen->setSelectedMessage(screen->objectAtIndex(row), true);
    }
    auto pointIn = [&](size_t row) {
        auto* shown = cell(row);
        return shown->convertPointToWindow({shown->bounds().midX(), shown->bounds().midY()});
    };
    // This cell receives the whole gesture, also while the pointer is over other rows, so those
    // rows have to be found from the event's window position.
    auto* pressed = cell(1);
    plat::Event down;
    down.type = plat::EventType::LeftMouseDown;
    down.window = window.get();
    down.locationInWindow = pointIn(1);
    pressed->mouseDown(down);
    for (size_t row = 2; row <= 4; ++row) {
        // Copying the press keeps the window set; the type and the place are what differ.
        plat::Event drag = down;
        drag.type = plat::EventType::LeftMouseDragged;
        drag.locationInWindow = pointIn(row);
        pressed->mouseDragged(drag);
    }
    plat::Event up = down;
    up.type = plat::EventType::LeftMouseUp;
    up.locationInWindow = pointIn(4);
    pressed->mouseUp(up);
    for (size_t row = 1; row <= 4; ++row) {
        EXPECT_FALSE(screen->objectAtIndex(row)->isSelected()) << "row " << row;
        EXPECT_FALSE(cell(row)->isSelected()) << "row " << row;
    }
    EXPECT_TRUE(screen->selectedMessages().empty());
}

TEST_F(MessageCellSendStateTest, EnteringSelectionSlidesTheMarksAndAPickPopsTheCheckMark) {
    auto* shown = cell(1);
    const auto& item = *screen->objectAtIndex(1);
    const double W = shown->bounds().width();
    const double x = shown->rightView()->frame().minX();
    // At rest the time area ends 2 points from the right edge. With a cell 700 wide and an area 60
    // wide, x is 638, and 608 once slid.
    EXPECT_EQ(x, W - shown->rightView()->frame().width() - 2);
    screen->setCellsEditButtonShow(true, true);
    // Fetched before the clock moves, while the slide is still on the layer.
    auto slide = std::dynamic_pointer_cast<plat::BasicAnimation>(shown->rightView()->layer()->animationForKey("slide"));
    ASSERT_TRUE(slide);
    EXPECT_EQ(std::get<plat::Point>(slide->toValue()).x, x - 30);
    EXPECT_EQ(slide->timingFunction(), plat::TimingFunction::EaseOut);
    EXPECT_DOUBLE_EQ(slide->duration(), 0.1);
    ASSERT_TRUE(shown->selectButton()->layer()->animationForKey("slide")) << "the check mark does not fade in";
    EXPECT_FALSE(shown->selectButton()->isHidden());
    step(0.2);
    EXPECT_EQ(shown->rightView()->frame().minX(), x - 30);
    const double top = item.isHeaderMessage() ? 26 : 2;
    EXPECT_EQ(shown->rightView()->frame().minY(), item.viewSize().height - shown->rightView()->frame().height() - top);

    shown->setSelected(true, true);
    auto shrink = std::dynamic_pointer_cast<plat::BasicAnimation>(shown->selectButton()->layer()->animationForKey("scale"));
    ASSERT_TRUE(shrink);
    EXPECT_EQ(std::get<double>(shrink->toValue()), 0.9);
    // Shrinking and growing use the same key, so the change is noticed by comparing objects.
    // Holding on to the first one keeps its address from being reused. The loop ends at the swap,
    // before the second animation has run out, or after ten rounds at the latest.
    for (int frame = 0; frame < 10 && shown->selectButton()->layer()->animationForKey("scale") == shrink; ++frame)
        step(1.0 / 60);
    auto grow = std::dynamic_pointer_cast<plat::BasicAnimation>(shown->selectButton()->layer()->animationForKey("scale"));
    ASSERT_TRUE(grow) << "the check mark did not grow back";
    EXPECT_EQ(std::get<double>(grow->toValue()), 1.0);
    EXPECT_TRUE(pictureHasBlue(*shown->selectButton())) << "the check mark is not \"ComposeCheckActive\"";
    // The same state again changes nothing.
    shown->selectButton()->layer()->removeAllAnimations();
    // The layer was emptied just before, so a "scale" found next would have been added by this
    // repeated call.
    shown->setSelected(true, true);
    EXPECT_FALSE(shown->selectButton()->layer()->animationForKey("scale"));

    screen->setCellsEditButtonShow(false, true);
    // Longer than the 0.1 s slide, so the final position and the hidden check mark can be read.
    step(0.2);
    EXPECT_EQ(shown->rightView()->frame().minX(), x);
    EXPECT_TRUE(shown->selectButton()->isHidden());
}

}  // namespace sendstatetest
}  // namespace
}  // namespace chatuitest
