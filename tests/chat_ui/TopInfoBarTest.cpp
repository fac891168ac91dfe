// The information bar over a schema one-to-one conversation and the
// connection banner: which notice each peer gets, the dismissed notices
// (kept until the peer's kind changes, forgotten at logout), the actions
// answering and unlocking (a failure keeps the notice), the bar waiting
// behind the banner, and the list's height under each.

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"
#include "chat/ui/conversation/MessagesTopInfoView.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Window.h"

namespace chatuitest {
namespace {

// Opens conversations on a real screen and follows the notice bar and the connection banner that
// share the strip above the message list. Opening a peer chooses the notice, a click runs its
// action, and changes in the shared user and block managers reach the bar while the conversation
// stays open. Whether the bar is shown and whether it is on screen are separate facts: behind a
// banner it counts as shown yet sits out of view. Dismissed notices and the managers outlive a
// test, so teardown resets the carrier and posts a logout. Slides and answers take turns of the
// main loop, so the tests pump for the end state.
constexpr int32_t kRequest = 501, kForeign = 502, kBlocked = 503, kContact = 504;

class TopInfoBarTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        // The blocked person is of the same type as the plain request, so the block alone accounts
        // for their different notices.
        UsersManager::sharedManager().add(
            {TL_userRequest::create(kRequest, "Rita", "Request", 66, "7881000501", nullptr, nullptr),
             TL_userForeign::create(kForeign, "Fred", "Foreign", 55, nullptr, nullptr),
             TL_userRequest::create(kBlocked, "Bert", "Blocked", 67, "7881000503", nullptr, nullptr),
             TL_userContact::create(kContact, "Cleo", "Contact", 0, "7881000504", nullptr, TL_userStatusOffline::create(1))});
        BlockedUsersManager::sharedManager().add({TL_contactBlocked::create(kBlocked, 1)});
        // The added users and the block have to be processed before a conversation is opened,
        // since the choice of notice depends on them.
        settle();
        bar = screen->messagesTopInfoView();
        ASSERT_TRUE(bar);
        // A new screen's banner says "connecting" until a conversation opens.
        open(kContact);
        // The contact has no notice of its own, so once the banner is gone each test starts with a
        // full-height list.
        waitForBannerGone();
    }
    void TearDown() override {
        // The manager is a singleton: a carrier left in place would answer the next test's
        // unblock, which expects to fail.
        BlockedUsersManager::sharedManager().setCarrier(nullptr);
        // Forgets the dismissed notices, which are static and would keep the bar hidden for the
        // same peer in a later test.
        Notification::performObject(LOGOUT_EVENT);
        ConversationTest::TearDown();
    }
    static std::shared_ptr<TL_conversation> with(int32_t user) {
        return TL_conversation::create(TL_peerUser::create(user), 0, 0, chatstoretest::kNow, nullptr, 0, 0,
                                       chatstoretest::kNow);
    }
    void open(int32_t user) {
        screen->setCurrentConversation(with(user));
        settle();
    }
    void waitForBannerGone() {
        ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->connectionController()->isHidden(); }, 15));
    }
    double listHeight() { return screen->scrollView()->frame().height(); }
    // The list's height with no strip above it. In a view 600 high with 58 taken at the bottom
    // this is 542; the bar leaves 502 and the banner 522.
    double fullHeight() { return screen->view()->bounds().height() - screen->lastBottomOffsetY(); }
    // The height changes over several turns of the main loop, so this pumps until the exact final
    // value is reached.
    bool listHeightIs(double height) {
        return testsupport::pumpUntil([&] { return listHeight() == height; }, 15);
    }
    // The y axis points up, so a bar put away sits at or beyond the top edge: in a view 600 high,
    // an origin of 560 is on screen and 600 is not.
    bool barOnScreen() const { return bar->frame().origin.y < screen->view()->bounds().height(); }

    std::shared_ptr<MessagesTopInfoView> bar;
};

TEST_F(TopInfoBarTest, EachPeerGetsItsNotice) {
    struct Case {
        const char* what;
        int32_t user;
        bool shown;
        uint32_t action;
    };
    // The contact comes last, straight after a peer with a notice, so its row also checks that a
    // visible bar leaves again.
    const Case cases[] = {
        {"a blocked person of kind 5", kBlocked, true, MessagesTopInfoView::UnblockUser},
        {"kind 5", kRequest, true, MessagesTopInfoView::AddContact},
        {"kind 3", kForeign, true, MessagesTopInfoView::ShareContact},
        {"a contact", kContact, false, MessagesTopInfoView::None},
    };
    for (const auto& c : cases) {
        open(c.user);
        EXPECT_EQ(bar->isShown(), c.shown) << c.what;
        if (c.shown) EXPECT_EQ(bar->action(), c.action) << c.what;
        // Waiting for the height comes first, so the bar has finished its slide when its position
        // is read on the next line.
        EXPECT_TRUE(listHeightIs(fullHeight() - (c.shown ? 40 : 0))) << c.what << ": " << listHeight();
        EXPECT_EQ(barOnScreen(), c.shown) << c.what;
    }
    // The service path and group chats show no bar.
    screen->setCurrentConversation1(bobsConversation());
    settle();
    // A banner still on screen would take 20 points from the list and spoil the full-height check.
    waitForBannerGone();
    EXPECT_FALSE(bar->isShown());
    EXPECT_TRUE(listHeightIs(fullHeight()));
}

TEST_F(TopInfoBarTest, AShareHidesTheNoticeUntilThePeersKindChangesToForeignAndLogoutForgetsIt) {
    open(kForeign);
    ASSERT_TRUE(bar->isShown());
    bar->handleURLClick();
    // Sharing needs no answer from a carrier, so the notice is gone as soon as the click returns.
    EXPECT_FALSE(bar->isShown());
    EXPECT_TRUE(MessagesTopInfoView::isDismissed(MessagesTopInfoView::ShareContact, kForeign));
    // Leaving and coming back shows that the dismissal is kept per peer and not with the open
    // conversation.
    open(kContact);
    open(kForeign);
    EXPECT_FALSE(bar->isShown()) << "dismissed for as long as the account is signed in";
    // The peer becomes a contact and then foreign again: the notice is back.
    UsersManager::sharedManager().add({TL_userContact::create(kForeign, "Fred", "Foreign", 55, "7881000502", nullptr,
                                                              TL_userStatusOffline::create(1))});
    settle();
    // Hidden here because a contact gets no notice, whatever has been dismissed.
    EXPECT_FALSE(bar->isShown());
    // The step from contact back to foreign is what drops the dismissal; reopening the
    // conversation above did not.
    UsersManager::sharedManager().add({TL_userForeign::create(kForeign, "Fred", "Foreign", 55, nullptr, nullptr)});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return bar->isShown(); }, 15));
    EXPECT_EQ(bar->action(), MessagesTopInfoView::ShareContact);
    EXPECT_FALSE(MessagesTopInfoView::isDismissed(MessagesTopInfoView::ShareContact, kForeign));
    // Dismissed again, then a logout: the next account starts with none.
    bar->handleURLClick();
    // Makes sure that there is a dismissal for the logout to forget.
    ASSERT_TRUE(MessagesTopInfoView::isDismissed(MessagesTopInfoView::ShareContact, kForeign));
    Notification::performObject(LOGOUT_EVENT);
    EXPECT_FALSE(MessagesTopInfoView::isDismissed(MessagesTopInfoView::ShareContact, kForeign));
}

TEST_F(TopInfoBarTest, UnblockAndAddAnswerAndUnlockAFailureKeepsTheNotice) {
    // No carrier: the unblock fails at once; the bar unlocks and keeps the notice.
    open(kBlocked);
    bar->handleURLClick();
    // Waits for the failure to arrive first; before that the notice would be showing simply
    // because nothing had been answered.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !bar->locked(); }, 15)) << "the spinner stops";
    EXPECT_TRUE(bar->isShown());
    EXPECT_FALSE(bar->field()->isHidden());
    // A carrier that says yes: the person is unblocked and the bar slides out.
    BlockedUsersManager::sharedManager().setCarrier([](bool, std::shared_ptr<TLApiObject>, auto answer) { answer(true); });
    bar->handleURLClick();
    // Both conditions are needed: the bar has to be out and its lock released, or the next click
    // could meet a locked bar.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !bar->isShown() && !bar->locked(); }, 15));
    EXPECT_FALSE(BlockedUsersManager::sharedManager().isBlocked(kBlocked));
    EXPECT_TRUE(listHeightIs(fullHeight()));
    // The import has no carrier here either: it fails, unlocks and the notice stays, not dismissed.
    open(kRequest);
    ASSERT_EQ(bar->action(), MessagesTopInfoView::AddContact);
    bar->handleURLClick();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !bar->locked(); }, 15));
    EXPECT_TRUE(bar->isShown());
    // A dismissal is recorded for a successful action, not for the attempt, so the user can try
    // again.
    EXPECT_FALSE(MessagesTopInfoView::isDismissed(MessagesTopInfoView::AddContact, kRequest));
}

TEST_F(TopInfoBarTest, BlockingWhileOpenSlidesTheUnblockNoticeIn) {
    open(kContact);
    ASSERT_FALSE(bar->isShown());
    // Changes the block while the conversation stays open, so the bar has to react to the
    // manager's change and not to a reopening.
    BlockedUsersManager::sharedManager().updateBlocked(kContact, true);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return bar->isShown(); }, 15));
    EXPECT_EQ(bar->action(), MessagesTopInfoView::UnblockUser);
    EXPECT_TRUE(listHeightIs(fullHeight() - 40));
    BlockedUsersManager::sharedManager().updateBlocked(kContact, false);
    // With the block gone the peer is a plain contact again, which has no other notice to fall
    // back on.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !bar->isShown(); }, 15));
    EXPECT_TRUE(listHeightIs(fullHeight()));
}

TEST_F(TopInfoBarTest, BehindAShownBannerTheBarWaitsThenSlidesIn) {
    open(kRequest);
    ASSERT_TRUE(bar->isShown());
    auto banner = screen->banner();
    ASSERT_TRUE(banner);
    banner->setState(ConnectionStatusViewControllerView::VoiceChat);
    ASSERT_FALSE(screen->connectionController()->isHidden());
    // The two strips do not add up: with both wanted the list loses the banner's 20 points, not
    // 60.
    EXPECT_TRUE(listHeightIs(fullHeight() - 20));
    EXPECT_FALSE(barOnScreen()) << "the banner wins";
    // Opening another conversation that needs a notice says "connected"; the
    // call's state set again keeps the banner, and the bar behind it.
    open(kForeign);
    // Opening the conversation put the banner into its connected state, which hides by itself;
    // setting the call's state again before pumping keeps it up.
    banner->setState(ConnectionStatusViewControllerView::VoiceChat);
    // Still counts as shown although it is off screen, which is how the bar knows to slide in once
    // the banner goes.
    EXPECT_TRUE(bar->isShown());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !barOnScreen(); }, 15));
    // Unlike the call's state, this one lets the banner hide itself, and the waiting bar takes its
    // place.
    banner->setState(ConnectionStatusViewControllerView::Updated);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->connectionController()->isHidden(); }, 15));
    EXPECT_TRUE(listHeightIs(fullHeight() - 40));
    EXPECT_TRUE(barOnScreen());
    EXPECT_EQ(bar->frame().origin.y, screen->view()->bounds().height() - 40);
}

using ConversationBannerTest = ConversationTest;

// The screen in a window of its own, as a PNG under the build's screens folder.
void snapshotScreen(MessagesViewController& screen, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(LUMORO_BINARY_DIR) / "tests/chat_ui/screens";
    std::filesystem::create_directories(folder);
    // The view must already be in a window, since the picture is taken of that window.
    screen.view()->window()->snapshot()->writePNG(folder / name);
}

// Uses the plain fixture because the one above opens a conversation in its setup and waits the
// first banner away, leaving nothing to see here.
TEST_F(ConversationBannerTest, ANewScreenSaysConnectingUntilAChatConversationOpensThenConnectedAndLeaves) {
    plat::Window window({100, 100, 700, 600});
    window.contentView()->addSubview(screen->view());
    window.makeKeyAndOrderFront();
    auto banner = screen->banner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->state(), ConnectionStatusViewControllerView::Connecting);
    EXPECT_FALSE(screen->connectionController()->isHidden());
    // With y pointing up, a top edge equal to the view's height means the banner touches the top.
    EXPECT_EQ(banner->frame().maxY(), screen->view()->bounds().height()) << "a strip across the top of the list";
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and lets any text follow it.
    EXPECT_EQ(banner->field()->stringValue().rfind("Connecting", 0), 0u) << banner->field()->stringValue();
    snapshotScreen(*screen, "conversation-banner-connecting.png");

    UsersManager::sharedManager().add({TL_userContact::create(kContact, "Cleo", "Contact", 0, "7881000504", nullptr,
                                                              TL_userStatusOffline::create(1))});
    screen->setCurrentConversation(TL_conversation::create(TL_peerUser::create(kContact), 0, 0, chatstoretest::kNow,
                                                           nullptr, 0, 0, chatstoretest::kNow));
    // Checked without pumping in between, because this state hides itself after a while.
    EXPECT_EQ(banner->state(), ConnectionStatusViewControllerView::Connected);
    EXPECT_EQ(banner->field()->stringValue(), "Connected");
    EXPECT_FALSE(screen->connectionController()->isHidden());
    snapshotScreen(*screen, "conversation-banner-connected.png");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->connectionController()->isHidden(); }, 15))
        << "connected hides itself";
    // The window is local to this test while the screen belongs to the fixture, so the view is
    // taken out before the window is destroyed.
    screen->view()->removeFromSuperview();
}

}  // namespace
}  // namespace chatuitest
