// The conversation screen: what loadView builds and the bar states, the
// service path's stored batches with the fixes to their paging, the
// insertion routine and header rule, received messages, the slide and the
// jump-to-bottom badge, and the list operations.

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "chat/store/HistoryFilters.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "chat/ui/messagelist/MessageTableItemTyping.h"
#include "conference/detail/ConferenceMainUIViewController.h"
#include "conference/lumConference.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "media/viewer/OVMediaController.h"
#include "media/viewer/OVMediaUserPictureController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

namespace chatuitest {

std::vector<std::string> ConversationTest::texts() const {
    std::vector<std::string> shown;
    for (const auto& item : screen->messageList())
        if (auto text = std::dynamic_pointer_cast<MessageTableItemText>(item)) shown.push_back(text->text());
    return shown;
}

namespace {

// A service item of bob's (or nobody's) at that time.
MessageTableItemPtr serviceText(const std::string& text, int64_t time, const std::string& from = "bob") {
    lumMessage message = lumMessage::initTextMessageWithContent(text);
    message.mCreateTime = time;
    if (!from.empty()) message.mFromUserId = from;
    auto item = MessageTableItem::messageItemFromObject1(message);
    if (!from.empty()) item->setLumUser(std::make_shared<chatstoretest::Person>(from));
    return item;
}

// The announcement of a received message in its wire form.
void postArrivalOf(const std::string& wire, const std::string& from = "bob") {
    auto info = std::make_shared<UserInfo>();
    info->set("number", from);
    info->set(KEY_MESSAGE, wire);
    Notification::performData(MESSAGE_RECEIVE_EVENT, info);
}

void postArrival(const std::string& text, int64_t time, const std::string& from = "bob") {
    postArrivalOf(textFrom(from, text, time), from);
}

class ConversationScreenTest : public ConversationTest {
protected:
    // Opens bob's conversation with `stored` rows and waits for its reads.
    void openBob(int stored) {
        storeFromBob(stored);
        screen->setCurrentConversation1(bobsConversation());
        waitForBatches();
    }
    void waitForBatches() {
        settle();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->batchesInFlight() == 0; }, 15));
        settle();
    }
    // Fills the open list with `count` of bob's texts a minute apart, older than what it holds.
    void fill(int count) {
        HistoryItems page;
        for (int i = count; i >= 1; --i) page.push_back(serviceText("filled " + std::to_string(i), kBaseTime + i * 60000));
        screen->messagesLoadedTryToInsert(page, int64_t(screen->messagesCount()), true);
    }
    void scrollTo(double y) { screen->scrollView()->scrollToPoint({0, y}, false); }
    double offset() const { return screen->scrollView()->documentOffset().y; }
};

TEST_F(ConversationScreenTest, LoadViewBuildsTheScreenAt700By600) {
    EXPECT_EQ(screen->lastBottomOffsetY(), 58);
    EXPECT_EQ(screen->scrollView()->frame(), plat::Rect(0, 58, 700, 542));
    EXPECT_EQ(screen->noMessagesView()->frame(), plat::Rect(0, 58, 700, 542));
    EXPECT_TRUE(screen->noMessagesView()->isHidden());
    EXPECT_TRUE(screen->searchMessagesView()->isHidden());
    EXPECT_TRUE(screen->jumpToBottomButton()->isHidden());
    const auto& subviews = screen->view()->subviews();
    ASSERT_EQ(subviews.size(), 8u);
    EXPECT_EQ(subviews[0], screen->scrollView());
    EXPECT_EQ(subviews[1], screen->bottomView());
    EXPECT_EQ(subviews[2], screen->noMessagesView());
    EXPECT_EQ(subviews[3], screen->jumpToBottomButton());
    EXPECT_EQ(subviews[4], screen->topInfoView());
    EXPECT_EQ(subviews[5], screen->connectionController());
    EXPECT_EQ(subviews[6], screen->searchMessagesView());
    EXPECT_EQ(subviews[7], screen->confViewController()->view());
    EXPECT_EQ(screen->bottomView()->frame().height(), 58);
    EXPECT_FALSE(screen->table()->isFlipped());
}

TEST_F(ConversationScreenTest, StateZeroUnderAPhotoFilterShowsTheFilteredBar) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    auto loader = screen->historyController();
    loader->setFilter(PhotoHistoryFilter::filterClass().make(loader));
    screen->setState(0);
    EXPECT_EQ(screen->state(), 0);
    EXPECT_EQ(screen->rightNavigationBarView().get(), screen->filtredNavigationLeftView()->superview());
    EXPECT_EQ(screen->centerNavigationBarView().get(), screen->filtredNavigationCenterView()->superview());
}

// The picture viewer served the window last: the conversation's appearing
// hands the window back to the conversation viewer.
TEST_F(ConversationScreenTest, AppearingMakesTheConversationViewerTheWindowsController) {
    OVMediaController::setCurrentController(&OVMediaUserPictureController::controller());
    screen->viewDidAppear(false);
    EXPECT_EQ(OVMediaController::getCurrentController(), &OVMediaController::controller());
}

TEST_F(ConversationScreenTest, SelectionChangesTheLeftSlotOnlyForAConference) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    const auto left = screen->leftNavigationBarView();
    screen->setState(1);
    EXPECT_EQ(screen->leftNavigationBarView(), left);
    EXPECT_EQ(screen->bottomView()->state(), 1);
    EXPECT_EQ(screen->centerNavigationBarView(), screen->normalNavigationCenterTitleView());

    auto conference = lumConference::initWithNewUUID("0123456789abcdef0123456789abcdef");
    auto dialog = bobsConversation();
    dialog->wType = 2;
    attachLumUser(dialog, nullptr);
    dialog->conference = conference;
    screen->setCurrentConversation1(dialog);
    settle();
    EXPECT_FALSE(screen->isMessageMode());
    EXPECT_EQ(screen->view()->subviews().back(), screen->confViewController()->view());
    screen->setState(1);
    EXPECT_EQ(screen->leftNavigationBarView().get(), screen->selectedNagivationLeftView()->superview());
    screen->switchConferenceMessageMode();
    EXPECT_TRUE(screen->isMessageMode());
    EXPECT_NE(screen->view()->subviews().back(), screen->confViewController()->view());
}

// 95 stored rows read as 30, 30, 30 and 5, the oldest on top; the fifth
// read finds the store exhausted. The second and third batches follow on
// their own because the list of one-line rows (27 points without the author
// header) stays within 1500 points of its oldest end until it holds 90; the
// fourth comes when the user scrolls there, and the fifth right after it.
TEST_F(ConversationScreenTest, NinetyFiveStoredRowsArriveInBatchesOfThirty) {
    openBob(95);
    EXPECT_EQ(screen->mCurrentBatch(), 3);
    EXPECT_EQ(screen->messagesCount(), 91u);
    EXPECT_FALSE(screen->chatHistoryIsFull());

    scrollTo(screen->scrollView()->documentSize().height);
    waitForBatches();
    EXPECT_EQ(screen->mCurrentBatch(), 4);
    ASSERT_EQ(screen->messagesCount(), 96u);
    // The list still ends within reach after the fourth batch: the fifth
    // read found the store exhausted, and another reads nothing.
    EXPECT_TRUE(screen->chatHistoryIsFull());
    screen->loadMoreHistory();
    EXPECT_EQ(screen->mCurrentBatch(), 4);
    EXPECT_TRUE(screen->chatHistoryIsFull());
    EXPECT_EQ(screen->mRecordCount(), 95);
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 95u);
    EXPECT_EQ(shown.front(), "message 95");
    EXPECT_EQ(shown.back(), "message 1");
    EXPECT_TRUE(std::dynamic_pointer_cast<MessageTableItemTyping>(screen->objectAtIndex(0)) != nullptr);
}

TEST_F(ConversationScreenTest, ThirtyStoredRowsLeaveTheSecondBatchEmpty) {
    openBob(30);
    EXPECT_EQ(screen->mCurrentBatch(), 2);
    EXPECT_EQ(screen->messagesCount(), 31u);
    EXPECT_TRUE(screen->chatHistoryIsFull());
}

// A message that arrives between two batches is in the list once: the
// next batch reads what is older than the oldest row read.
TEST_F(ConversationScreenTest, AnArrivalBetweenBatchesShowsOnce) {
    openBob(95);
    ASSERT_EQ(screen->messagesCount(), 91u);
    storeFromBob(96, kBaseTime + 96 * 60000);
    postArrival("message 96", kBaseTime + 96 * 60000);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->messagesCount() == 92u; }, 15));
    scrollTo(screen->scrollView()->documentSize().height);
    waitForBatches();
    screen->loadMoreHistory();
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 96u);
    EXPECT_EQ(shown.front(), "message 96");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "message 6"), 1);
    EXPECT_EQ(shown.back(), "message 1");
}

// A received message is stored before it is announced (a photo's
// announcement waits for its download): a conversation opened in between
// reads it from the store, hears of it afterwards and shows it once.
TEST_F(ConversationScreenTest, AMessageReadBeforeItsAnnouncementShowsOnce) {
    const int64_t time = kBaseTime + 60000;
    const std::string pushed = textFrom("bob", "stored first", time);
    local->insertMessagesTab(0, kLocal, kRemote, 0, 0, 3, time, "bob", "alice", pushed, std::nullopt, 200, "");
    screen->setCurrentConversation1(bobsConversation());
    waitForBatches();
    ASSERT_EQ(texts(), std::vector<std::string>{"stored first"});
    postArrivalOf(pushed);
    // Announcements are handled in turn: once the next one shows, the first was handled.
    postArrival("announced next", time + 60000);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !texts().empty() && texts().front() == "announced next"; }, 15));
    settle();
    EXPECT_EQ(texts(), (std::vector<std::string>{"announced next", "stored first"}));
}

// The first request asks for one item per 30 points of the list's height
// (542 / 30 = 18) and, with no read mark short of the top, nothing newer.
TEST_F(ConversationScreenTest, TheFirstPageLimitIsTheHeightOverThirty) {
    screen->setCurrentConversation1(bobsConversation());
    EXPECT_EQ(screen->historyController()->selectLimit(), 542 / 30);
    EXPECT_EQ(screen->historyController()->prevState(), ChatHistoryController::kDone);
    settle();
}

TEST_F(ConversationScreenTest, InsertionPositionsAreClampedPerPath) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    screen->insertMessageTableItemsToList({serviceText("a", kBaseTime)}, 0, false);
    EXPECT_EQ(screen->objectAtIndex(1)->message1()->mContent, "a");
    // Beyond the end: before the last item on the schema path...
    auto range = screen->insertMessageTableItemsToList({serviceText("b", kBaseTime - 5000)}, 10, false);
    EXPECT_EQ(range.location, 1u);
    // ...and at the end on the service path.
    range = screen->insertMessageTableItemsToList1({serviceText("c", kBaseTime - 9000)}, 10, false);
    EXPECT_EQ(range.location, 3u);
    EXPECT_EQ(screen->messagesCount(), 4u);
    // A closed conversation's emptied list, which a late arrival still
    // reaches, takes it at its start on either path.
    screen->drop();
    range = screen->insertMessageTableItemsToList({serviceText("d", kBaseTime)}, 1, true);
    EXPECT_EQ(range.location, 0u);
    range = screen->insertMessageTableItemsToList1({serviceText("e", kBaseTime)}, 7, false);
    EXPECT_EQ(range.location, 1u);
    EXPECT_EQ(screen->messagesCount(), 2u);
}

TEST_F(ConversationScreenTest, HeadersFollowTheAuthorAndTheSixHundredMillisecondWindow) {
    struct Case {
        std::string first, second;
        int64_t apart;
        bool header;
    };
    const Case cases[] = {
        {"bob", "bob", 500, false},
        {"bob", "bob", 600, true},
        {"bob", "carol", 100, true},
        {"", "", 100, false},  // items without an author are one author
        {"bob", "", 100, true},
    };
    for (const auto& c : cases) {
        auto older = serviceText("older", kBaseTime, c.first);
        auto newer = serviceText("newer", kBaseTime + c.apart, c.second);
        MessagesViewController::isHeaderMessage(*newer, older.get());
        EXPECT_EQ(newer->isHeaderMessage(), c.header) << c.first << "/" << c.second << " " << c.apart;
    }
    auto alone = serviceText("alone", kBaseTime);
    MessagesViewController::isHeaderMessage(*alone, nullptr);
    EXPECT_TRUE(alone->isHeaderMessage());
}

TEST_F(ConversationScreenTest, AnOlderPageMidListKeepsTheViewInPlace) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    fill(100);
    scrollTo(2000);
    const auto [first, count] = screen->table()->visibleRows();
    const size_t row = first + count / 2;
    const plat::Rect inClipBefore = screen->scrollView()->contentView()->convertRect(screen->table()->rectOfRow(row),
                                                                                      screen->table().get());
    const MessageTableItem* watched = screen->objectAtIndex(row).get();
    fill(40);
    const size_t now = screen->indexOfObject(watched);
    ASSERT_EQ(now, row);
    const plat::Rect inClipAfter = screen->scrollView()->contentView()->convertRect(screen->table()->rectOfRow(now),
                                                                                     screen->table().get());
    EXPECT_NEAR(inClipAfter.minY(), inClipBefore.minY(), 1.0);

    // A newer page below what the user reads shifts the offset by its height.
    HistoryItems newer{serviceText("newest", kBaseTime + 500 * 60000)};
    const double before = offset();
    screen->messagesLoadedTryToInsert(newer, 0, false);
    const MessageTableItem* watchedNow = screen->objectAtIndex(row + 1).get();
    EXPECT_EQ(watchedNow, watched);
    EXPECT_NEAR(offset(), before + screen->objectAtIndex(1)->viewSize().height, 1.0);
}

TEST_F(ConversationScreenTest, AnArrivalAtTheNewestEndSlidesTheVisibleRows) {
    plat::AnimationEngine::shared().useManualClock(true);
    screen->setCurrentConversation1(bobsConversation());
    settle();
    fill(5);
    ASSERT_EQ(offset(), 0);
    postArrival("new one", kBaseTime + 900 * 60000);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->messagesCount() == 7u; }, 15));
    EXPECT_EQ(screen->objectAtIndex(1)->message1()->mContent, "new one");
    plat::View* row = screen->table()->rowViewAtRow(2);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->layer());
    auto slide = std::dynamic_pointer_cast<plat::BasicAnimation>(row->layer()->animationForKey("position"));
    ASSERT_TRUE(slide);
    EXPECT_DOUBLE_EQ(slide->duration(), 0.2);
    const std::any* kind = slide->value("type");
    ASSERT_TRUE(kind);
    EXPECT_EQ(std::any_cast<int>(*kind), 2);
    plat::AnimationEngine::shared().advance(0);
    plat::AnimationEngine::shared().advance(0.25);
    plat::AnimationEngine::shared().advance(0.05);
    EXPECT_FALSE(row->layer()->animationForKey("position"));
    plat::AnimationEngine::shared().useManualClock(false);
}

TEST_F(ConversationScreenTest, TheBadgeCountsForeignArrivalsFarFromTheNewestEnd) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    fill(150);
    scrollTo(3000);
    ASSERT_EQ(offset(), 3000);
    postArrival("one", kBaseTime + 900 * 60000);
    postArrival("two", kBaseTime + 901 * 60000);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->messagesCount() == 153u; }, 15));
    const auto& badge = screen->jumpToBottomButton();
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->messagesCount(), 2);
    ASSERT_TRUE(badge->messagesCountText());
    const double width = 60 + OVBottomScrollView::textWidth(*badge->messagesCountText());
    EXPECT_EQ(badge->frame(), plat::Rect(700 - width - 30, 88, width, 44));
    // The reader's rows stayed where they were.
    EXPECT_GT(offset(), 3000);

    // An own message would not be counted: the own id is alice's.
    EXPECT_TRUE(screen->isOwnMessage(*serviceText("mine", kBaseTime, "alice")));
    EXPECT_FALSE(screen->isOwnMessage(*serviceText("his", kBaseTime, "bob")));

    // A click hides it, clears the count and goes to the newest end.
    badge->clickHandler();
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->messagesCount(), 0);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return offset() == 0; }, 15));
}

TEST_F(ConversationScreenTest, ArrivalsCloseToTheNewestEndAreNotCounted) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    fill(150);
    scrollTo(1200);
    postArrival("one", kBaseTime + 900 * 60000);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->messagesCount() == 152u; }, 15));
    EXPECT_TRUE(screen->jumpToBottomButton()->isHidden());
    EXPECT_EQ(screen->jumpToBottomButton()->messagesCount(), 0);
}

TEST_F(ConversationScreenTest, TheBadgeIsDecidedAgainOnlyAfterAHundredPoints) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    fill(150);
    scrollTo(3000);
    EXPECT_EQ(screen->lastBottomScrollOffset(), 3000);
    scrollTo(3060);
    EXPECT_EQ(screen->lastBottomScrollOffset(), 3000);
    scrollTo(3120);
    EXPECT_EQ(screen->lastBottomScrollOffset(), 3120);
}

TEST_F(ConversationScreenTest, APhotoFilterCountsTheMessagesItHoldsBack) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    screen->setHistoryFilter(PhotoHistoryFilter::filterClass(), false);
    settle();
    for (int i = 0; i < 3; ++i) postArrival("text " + std::to_string(i), kBaseTime + i * 60000);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->ignoredCount() == 3; }, 15));
    EXPECT_EQ(screen->filtredNavigationLeftView()->stringValue(), "Cancel (3 new)");
    screen->setHistoryFilter(HistoryFilter::filterClass(), false);
    EXPECT_EQ(screen->filtredNavigationLeftView()->stringValue(), "Cancel");
}

TEST_F(ConversationScreenTest, ListOperations) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    fill(3);
    auto doubled = MessageTableItem::messageItemFromObject(chatstoretest::textMessage(7, chatstoretest::kNow, TL_peerUser::create(5)));
    auto twin = MessageTableItem::messageItemFromObject(chatstoretest::textMessage(7, chatstoretest::kNow, TL_peerUser::create(5)));
    auto single = MessageTableItem::messageItemFromObject(chatstoretest::textMessage(8, chatstoretest::kNow, TL_peerUser::create(5)));
    screen->messagesLoadedTryToInsert({doubled, twin, single}, 0, false);
    EXPECT_EQ(screen->findMessageItemById(7), nullptr);
    EXPECT_EQ(screen->findMessageItemById(8), single);
    EXPECT_EQ(screen->findMessageItemById(9), nullptr);

    // A null dialog on "ChangeDialogSelection" forgets the dialog and keeps the list.
    const size_t before = screen->messagesCount();
    const auto loader = screen->historyController();
    auto info = std::make_shared<UserInfo>();
    info->set(KEY_DIALOG, std::shared_ptr<TL_conversation>());
    Notification::performData("ChangeDialogSelection", info);
    EXPECT_EQ(screen->dialog(), nullptr);
    EXPECT_EQ(screen->messagesCount(), before);
    EXPECT_EQ(screen->historyController(), loader);

    screen->flushMessages();
    ASSERT_EQ(screen->messagesCount(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<MessageTableItemTyping>(screen->objectAtIndex(0)));
    EXPECT_TRUE(screen->selectedMessages().empty());
    EXPECT_TRUE(screen->noMessagesView()->isHidden());
}

}  // namespace
}  // namespace chatuitest
