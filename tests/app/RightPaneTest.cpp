// The right pane: opening conversations of both kinds, the unread reset in
// the store, the forward and share panels, files dropped onto an open
// conversation, and calls asked for by remote-control messages.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "AlertRecorder.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/DraggingControllerView.h"
#include "app/MainViewController.h"
#include "app/RightViewController.h"
#include "standins/PlaceholderConversationScreen.h"
#include "standins/PlaceholderScreen.h"
#include "foundation/FileUtilsHost.h"
#include "chat/engine/BlockedUsersManager.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/DragDestination.h"
#include "platform/ui/DragSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "uikit/text/OVTextField.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "schema/Schema.h"
#include "telephony/RemoteControlSenders.h"
#include "telephony/TelephonyNames.h"

namespace {

namespace fs = std::filesystem;
using apptest::screenshotFolder;
using lumoro::ConversationPtr;
using lumoro::RightViewController;
using lumoro::TL_conversation;

// Expected texts are looked up by key instead of being spelled out, so the assertions follow the
// string table and do not break when a wording changes.
std::string localized(const char* key) { return lumoro::LocalizedStringTable::lookup(key); }

// Builds a bare record in memory and touches neither the store nor the pane. Each call returns a
// new object, so tests can tell the same peer from the same record: comparing pointers checks the
// record, opening checks the peer.
ConversationPtr conversationWith(std::shared_ptr<lumoro::SVPeer> peer, int32_t topMessage = 0) {
    auto conversation = std::make_shared<TL_conversation>();
    conversation->peer = std::move(peer);
    conversation->top_message = topMessage;
    return conversation;
}
ConversationPtr userConversation(int32_t userId, int32_t top = 0) {
    return conversationWith(lumoro::TL_peerUser::create(userId), top);
}
// A service conversation is built without a peer. Its wType and the pair of UUIDs, local before
// remote, identify it, and the store look-ups in these tests take the same pair in the same order.
ConversationPtr serviceConversation(int wType, std::string local, std::string remote) {
    auto conversation = std::make_shared<TL_conversation>();
    conversation->wType = wType;
    conversation->mLocalUUID = std::move(local);
    conversation->mRemoteUUID = std::move(remote);
    return conversation;
}

// Counts posts of one name on the event bus.
struct PostCount {
    // The default member initializers run before this body, so the token already exists when it is
    // registered. The handler captures this, which ties the registration to the object's address:
    // keep a PostCount as a local and do not copy or move it.
    explicit PostCount(const std::string& name) {
        lumoro::Notification::addObserver(std::static_pointer_cast<const void>(token), name,
                                          [this](const lumoro::NotificationEvent&) { ++count; });
    }
    // Deregisters by the token's address, so that no later post can reach a handler whose counter
    // has gone out of scope.
    ~PostCount() { lumoro::Notification::removeObserver(token.get()); }
    int count = 0;
    // The number inside is never read. The allocation serves as the observer's identity, and a
    // separate one for each counter lets two of them live side by side in a test.
    std::shared_ptr<int> token = std::make_shared<int>(0);
};

using foundationtest::AlertRecorder;

// Starts the whole shell with its main window for each test and reaches the pane through it. The
// helpers drive the event loop by hand, because slides, fades and sheets make progress only while
// it is pumped.
class RightPaneTest : public apptest::ShellTest {
protected:
    // The order matters: the base prepares the shell, launch starts the application, and only then
    // can the main window be built. The short pump lets work queued by that start run before a
    // test looks at the pane.
    void SetUp() override {
        ShellTest::SetUp();
        launch();
        delegate->initializeMainWindow();
        uitest::pumpFor(0.05);
    }
    // The file utilities host and the drop overlay are reached through static calls and would
    // outlive the test. They are reset here, before the base takes the shell down, which also
    // covers the recorder that DropTest installs.
    void TearDown() override {
        lumoro::FileUtilsHost::install(nullptr);
        lumoro::DraggingControllerView::dismiss();
        ShellTest::TearDown();
    }
    RightViewController& pane() { return rightPane(); }
    // The cast is unchecked. It relies on the shell under test being built with the placeholder
    // conversation screen, whose records of loads, forwards, shares and sent files are what the
    // tests read.
    lumoro::PlaceholderConversationScreen& screen() {
        return static_cast<lumoro::PlaceholderConversationScreen&>(*pane().messagesViewController());
    }
    size_t stackSize() { return pane().navigationViewController()->viewControllerStack().size(); }
    // Until the screen stack's slide (and the panel's fade) has ended.
    void settle() {
        // The wait is bounded at 5 seconds, so a stack that stays locked cannot hang the run.
        // Opening or leaving a screen is normally followed by settle() before the next step.
        uitest::pumpUntil([&] { return !pane().navigationViewController()->isLocked(); }, 5);
        uitest::pumpFor(0.2);
    }
    // Settles first so that the picture does not catch a slide halfway. The image is written for
    // people to look at; nothing here compares it with an earlier one.
    void shoot(const std::string& name) {
        settle();
        delegate->mainWindow()->snapshot()->writePNG(screenshotFolder() / (name + ".png"));
    }
    // Does nothing when no sheet is attached, so it may follow any step. Ending the sheet as
    // aborted stands for dismissing the alert, and leaves the window free for the next one.
    void closeSheet() {
        if (plat::Window* sheet = plat::Sheet::attachedSheet(*delegate->mainWindow()))
            plat::Sheet::end(*sheet, plat::ModalSession::kModalAbort);
    }
};

// The value returned by showByDialog tells whether the pane had to switch, and loads() tells
// whether the conversation screen was filled again. The two differ when the conversation is loaded
// but covered by another page.
TEST_F(RightPaneTest, OpeningAConversationTwiceOpensItOnce) {
    EXPECT_EQ(pane().navigationViewController()->currentController(), pane().screen(lumoro::RightScreen::NotSelected));
    ConversationPtr bob = userConversation(12);
    EXPECT_TRUE(pane().showByDialog(bob, {}));
    settle();
    EXPECT_FALSE(pane().showByDialog(bob, {}));
    // The pointer differs from bob while the peer id is 12 in both, so a comparison of record
    // addresses would load the conversation a second time and fail here.
    EXPECT_FALSE(pane().showByDialog(userConversation(12), {}));  // the same peer in another record
    EXPECT_EQ(screen().loads(), 1);
    // Two entries: the page shown when nothing is selected, at the bottom, and the conversation
    // above it.
    EXPECT_EQ(stackSize(), 2u);
    EXPECT_TRUE(pane().isActiveDialog());

    // The same record while the user page is in front slides back without a reload.
    pane().showUserInfoPage({12, "1012", "Bob"});
    settle();
    // True this time, because the user page is in front and the pane does have to move. The load
    // count stays at 1, since the screen still holds this conversation.
    EXPECT_TRUE(pane().showByDialog(bob, {}));
    settle();
    EXPECT_TRUE(pane().isActiveDialog());
    EXPECT_EQ(screen().loads(), 1);
    // Back to two entries, so the user page was taken off the stack and the conversation was not
    // pushed on top of it.
    EXPECT_EQ(stackSize(), 2u);

    pane().navigationGoBack();
    settle();
    EXPECT_EQ(pane().navigationViewController()->currentController(), pane().screen(lumoro::RightScreen::NotSelected));
}

// Follows the unread number through three places: the record, the store and the two notifications.
// The expected post counts are cumulative over the test: 1 after the first opening, 2 after the
// repeated one, 3 after the group.
TEST_F(RightPaneTest, ReopeningAServiceConversationStillResetsItsUnreadCount) {
    store->setUserid(41);
    const std::string local = "0a1b2c3d-0000-4000-8000-000000000001";
    const std::string remote = "0a1b2c3d-0000-4000-8000-000000000002";
    // Writes the summary row for this pair of UUIDs with the given unread number. Despite its
    // name, hasRead gives that number back: 4 after markUnread(4), and 0 once the conversation has
    // been opened.
    auto markUnread = [&](int unread) {
        store->insertMessageSummaryTab(1, local, remote, 1, 0, unread, 3, 1'700'000'000, std::string("1002"),
                                       std::string("1001"), std::string("{}"), std::nullopt, std::nullopt,
                                       std::string("Ada"), std::nullopt, std::nullopt);
    };
    markUnread(4);
    ASSERT_EQ(store->getSummaryMessageWithLocalAndRemoteUUid(local, remote)->hasRead, 4);
    // The counters are created after the first row is written. The later markUnread(2) happens
    // while they listen, and the totals still rise by just one for each opening, so the posts come
    // from the pane and not from writing the row.
    PostCount unreadChanged("ONUNREADCHANGED");
    PostCount badge(lumoro::DIALOG_BADGE_UNREADCOUNT_CHANGED);

    ConversationPtr ada = serviceConversation(RightViewController::kServiceOneToOne, local, remote);
    ada->unread_count = 4;
    EXPECT_TRUE(pane().showByDialog1(ada, {}));
    EXPECT_EQ(ada->unread_count, 0);
    EXPECT_EQ(store->getSummaryMessageWithLocalAndRemoteUUid(local, remote)->hasRead, 0);
    EXPECT_EQ(unreadChanged.count, 1);
    EXPECT_EQ(badge.count, 1);
    settle();

    // New messages came in; the same conversation asked for again while in front.
    markUnread(2);
    // False because the conversation is already in front, yet the reset has to happen before that
    // early answer. The record is a new one that was never given an unread count, so the 2 waiting
    // in the store must be cleared without help from the record.
    EXPECT_FALSE(pane().showByDialog1(serviceConversation(RightViewController::kServiceOneToOne, local, remote), {}));
    EXPECT_EQ(store->getSummaryMessageWithLocalAndRemoteUUid(local, remote)->hasRead, 0);
    EXPECT_EQ(unreadChanged.count, 2);
    EXPECT_EQ(badge.count, 2);
    // Still the first load: resetting the count must not refill the screen.
    EXPECT_EQ(screen().loads(), 1);

    // A group's counter, kept by its UUID.
    const std::string group = "0a1b2c3d-0000-4000-8000-0000000000aa";
    // Group counters are kept apart from the one-to-one summaries and have their own calls for
    // writing and reading. The 5 written here is read back first, so that the 0 after opening
    // proves a reset and not a missing row.
    store->insertConfMessafeSummaryTab(local, group, 5);
    ASSERT_EQ(store->getConfSummery(local, group), 5);
    EXPECT_TRUE(pane().showByDialog1(serviceConversation(RightViewController::kServiceGroup, local, group), {}));
    EXPECT_EQ(store->getConfSummery(local, group), 0);
    EXPECT_EQ(unreadChanged.count, 3);
    // The group is a different conversation, so this time the screen is loaded again.
    EXPECT_EQ(screen().loads(), 2);
}

TEST_F(RightPaneTest, ForwardingSendsTheSelectedMessagesInAscendingIdAndRefusesSecretChats) {
    ConversationPtr source = userConversation(12, 90);
    ASSERT_TRUE(pane().showByDialog(source, {}));
    settle();
    lumoro::MessageList selected;
    // The ids are deliberately out of order. Were they already ascending, the check for 10, 20,
    // 30, 40, 50 would pass without any sorting.
    for (int32_t id : {50, 10, 40, 20, 30}) {
        auto message = std::make_shared<lumoro::TL_localMessage>();
        message->n_id = id;
        selected.push_back(message);
    }
    // The ids to forward come from the screen's selection, while the panel is handed just the
    // source and a number for its title. The selection therefore has to be in place before a
    // target is chosen.
    screen().setSelectedMessages(selected);
    pane().showForwardMessagesModalView(source, 5);
    ASSERT_EQ(pane().modalView(), pane().forwardModalView());
    EXPECT_TRUE(pane().isModalViewActive());
    const std::string title = pane().forwardModalView()->textField()->stringValue();
    // With five messages the title reads as the forwarding word, the number 5 and the plural. For
    // a single message the number is left out, as the next test checks.
    EXPECT_NE(title.find(localized("Message.Action.Forwarding") + " 5 " + localized("messages")), std::string::npos)
        << title;
    shoot("forward-panel");

    // A secret chat is refused with the alert, and the panel stays.
    pane().modalViewSendAction(conversationWith(lumoro::TL_peerSecret::create(77)));
    ASSERT_TRUE(pane().lastAlert());
    EXPECT_EQ(pane().lastAlert()->messageText(), localized("Alert.Error"));
    EXPECT_EQ(pane().lastAlert()->informativeText(), localized("Conversation.CantForwardSecretMessages"));
    shoot("forward-refused-secret-chat");
    closeSheet();
    // The refusal must leave the panel up, so that another target can be picked without selecting
    // the messages again.
    EXPECT_EQ(pane().modalView(), pane().forwardModalView());
    // Broadcasts are refused for forwarding with a text of their own, although the same kind of
    // target is accepted when a contact is shared.
    pane().modalViewSendAction(conversationWith(lumoro::TL_peerBroadcast::create(5)));
    EXPECT_EQ(pane().lastAlert()->informativeText(), localized("Conversation.CantForwardToBroadcast"));
    closeSheet();
    // Checked after both refusals, before a valid target is chosen, so a message handed on by
    // either would show up here.
    EXPECT_TRUE(screen().forwarded().empty());

    // The top message id, 700, lies far from the forwarded ids 10 to 50, so the mark checked below
    // can be traced to the target's own top message.
    ConversationPtr target = userConversation(13, 700);
    pane().modalViewSendAction(target);
    ASSERT_EQ(screen().forwarded().size(), 1u);
    EXPECT_EQ(screen().forwarded()[0].target, target);
    EXPECT_EQ(screen().forwarded()[0].messageIds, (std::vector<int32_t>{10, 20, 30, 40, 50}));
    // The target is marked as read up to its top message, 700, and not up to one of the forwarded
    // ids.
    EXPECT_EQ(target->last_marked_message, 700);
    EXPECT_GT(target->last_marked_date, 0);
    // Sending also opens the target in the conversation screen and ends the selection there, so
    // the source is no longer the dialog in front.
    EXPECT_EQ(screen().dialog(), target);
    EXPECT_TRUE(screen().selectedMessages().empty());
    EXPECT_FALSE(screen().didUpdatedTable());
    // The panel does not have to be gone when the send returns, so the loop is pumped until it is,
    // for 2 seconds at most.
    EXPECT_TRUE(uitest::pumpUntil([&] { return !pane().isModalViewActive(); }, 2));
}

// The target has no peer, just a type and UUIDs, so it must be accepted by its service type. The
// screen has to switch to it before the forward is recorded against it.
TEST_F(RightPaneTest, ForwardIntoAServiceConversationOpensItAndSends) {
    ConversationPtr source = userConversation(12);
    ASSERT_TRUE(pane().showByDialog(source, {}));
    auto message = std::make_shared<lumoro::TL_localMessage>();
    message->n_id = 3;
    screen().setSelectedMessages({message});
    pane().showForwardMessagesModalView(source, 1);
    const std::string title = pane().forwardModalView()->textField()->stringValue();
    // Singular form: the forwarding word is followed directly by the word for one message, with no
    // 1 between them.
    EXPECT_NE(title.find(localized("Message.Action.Forwarding") + " " + localized("message")), std::string::npos);

    ConversationPtr service = serviceConversation(RightViewController::kServiceOneToOne,
                                                  "0a1b2c3d-0000-4000-8000-000000000001",
                                                  "0a1b2c3d-0000-4000-8000-000000000003");
    pane().modalViewSendAction(service);
    EXPECT_EQ(screen().dialog(), service);
    ASSERT_EQ(screen().forwarded().size(), 1u);
    EXPECT_EQ(screen().forwarded()[0].target, service);
    EXPECT_EQ(screen().forwarded()[0].messageIds, std::vector<int32_t>{3});
}

TEST_F(RightPaneTest, SharingAContactGoesToBroadcastsButNotSecretChats) {
    const lumoro::ChatUserRef cara{21, "1021", "Cara"};
    pane().showShareContactModalView(cara);
    EXPECT_EQ(pane().modalView(), pane().shareContactModalView());
    pane().modalViewSendAction(conversationWith(lumoro::TL_peerSecret::create(77)));
    // Sharing has its own refusal text for secret chats, different from the one used for
    // forwarding, so the alert also shows which panel judged the target.
    EXPECT_EQ(pane().lastAlert()->informativeText(), localized("Conversation.CantShareContactToSecretChat"));
    closeSheet();
    ConversationPtr broadcast = conversationWith(lumoro::TL_peerBroadcast::create(5));
    pane().modalViewSendAction(broadcast);
    ASSERT_EQ(screen().shared().size(), 1u);
    // Each shared entry pairs the contact with the conversation that received it, in that order.
    EXPECT_EQ(screen().shared()[0].first.id, 21);
    EXPECT_EQ(screen().shared()[0].second, broadcast);
    EXPECT_EQ(screen().dialog(), broadcast);

    // A user without a phone sends nothing and closes the panel.
    pane().showShareContactModalView({22, "", "Dan"});
    pane().modalViewSendAction(userConversation(13));
    // The 1 is the entry left from the broadcast above; a share without a phone number would have
    // made it 2. Unlike a refused target, this case closes the panel.
    EXPECT_EQ(screen().shared().size(), 1u);
    EXPECT_TRUE(uitest::pumpUntil([&] { return !pane().isModalViewActive(); }, 2));
}

// A blocked user and a service group naming no group take nothing: both
// panels refuse them with the alert, keep the panel and hand nothing on.
TEST_F(RightPaneTest, TargetsThatTakeNothingAreRefusedByBothPanels) {
    // The manager is shared by the whole process, so the block set on user 913 is lifted again at
    // the end; otherwise it would carry over into later tests.
    lumoro::BlockedUsersManager::sharedManager().updateBlocked(913, true);
    ConversationPtr source = userConversation(12);
    ASSERT_TRUE(pane().showByDialog(source, {}));
    auto message = std::make_shared<lumoro::TL_localMessage>();
    message->n_id = 3;
    struct Case {
        const char* name;
        ConversationPtr target;
        const char* key;
    };
    const Case cases[] = {
        {"blocked user", userConversation(913), "Conversation.CantSendToBlockedUser"},
        {"group without its group", serviceConversation(2, "group-local", "group-remote"),
         "Conversation.CantSendToConversation"},
    };
    for (const Case& c : cases) {
        // Two targets and two panels give four rounds. Each starts with a fresh selection and a
        // freshly opened panel, so a round does not depend on what the previous one left behind.
        for (const bool sharing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (sharing ? ", sharing" : ", forwarding"));
            screen().setSelectedMessages({message});
            if (sharing) pane().showShareContactModalView({21, "1021", "Cara"});
            else pane().showForwardMessagesModalView(source, 1);
            // Remembered before the send, because which panel is up depends on the round.
            // Comparing against it afterwards shows that the refusal neither closed nor replaced
            // it.
            const auto panel = pane().modalView();
            pane().modalViewSendAction(c.target);
            ASSERT_TRUE(pane().lastAlert());
            EXPECT_EQ(pane().lastAlert()->informativeText(), localized(c.key));
            closeSheet();
            EXPECT_EQ(pane().modalView(), panel);
            EXPECT_TRUE(screen().forwarded().empty());
            EXPECT_TRUE(screen().shared().empty());
            // A refused target must not be opened either: the source stays in front.
            EXPECT_EQ(screen().dialog(), source);
            EXPECT_FALSE(screen().didUpdatedTable());
        }
    }
    lumoro::BlockedUsersManager::sharedManager().updateBlocked(913, false);
}

// Adds an open user conversation and a recorder for alerts, the two things a drop needs: somewhere
// to send the files and a place where refusals can be read.
class DropTest : public RightPaneTest {
protected:
    void SetUp() override {
        RightPaneTest::SetUp();
        alerts = std::make_shared<AlertRecorder>();
        // Replaces the host that would show alerts with a recorder. RightPaneTest::TearDown
        // uninstalls it, so this class needs no teardown of its own.
        lumoro::FileUtilsHost::install(alerts);
        ASSERT_TRUE(pane().showByDialog(userConversation(12), {}));
        settle();
    }
    // The content is a run of x characters whatever the extension, so no file here is a real image
    // or PDF. Whether it goes as a photo or a document can therefore be decided by its name alone.
    std::string file(const std::string& name, size_t bytes = 64) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path.string();
    }
    // Searches the pane's direct subviews and returns a borrowed pointer, or null when no overlay
    // is up. Ask again after a dismissal or a finished drag instead of keeping the old pointer.
    lumoro::DraggingControllerView* overlay() {
        for (const auto& sub : pane().view()->subviews())
            if (auto* shown = dynamic_cast<lumoro::DraggingControllerView*>(sub.get())) return shown;
        return nullptr;
    }
    std::shared_ptr<AlertRecorder> alerts;
};

TEST_F(DropTest, OverlayZonesFollowWhatIsDragged) {
    struct Case {
        std::vector<std::string> names;
        int type;
    };
    // Type 1 offers the document zone alone, type 0 both zones. A single file is judged by its
    // extension, regardless of case, so photo.PNG gives 0; a name without an extension counts as a
    // document and gives 1. A PDF together with an image gives 0.
    for (const Case& c : {Case{{"report.pdf"}, 1}, Case{{"photo.PNG"}, 0}, Case{{"clip.mov"}, 0},
                          Case{{"report.pdf", "photo.png"}, 0}, Case{{"notes"}, 1}}) {
        std::vector<std::string> paths;
        for (const auto& name : c.names) paths.push_back(file(name));
        // The pane answers None even when it lays out the overlay: it is the zones inside the
        // overlay that accept the drop.
        EXPECT_EQ(pane().draggingEntered(plat::DraggingInfo::files(paths)), plat::DragOperation::None);
        ASSERT_TRUE(overlay()) << c.names[0];
        EXPECT_EQ(lumoro::DraggingControllerView::type(), c.type) << c.names[0];
        EXPECT_EQ(overlay()->mediaZone()->isHidden(), c.type == 1) << c.names[0];
        EXPECT_FALSE(overlay()->documentZone()->isHidden());
        if (c.names.size() == 2) shoot("drop-overlay-two-zones");
        if (c.names[0] == "report.pdf" && c.names.size() == 1) shoot("drop-overlay-document-only");
        // Removes the overlay so that the next round cannot find the one left by this round.
        lumoro::DraggingControllerView::dismiss();
    }

    // Declined: the app's own photo pasteboard, no files or image data, another screen in front.
    plat::DraggingInfo photo = plat::DraggingInfo::files({file("a.png")});
    photo.pasteboardName = "SVImagePasteType";
    plat::DraggingInfo text;
    text.types = {plat::kStringPboardType};
    for (const plat::DraggingInfo& drag : {photo, text}) {
        // The answer would be None for an accepted drag as well, so it says nothing here; the
        // missing overlay is the sign of refusal.
        pane().draggingEntered(drag);
        EXPECT_FALSE(overlay());
    }
    pane().showUserInfoPage({12, "1012", "Bob"});
    pane().draggingEntered(plat::DraggingInfo::files({file("b.pdf")}));
    EXPECT_FALSE(overlay());
}

TEST_F(DropTest, ZonesStackInHalvesOfThePaneLessTheGaps) {
    using lumoro::DraggingControllerView;
    // The type is static and is read when a view is built, so it has to be set before view() is
    // called.
    DraggingControllerView::setType(DraggingControllerView::kBothZones);
    auto both = DraggingControllerView::view({0, 0, 500, 600});
    EXPECT_EQ(both->frame(), plat::Rect(0, 0, 500, 600));
    // Width: 500 less a gap of 10 on either side gives 480. Height: 600 less three gaps of 10,
    // halved, gives 285. The second zone then starts at 10 + 285 + 10 = 305 and ends at 590,
    // leaving the last gap.
    EXPECT_EQ(both->mediaZone()->frame(), plat::Rect(10, 10, 480, 285));
    EXPECT_EQ(both->documentZone()->frame(), plat::Rect(10, 305, 480, 285));
    DraggingControllerView::setType(DraggingControllerView::kDocumentsOnly);
    auto one = DraggingControllerView::view({0, 0, 500, 600});
    EXPECT_TRUE(one->mediaZone()->isHidden());
    // With one zone there are just two gaps, so the height is 600 - 20 = 580.
    EXPECT_EQ(one->documentZone()->frame(), plat::Rect(10, 10, 480, 580));

    // The pane's own drags: one PDF gives the document zone from 10 to H - 10,
    // one ".JPG" or three files of any kind both zones.
    struct Case {
        std::vector<std::string> names;
        bool both;
    };
    for (const Case& c : {Case{{"report.pdf"}, false}, Case{{"IMG_1.JPG"}, true},
                          Case{{"a.pdf", "b.txt", "c.zip"}, true}}) {
        std::vector<std::string> paths;
        for (const auto& name : c.names) paths.push_back(file(name));
        pane().draggingEntered(plat::DraggingInfo::files(paths));
        ASSERT_TRUE(overlay()) << c.names[0];
        const double height = pane().view()->bounds().height();
        // Three gaps of 10 come off the height before it is halved; a height of 600 gives 285. The
        // value passes through float, and the frames below are compared with it exactly, without a
        // tolerance.
        const double zone = double(float((height - 30) / 2));
        EXPECT_EQ(!overlay()->mediaZone()->isHidden(), c.both) << c.names[0];
        const plat::Rect document = overlay()->documentZone()->frame();
        if (c.both) {
            EXPECT_EQ(overlay()->mediaZone()->frame().minY(), 10) << c.names[0];
            EXPECT_EQ(overlay()->mediaZone()->frame().height(), zone) << c.names[0];
            // The 20 is the gap above the media zone plus the gap between the two zones.
            EXPECT_EQ(document.minY(), 20 + zone) << c.names[0];
            EXPECT_EQ(document.height(), zone) << c.names[0];
        } else {
            EXPECT_EQ(document.minY(), 10);
            EXPECT_EQ(document.maxY(), height - 10);
        }
        lumoro::DraggingControllerView::dismiss();
    }
}

TEST_F(DropTest, PanelsLightUpForFilesOnlyAndSendByTheirKind) {
    const std::string one = file("one.png", 100), two = file("two.png", 200);
    const plat::DraggingInfo pngs = plat::DraggingInfo::files({one, two});
    pane().draggingEntered(pngs);
    ASSERT_TRUE(overlay());
    // Both references point into the overlay and are valid only while it is up. The
    // draggingEnded() call at the end takes it away, so nothing may use them after that.
    lumoro::DraggingItemView& media = *overlay()->mediaZone();
    lumoro::DraggingItemView& documents = *overlay()->documentZone();
    EXPECT_EQ(media.type(), lumoro::DraggingItemView::kMediaZone);
    EXPECT_EQ(documents.type(), lumoro::DraggingItemView::kDocumentZone);
    EXPECT_EQ(media.field()->attributedStringValue().utf8(),
              localized("Conversation.DropTitle") + "\n" + localized("Conversation.DropQuickDescription"));
    // The resting look: grey border, slightly transparent. An accepted drag turns the border blue
    // and the layer opaque.
    EXPECT_EQ(media.layer()->borderColor(), plat::Color::rgb255(222, 222, 222));
    EXPECT_DOUBLE_EQ(media.layer()->opacity(), 0.97);

    // Plain text and the application's own photo drag are refused and change nothing.
    plat::DraggingInfo text;
    text.types = {plat::kStringPboardType};
    plat::DraggingInfo ownPhoto = plat::DraggingInfo::files({one});
    ownPhoto.pasteboardName = "SVImagePasteType";
    for (const plat::DraggingInfo& drag : {text, ownPhoto}) {
        EXPECT_EQ(media.draggingEntered(drag), plat::DragOperation::None);
        EXPECT_FALSE(media.dragEntered());
    }
    EXPECT_EQ(media.draggingEntered(pngs), plat::DragOperation::Link);
    EXPECT_EQ(media.layer()->borderColor(), plat::Color::rgb255(72, 184, 237));
    EXPECT_DOUBLE_EQ(media.layer()->opacity(), 1.0);
    media.draggingExited();
    EXPECT_FALSE(media.dragEntered());

    // Two PNGs on the media zone: two photos; on the document zone: two documents.
    EXPECT_TRUE(media.performDragOperation(pngs));
    // Both drops reach the same overlay, because performing a drop does not remove it; that is
    // left to draggingEnded().
    EXPECT_TRUE(documents.performDragOperation(pngs));
    ASSERT_EQ(screen().sentFiles().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // The four entries run one, two, one, two: odd positions hold the second file, and
        // positions 2 and 3 come from the document zone.
        EXPECT_EQ(screen().sentFiles()[i].path, i % 2 ? two : one) << i;
        EXPECT_EQ(screen().sentFiles()[i].asDocument, i >= 2) << i;
    }
    // Ending the drag without a drop still takes the overlay away.
    media.draggingEnded();
    EXPECT_FALSE(overlay());
}

TEST_F(DropTest, AConversationThatCannotSendAnswersTheDropFalse) {
    ASSERT_TRUE(pane().showByDialog(conversationWith(lumoro::TL_peerSecret::create(77)), {}));
    settle();
    const plat::DraggingInfo drag = plat::DraggingInfo::files({file("a.png"), file("b.pdf")});
    pane().draggingEntered(drag);
    ASSERT_TRUE(overlay());
    // The conversation itself cannot send, so both zones refuse the whole drop before any file is
    // judged. That is why no file is named in an alert.
    EXPECT_FALSE(overlay()->mediaZone()->performDragOperation(drag));
    EXPECT_FALSE(overlay()->documentZone()->performDragOperation(drag));
    EXPECT_TRUE(screen().sentFiles().empty());
    EXPECT_TRUE(alerts->alerts.empty());
}

TEST_F(DropTest, OneGibFileIsRefusedAndNamedWhileTheRestIsSent) {
    const std::string pdf = file("report.pdf", 1000), png = file("photo.png", 2000);
    const fs::path huge = dir / "huge.iso";
    { std::ofstream(huge, std::ios::binary); }
    // Stretching an empty file gives it a length of 1073741824 bytes without writing any data. The
    // size is exactly 1 GiB, so a file of just that length must already be refused.
    fs::resize_file(huge, uint64_t{1} << 30);
    // The oversized file sits between two good ones, so stopping at the first refusal would lose
    // the PDF and fail the count of 2.
    const plat::DraggingInfo drag = plat::DraggingInfo::files({png, huge.string(), pdf});
    pane().draggingEntered(drag);
    ASSERT_TRUE(overlay());
    lumoro::DraggingItemView& media = *overlay()->mediaZone();
    EXPECT_EQ(media.draggingEntered(drag), plat::DragOperation::Link);
    // True although one file is refused: the answer says that something was sent.
    EXPECT_TRUE(media.performDragOperation(drag));
    media.draggingEnded();
    EXPECT_FALSE(overlay());

    ASSERT_EQ(screen().sentFiles().size(), 2u);
    EXPECT_EQ(screen().sentFiles()[0].path, png);
    EXPECT_FALSE(screen().sentFiles()[0].asDocument);  // a photo
    EXPECT_EQ(screen().sentFiles()[0].bytes, 2000u);
    EXPECT_EQ(screen().sentFiles()[1].path, pdf);
    // A file that is not an image or a film goes as a document even when dropped on the media
    // zone.
    EXPECT_TRUE(screen().sentFiles()[1].asDocument);
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].first, localized("App.MaxFileSize"));
    EXPECT_NE(alerts->alerts[0].second.find("huge.iso"), std::string::npos);

    // On the document zone the image goes as a document.
    overlay();
    pane().draggingEntered(drag);
    // The zone sends the files of the drag it is handed here, one PNG, and not those of the drag
    // that raised the overlay.
    overlay()->documentZone()->performDragOperation(plat::DraggingInfo::files({png}));
    EXPECT_TRUE(screen().sentFiles().back().asDocument);
}

TEST_F(DropTest, FoldersFifosDanglingLinksAndVanishedFilesAreRefusedAndNamed) {
    const std::string good = file("notes.txt", 300);
    fs::create_directory(dir / "folder");
    // Opening a pipe for reading normally blocks until a writer appears. The check has to
    // recognise it by its file type first, or the drop would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "nowhere", dir / "dangling.pdf");
    // Created and then deleted, so the path names a file that was there when the drag could have
    // begun and is gone by the time of the drop.
    const std::string vanished = file("gone.pdf");
    fs::remove(vanished);
    std::vector<std::string> paths = {(dir / "folder").string(), (dir / "pipe").string(),
                                      (dir / "dangling.pdf").string(), vanished, good};
    // Root can read a file whatever its permission bits say, so the unreadable file is left out of
    // the drag when the tests run as root.
    const bool root = ::geteuid() == 0;
    const std::string locked = file("locked.pdf");
    if (!root) {
        fs::permissions(locked, fs::perms::none);
        paths.push_back(locked);
    }
    const plat::DraggingInfo drag = plat::DraggingInfo::files(paths);
    pane().draggingEntered(drag);
    ASSERT_TRUE(overlay());
    EXPECT_TRUE(overlay()->documentZone()->performDragOperation(drag));

    ASSERT_EQ(screen().sentFiles().size(), 1u);
    EXPECT_EQ(screen().sentFiles()[0].path, good);
    EXPECT_EQ(screen().sentFiles()[0].bytes, 300u);
    // All refused files share one alert that names each of them, instead of one alert per file.
    ASSERT_EQ(alerts->alerts.size(), 1u);
    for (const char* name : {"folder", "pipe", "dangling.pdf", "gone.pdf"})
        EXPECT_NE(alerts->alerts[0].second.find(name), std::string::npos) << name;
    if (!root) EXPECT_NE(alerts->alerts[0].second.find("locked.pdf"), std::string::npos);
}

TEST_F(DropTest, FilesDraggedFromAnotherProgramTakeTheToolkitsRoad) {
    const std::string pdf = file("report.pdf", 500), png = file("photo.png", 700);
    plat::Window& window = *delegate->mainWindow();
    // A drag is aimed in window coordinates, so the middle of the view's own bounds has to be
    // converted first.
    auto middleOf = [&](const plat::View& view) {
        const plat::Rect box = view.bounds();
        return view.convertPointToWindow({box.midX(), box.midY()});
    };
    // Over the pane: the pane answers no operation and lays the overlay out.
    EXPECT_FALSE(plat::synth::dragFiles(window, middleOf(*pane().view()), {png, pdf}, false));
    ASSERT_TRUE(overlay());
    EXPECT_FALSE(overlay()->mediaZone()->isHidden());
    // Dropped on the media zone.
    EXPECT_TRUE(plat::synth::dragFiles(window, middleOf(*overlay()->mediaZone()), {png, pdf}, true));
    ASSERT_EQ(screen().sentFiles().size(), 2u);
    EXPECT_FALSE(screen().sentFiles()[0].asDocument);
    EXPECT_TRUE(screen().sentFiles()[1].asDocument);
    // The test never calls draggingEnded() itself, so the overlay going away shows that the
    // toolkit delivered the end of the drag to the zone.
    EXPECT_FALSE(overlay());
}

TEST_F(DropTest, APhotoDraggedOutOfTheListAndDroppedBackShowsNoOverlay) {
    // What a photo cell's drag carries: its file, the path as text, TIFF and the own pasteboard.
    const std::string png = file("photo.png", 300);
    plat::DragContents photo;
    // This name alone marks the drag as the application's own. The rest of the contents would be
    // accepted, as the second half of the test shows by clearing the name and nothing else.
    photo.pasteboardName = "SVImagePasteType";
    photo.filenames = {png};
    photo.text = png;
    photo.tiff = plat::Image::filled({4, 4}, plat::Color::rgb255(255, 0, 0))->tiffData();
    plat::Window& window = *delegate->mainWindow();
    const plat::Rect box = pane().view()->bounds();
    const plat::Point middle = pane().view()->convertPointToWindow({box.midX(), box.midY()});
    EXPECT_FALSE(plat::synth::dragContents(window, middle, photo, true));
    EXPECT_FALSE(overlay());
    EXPECT_TRUE(screen().sentFiles().empty());
    // The same file from another program still gets the overlay.
    photo.pasteboardName.clear();
    // Both drags answer false, since the pane offers no operation of its own; the overlay is what
    // tells them apart.
    EXPECT_FALSE(plat::synth::dragContents(window, middle, photo, false));
    EXPECT_TRUE(overlay());
}

class RemoteControlTest : public RightPaneTest {
protected:
    // Posts as the SIP stack's worker thread does, and waits for the main queue.
    void postFromWorker(const std::string& handleType, plat::Value handleInfo, const std::string& sender) {
        auto info = std::make_shared<lumoro::UserInfo>();
        info->set("handle_type", plat::Value(handleType));
        info->set("handle_info", std::move(handleInfo));
        // An empty sender leaves the key out altogether, which is how a message that names no
        // sender is posted.
        if (!sender.empty()) info->set(lumoro::kRemoteControlSenderKey, plat::Value(sender));
        std::thread worker([info] { lumoro::NotificationCenter::defaultCenter().post(lumoro::REMOTECONTROLHANDLE, {}, info); });
        // Joining makes sure the post has been made, and pumping afterwards runs what it queued
        // for the main thread. Without the pump the checks would look before the pane had acted.
        worker.join();
        uitest::pumpFor(0.1);
    }
};

TEST_F(RemoteControlTest, PermittedSendersGetTheirAudioCallOthersNothing) {
    telephony.remoteControlPeers = {"8005", "7881000001"};
    telephony.nextCallId = 4;
    struct Case {
        const char* handleType;
        plat::Value handleInfo;
        const char* sender;
        const char* dialled;  // nullptr: no call
    };
    // The number is read from other_number or to_number depending on the message type, and 8003
    // given as a number is dialled as the text "8003". No call results from other message types, a
    // sender outside the list, no sender at all, or a message without a number.
    const std::vector<Case> cases = {
        {"remote_control_call_other", {{"other_number", "8001"}}, "8005", "8001"},
        {"remote_control_make_call", {{"to_number", "8002"}}, "7881000001", "8002"},
        {"remote_control_make_call", {{"to_number", 8003}}, "8005", "8003"},
        {"remote_control_hangup_call", {{"to_number", "8004"}}, "8005", nullptr},
        {"remote_control_mute", plat::Value::object(), "8005", nullptr},
        {"remote_control_call_other", {{"other_number", "8006"}}, "9999", nullptr},
        {"remote_control_call_other", {{"other_number", "8007"}}, "", nullptr},
        {"remote_control_make_call", plat::Value::object(), "8005", nullptr},
    };
    for (const Case& c : cases) {
        // Both recorders are emptied for each round, so the expected size of 1 counts this message
        // alone and a call from an earlier round cannot hide a missing one.
        telephony.calls.clear();
        callScreens.opened.clear();
        postFromWorker(c.handleType, c.handleInfo, c.sender);
        SCOPED_TRACE(std::string(c.handleType) + " from " + c.sender);
        if (!c.dialled) {
            EXPECT_TRUE(telephony.calls.empty());
            EXPECT_TRUE(callScreens.opened.empty());
            continue;
        }
        ASSERT_EQ(telephony.calls.size(), 1u);
        EXPECT_EQ(telephony.calls[0], (apptest::RecordingCall{c.dialled, false, false, false}));
        ASSERT_EQ(callScreens.opened.size(), 1u);
        EXPECT_EQ(callScreens.opened[0].number, c.dialled);
        EXPECT_EQ(callScreens.opened[0].callId, 4);
        EXPECT_FALSE(callScreens.opened[0].hasVideo);
        EXPECT_TRUE(callScreens.opened[0].centred);
    }
}

TEST_F(RemoteControlTest, ACallThatDidNotStartShowsTheFailureInsteadOfACallWindow) {
    telephony.remoteControlPeers = {"8005"};
    telephony.nextCallId = lumoro::ControlTelephony::kCallFailed;
    postFromWorker("remote_control_call_other", {{"other_number", "8001"}}, "8005");
    // The call was attempted once, so the sender and the number were accepted; the failure comes
    // from the returned id and must lead to a sheet on the main window.
    EXPECT_EQ(telephony.calls.size(), 1u);
    EXPECT_TRUE(callScreens.opened.empty());
    EXPECT_TRUE(plat::Sheet::attachedSheet(*delegate->mainWindow()));
    shoot("remote-call-failed");
    closeSheet();
}

}  // namespace
