// The information panels of group chats and broadcast lists and the user
// page's editing panel, over a real chat store ("t70") and the shared
// managers: rows, order, counts, kick buttons, rebuilds on the status
// events (put off while the left popover is open, on a hand-advanced
// clock), the modes, the broadcast list's stored changes and the block row.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "ChatStoreFixture.h"
#include "media/images/AvatarPhotoUpload.h"
#include "media/images/ChatAvatarImageView.h"
#include "media/pickers/OVImagePicker.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/FullChatManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/compose/ChatParticipantRowView.h"
#include "chat/ui/conversation/BroadcastInfoHeaderView.h"
#include "chat/ui/conversation/BroadcastInfoViewController.h"
#include "chat/ui/conversation/ChatInfoItems.h"
#include "chat/ui/conversation/ChatInfoViewController.h"
#include "chat/ui/conversation/UserInfoEditContainerView.h"
#include "chat/ui/profile/ChatInfoNotificationView.h"
#include "chat/engine/ConversationRules.h"
#include "directory/model/NewContactsManager.h"
#include "directory/ui/UserInfoShortButtonView.h"
#include "directory/ui/UserInfoShortTextEditView.h"
#include "foundation/BundleStringTable.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/controls/OVButton.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVHyperlinkTextField.h"
#include "uikit/text/OVTextField.h"

namespace chatuitest {
namespace {

using namespace lumoro;
using Keys = std::vector<std::string>;

// kMe is the logged-in user: SetUp adds its record as TL_userSelf, and the panels treat its row
// apart from the others.
constexpr int32_t kMe = 1, kChat = 70, kBroadcastId = 90;

// A clock whose tasks run when the test says.
class HandClock : public ChatInfoClock {
public:
    // The delay is kept beside the task and not waited for, so a test can check how long the panel
    // asked for.
    void after(double seconds, std::function<void()> task) override { tasks.push_back({seconds, std::move(task)}); }
    // Runs what was due at the time of the call.
    void tick() {
        // The tasks are moved out before any of them runs. One that schedules itself again lands
        // in the emptied queue and waits for the next tick; run from the same queue, a retry would
        // go on without end. The clear is needed because a moved-from deque may hold anything.
        auto due = std::move(tasks);
        tasks.clear();
        for (auto& [seconds, task] : due) task();
    }
    std::deque<std::pair<double, std::function<void()>>> tasks;
};

std::shared_ptr<SVUser> user(int32_t id, int32_t lastSeen, const std::string& name = "") {
    // Without a name, user 5 is called U5. The phone is the fixed digits followed by the id, so
    // user 2 has 788100002, which the editing panel's test expects.
    return TL_userContact::create(id, name.empty() ? "U" + std::to_string(id) : name, "", 0, "78810000" + std::to_string(id),
                                  nullptr, TL_userStatusOffline::create(lastSeen));
}

// Gives each test the chat store, the shared managers with five known users, and links that only
// record what a panel asks for. A test registers a chat with groupChat, shows it with showChat,
// then posts status events or presses buttons and reads the rows and the recorded calls. Links are
// filled in before the panel that takes them is made.
class InfoPanelsTest : public chatstoretest::ChatStoreTest {
protected:
    void SetUp() override {
        ChatStoreTest::SetUp();
        BundleStringTable::installFromBundle();
        // The deleter does nothing because the fixture owns the store. The engine only borrows it,
        // so TearDown must uninstall the engine before the store goes.
        ChatEngine::install(std::shared_ptr<ChatStoreLink>(store.get(), [](ChatStoreLink*) {}),
                            std::make_shared<ChatManagersLink>());
        UsersManager::sharedManager().add({TL_userSelf::create(kMe, "Me", "Self", "7881000001", nullptr, nullptr, false)});
        // The order of rows in many tests rests on these last-seen times: 3 at 900 comes first, 2
        // and 4 tie at 500, and 5 at 100 is last.
        UsersManager::sharedManager().add({user(2, 500), user(3, 900), user(4, 500), user(5, 100)});
        links.clock = clock;
        links.showUserInfoPage = [this](const std::shared_ptr<SVUser>& shown) { opened.push_back(shown->n_id); };
        links.navigationGoBack = [this] { ++wentBack; };
        links.deleteDialog = [this](const std::shared_ptr<TL_conversation>& dialog) { deleted.push_back(dialog); };
        // Reads the flag at each call, so a test can open and close the popover while a panel is
        // running.
        links.isLeftPopoverShown = [this] { return popoverShown; };
        links.addMembers = [this](const std::vector<int32_t>& filter, const std::shared_ptr<TLObject>&) {
            added.push_back(filter);
        };
        links.showPhotos = [this](const std::shared_ptr<TL_conversation>& dialog) { photos.push_back(dialog); };
        links.openLink = [this](const std::string& link) { linksOpened.push_back(link); };
        // Both observers are registered under one token and write to one list, so the order of the
        // two events can be checked as well.
        Notification::addObserver(std::static_pointer_cast<const void>(token), BROADCAST_STATUS,
                                  [this](const NotificationEvent&) { events.push_back(BROADCAST_STATUS); });
        Notification::addObserver(std::static_pointer_cast<const void>(token), BROADCAST_UPDATE_TITLE,
                                  [this](const NotificationEvent&) { events.push_back(BROADCAST_UPDATE_TITLE); });
    }
    void TearDown() override {
        // The order matters here. The observers capture `this` and go first, then the panels, then
        // the managers they use. The engine lets go of the store before the base class takes the
        // store down.
        Notification::removeObserver(token.get());
        panel.reset();
        broadcastPanel.reset();
        DroppableManager::dropAll();
        UsersManager::sharedManager().settle();
        ChatEngine::install(nullptr, nullptr);
        ChatStoreTest::TearDown();
    }

    // The chat of `count` members (the records given first), admin `admin`.
    std::shared_ptr<SVChat> groupChat(std::vector<std::shared_ptr<SVChatParticipant>> records, int32_t admin,
                                      int32_t count = -1) {
        // Fills the managers a panel reads from: the full chat with its members, and the
        // conversation. The chat itself is only returned. Its count is normally the number of
        // records, a user listed twice counted twice; passing `count` lets it differ from the
        // list.
        TLObjectList list(records.begin(), records.end());
        FullChatManager::sharedManager().add(
            {TL_chatFull::create(kChat, TL_chatParticipants::create(kChat, admin, list, 1), nullptr, nullptr)});
        DialogsManager::sharedManager().add(
            {TL_conversation::create(TL_peerChat::create(kChat), 0, 0, chatstoretest::kNow, nullptr, 0, 0, 0)});
        return TL_chat::create(kChat, "Team", nullptr, count < 0 ? int32_t(records.size()) : count, 0, false, 1);
    }
    static std::shared_ptr<SVChatParticipant> member(int32_t id, int32_t inviter) {
        // The second id is the inviter, which decides whether a user who is not the admin may
        // remove this member.
        return TL_chatParticipant::create(id, inviter, 0);
    }
    void showChat(const std::shared_ptr<SVChat>& chat) {
        // Each call replaces the previous panel with a new one, which takes `links` as they stand
        // at that moment.
        panel = OVViewController::make<ChatInfoViewController>(plat::Rect{0, 0, 700, 600}, links);
        window.contentView()->addSubview(panel->view());
        panel->setChat(chat);
    }
    static std::vector<int32_t> rowIds(const ChatInfoViewController& shown) {
        std::vector<int32_t> ids;
        for (const auto& item : shown.participantRows()) ids.push_back(item->userId());
        return ids;
    }
    static void tap(const std::shared_ptr<OVTextButton>& button) {
        // A failed ASSERT here leaves only this helper; the calling test goes on with its next
        // line. The button's block is then called directly, without a mouse event.
        ASSERT_TRUE(button && button->tapBlock());
        button->tapBlock()();
    }
    void postChatStatus(int32_t id) {
        // The panel's observers run inside this call, so a test may check the table on its next
        // line.
        Notification::performData(CHAT_STATUS, std::make_shared<UserInfo>(UserInfo{{KEY_CHAT_ID, id}}));
    }
    std::shared_ptr<TL_broadcast> storedBroadcast() {
        // Reads the stored list, not the object a panel holds. Changes are written on a queue, so
        // callers wait for it first.
        for (const auto& list : store->broadcastList())
            if (list->n_id == kBroadcastId) return list;
        return nullptr;
    }

    plat::Window window{plat::Rect{0, 0, 700, 600}};
    std::shared_ptr<HandClock> clock = std::make_shared<HandClock>();
    ChatInfoLinks links;
    std::shared_ptr<ChatInfoViewController> panel;
    std::shared_ptr<BroadcastInfoViewController> broadcastPanel;
    std::vector<int32_t> opened;
    int wentBack = 0;
    std::vector<std::shared_ptr<TL_conversation>> deleted, photos;
    std::vector<std::vector<int32_t>> added;
    std::vector<std::string> linksOpened, events;
    bool popoverShown = false;
    std::shared_ptr<int> token = std::make_shared<int>(0);
};

TEST_F(InfoPanelsTest, AGroupPanelListsTheUserFirstThenByLastSeenWithKickButtonsAndCounts) {
    // 2 and 4 were last seen at the same time; 77 is no one the cache knows
    // (the full-chat manager keeps no such record: the panel is handed one).
    std::vector<std::shared_ptr<SVChatParticipant>> records{member(2, 9),    member(77, kMe), member(kMe, 2),
                                                            member(4, 9),    member(3, kMe),  member(2, 9)};
    auto chat = groupChat(records, 9);
    showChat(chat);
    // Hands the panel the raw records, including 77. A rebuild is asked for separately on the next
    // statement.
    panel->setFullChat(TL_chatFull::create(kChat, TL_chatParticipants::create(kChat, 9, TLObjectList(records.begin(), records.end()), 1),
                                           nullptr, nullptr));
    panel->reloadParticipants();
    // The user comes first, then 3 (900), then 2 and 4 (both 500), and last 77, for whom there is
    // no last-seen time.
    EXPECT_EQ(rowIds(*panel), (std::vector<int32_t>{kMe, 3, 2, 4, 77})) << "a user listed twice is one row";
    const auto& table = panel->tableView();
    // The header, five members and the bottom row make seven. Member rows therefore start at table
    // position 1, one above their index in participantRows().
    ASSERT_EQ(table->count(), 7u);
    EXPECT_EQ(table->itemAtPosition(0), panel->headerItem());
    EXPECT_EQ(table->itemAtPosition(6), panel->bottomItem());
    EXPECT_EQ(panel->rowHeight(0, panel->headerItem()), 330);
    EXPECT_EQ(panel->rowHeight(1, table->itemAtPosition(1)), 56);
    EXPECT_EQ(panel->rowHeight(6, panel->bottomItem()), 40);
    panel->selectionDidChange(5, table->itemAtPosition(5));
    EXPECT_TRUE(opened.empty()) << "an unknown member's row opens nothing";

    // Others' rows offer the kick button only where the user invited them (not the admin here).
    std::vector<bool> kickable;
    for (const auto& item : panel->participantRows()) kickable.push_back(item->isCanKicked());
    // In row order: the own row has no button; 3 and 77 were invited by kMe and may be removed; 2
    // and 4 were invited by 9 and may not.
    EXPECT_EQ(kickable, (std::vector<bool>{false, true, false, false, true}));
    FullChatManager::sharedManager().add(
        {TL_chatFull::create(kChat, TL_chatParticipants::create(kChat, kMe, {member(kMe, 2), member(2, 9)}, 2), nullptr, nullptr)});
    panel->setChat(chat);
    kickable.clear();
    for (const auto& item : panel->participantRows()) kickable.push_back(item->isCanKicked());
    // Member 2 was invited by 9 here as well, so it is the admin's right alone that turns its
    // button on.
    EXPECT_EQ(kickable, (std::vector<bool>{false, true})) << "the admin may remove anyone but themselves";

    // The comparison: the user first either way; equal times put the second operand first.
    ChatParticipantItem a(UsersManager::sharedManager().find(2)), b(UsersManager::sharedManager().find(4)),
        me(UsersManager::sharedManager().find(kMe)), unknown(nullptr, 77);
    // -1 puts the first operand before the second, 1 puts it after.
    EXPECT_EQ(ChatInfoViewController::compareParticipants(a, b, kMe), 1);
    EXPECT_EQ(ChatInfoViewController::compareParticipants(b, a, kMe), 1);
    EXPECT_EQ(ChatInfoViewController::compareParticipants(me, a, kMe), -1);
    EXPECT_EQ(ChatInfoViewController::compareParticipants(a, me, kMe), 1);
    EXPECT_EQ(ChatInfoViewController::compareParticipants(unknown, a, kMe), 1);
    EXPECT_EQ(ChatInfoViewController::compareParticipants(a, unknown, kMe), -1);

    // Header and bottom select nothing; a member opens their page, an unknown one nothing.
    EXPECT_FALSE(panel->isSelectable(0, panel->headerItem()));
    EXPECT_FALSE(panel->isSelectable(3, panel->bottomItem()));
    panel->selectionDidChange(2, table->itemAtPosition(2));
    // The list holds one id, which also confirms that the row of 77, selected earlier, opened
    // nothing.
    EXPECT_EQ(opened, (std::vector<int32_t>{2}));

    // The title button of 400 by 200 goes back.
    EXPECT_EQ(panel->titleButton()->frame().size, (plat::Size{400, 200}));
    // A bare event is enough; the button acts on the press without looking for a position.
    panel->titleButton()->mouseDown(plat::Event{});
    EXPECT_EQ(wentBack, 1);
}

TEST_F(InfoPanelsTest, TheMembersCountTakesItsSuffixAndOnlyTheFirstMemberRowDrawsCounts) {
    struct Case {
        int32_t count;
        std::string suffix;
    };
    for (const Case& c : {Case{1, ""}, Case{0, "s"}, Case{2, "s"}}) {
        // The list has three members in every case, so the number in the text can only come from
        // the chat's own count.
        showChat(groupChat({member(kMe, 2), member(2, kMe), member(3, kMe)}, kMe, c.count));
        const auto rows = panel->participantRows();
        ASSERT_TRUE(rows[0]->membersCount());
        std::string expected = LocalizedStringTable::lookup("Group.MembersCount");
        // Both placeholders must be in the localized text: replace throws when find returns npos.
        // The number goes in first, then the plural suffix.
        expected.replace(expected.find("%d"), 2, std::to_string(c.count));
        expected.replace(expected.find("%@"), 2, c.suffix);
        EXPECT_EQ(rows[0]->membersCount()->utf8(), expected) << c.count;
        std::string online = LocalizedStringTable::lookup("Group.OnlineCount");
        // Asked of the manager and not written as a number, because the expected text must follow
        // whatever it counts as online.
        online.replace(online.find("%d"), 2, std::to_string(FullChatManager::sharedManager().getOnlineCount(kChat)));
        EXPECT_EQ(rows[0]->onlineCount()->utf8(), online);
        EXPECT_FALSE(rows[1]->membersCount());
    }
    // A row view at table row 1 draws them; reused at row 2 it draws none.
    auto view = panel->tableView()->cacheViewForClass<ChatParticipantRowView>("row", {700, 56});
    // The row number is set before the item. The same view is used again below for row 2, so what
    // it drew for row 1 must not stay.
    view->setRow(1);
    view->setItem(panel->tableView()->itemAtPosition(1), false);
    EXPECT_TRUE(view->drawsCounts());
    EXPECT_FALSE(view->showsKickButton()) << "no remove button on the own row";
    view->setRow(2);
    view->setItem(panel->tableView()->itemAtPosition(2), false);
    EXPECT_FALSE(view->drawsCounts());
    ASSERT_TRUE(view->showsKickButton());
    // The button's right edge stands 34 points inside the row, at 666 of 700.
    EXPECT_EQ(view->kickButton()->frame().maxX(), 700 - 34);
}

// Each rebuild fills every member's row anew from the list and the users
// cache, whatever the row held before.
TEST_F(InfoPanelsTest, ARebuildFillsEachMembersRowAnewAndAUserListedTwiceKeepsTheFirstRecordsRow) {
    // Hands the panel a list and then posts the chat's status event, so the rebuild runs the way
    // it does when the chat changes and not through reloadParticipants.
    auto list = [&](std::vector<std::shared_ptr<SVChatParticipant>> records) {
        panel->setFullChat(TL_chatFull::create(
            kChat, TL_chatParticipants::create(kChat, 9, TLObjectList(records.begin(), records.end()), 1), nullptr, nullptr));
        postChatStatus(kChat);
    };
    showChat(groupChat({member(3, kMe), member(2, 9)}, 9));
    // Without the user: 3 (seen at 900), then 2 (at 500), then 78, whom the cache does not know.
    list({member(3, kMe), member(2, 9), member(2, kMe), member(78, kMe)});
    auto rows = panel->participantRows();
    ASSERT_EQ(rowIds(*panel), (std::vector<int32_t>{3, 2, 78}));
    EXPECT_TRUE(rows[0]->membersCount());
    EXPECT_TRUE(rows[0]->isCanKicked());
    // 2 is listed with inviter 9 and then with kMe. Had the second record won, the row would offer
    // the button.
    EXPECT_FALSE(rows[1]->isCanKicked()) << "2's first record stays";
    EXPECT_FALSE(rows[2]->user());

    // 2 is now seen later than 3, whom someone else invited; 78 is known; 2 is still listed twice.
    UsersManager::sharedManager().add({user(2, 1000), user(78, 50)});
    // Waits until the cache has taken the two users in, since the rebuild that follows reads them
    // from there.
    UsersManager::sharedManager().settle();
    list({member(3, 9), member(2, 9), member(2, kMe), member(78, kMe)});
    rows = panel->participantRows();
    // Now 2 leads with 1000, then 3 with 900, then 78, which has a user and a time of 50.
    ASSERT_EQ(rowIds(*panel), (std::vector<int32_t>{2, 3, 78}));
    EXPECT_TRUE(rows[0]->membersCount() && rows[0]->onlineCount()) << "the counts go to the new first row";
    EXPECT_FALSE(rows[1]->membersCount() || rows[1]->onlineCount()) << "and leave the old one";
    EXPECT_FALSE(rows[0]->isCanKicked()) << "2's first record stays across rebuilds";
    EXPECT_FALSE(rows[1]->isCanKicked());
    EXPECT_TRUE(rows[2]->isCanKicked());
    ASSERT_TRUE(rows[2]->user());
    EXPECT_EQ(rows[2]->user()->n_id, 78);
}

// The row draws its avatar, name and status line itself: each text in its
// colour inside its frame and cut at the frame's edge; a busy row greys.
TEST_F(InfoPanelsTest, AMemberRowDrawsItsAvatarNameAndStatusItselfAndGreysWhileBusy) {
    // Keeps each removal's answer back, so the row stays busy until the test gives it.
    std::vector<ChatInfoLinks::Done> pending;
    links.removeMember = [&](const std::shared_ptr<SVChat>&, int32_t, ChatInfoLinks::Done done) { pending.push_back(done); };
    showChat(groupChat({member(kMe, 2), member(2, kMe)}, 9));
    auto near = [](const plat::Color& c, const plat::Color& want) {
        // 0.06 is about 15 steps of 255 in each channel. That parts the dark name (34) from the
        // greys, but not the busy name (170) from the status grey (174), so those two are looked
        // for in separate frames.
        return std::abs(c.red - want.red) < 0.06 && std::abs(c.green - want.green) < 0.06 &&
               std::abs(c.blue - want.blue) < 0.06 && std::abs(c.alpha - want.alpha) < 0.06;
    };
    // Pixels near `want` inside the area (y up, as the row draws).
    auto count = [&](const plat::Image& shot, const plat::Rect& area, const plat::Color& want) {
        int found = 0;
        // The area's edges are cut to whole pixels, the lower ones included and the upper ones
        // left out. An area of 8 by 8 thus gives at most 64.
        for (int y = int(area.minY()); y < int(area.maxY()); ++y)
            for (int x = int(area.minX()); x < int(area.maxX()); ++x) found += near(shot.pixelAt(x, y), want);
        return found;
    };
    // Pixels of the colour at any coverage (the edges of a short word's strokes are part covered).
    auto ink = [&](const plat::Image& shot, const plat::Rect& area, const plat::Color& want) {
        int found = 0;
        for (int y = int(area.minY()); y < int(area.maxY()); ++y)
            for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
                const plat::Color c = shot.pixelAt(x, y);
                // Compares the colour as if the pixel were fully covered, after dropping those at
                // a quarter or less, whose colour says little.
                found += c.alpha > 0.25 && near({c.red, c.green, c.blue, 1}, want);
            }
        return found;
    };
    // The name in the chat-information title's grey, paler while busy.
    const plat::Color dark = plat::Color::rgb255(0x22, 0x22, 0x22), busyName = plat::Color::rgb255(170, 170, 170),
                      grey = plat::Color::rgb255(0xAE, 0xAE, 0xAE),
                      blue = plat::Color::rgb255(0x1D, 0x80, 0xCC), avatar = plat::Color::rgb255(0xC8, 0xD6, 0xE5);
    auto view = panel->tableView()->cacheViewForClass<ChatParticipantRowView>("row", {700, 56});
    // At row 2 the view draws no member counts, which would add text to the pixels counted below.
    view->setRow(2);
    view->setItem(panel->tableView()->itemAtPosition(2), false);
    const auto bob = UsersManager::sharedManager().find(2);
    EXPECT_EQ(view->nameText(), fullName(bob));
    EXPECT_EQ(view->statusText(), lastSeen(bob, kMe));
    auto shot = view->snapshot();
    ASSERT_TRUE(shot);
    // An inset of 18 on each side leaves a square of 8 by 8 in the middle of the avatar, clear of
    // its edges. The 64 expected below means that every pixel of it has the avatar's colour.
    const plat::Rect centre = ChatParticipantRowView::avatarFrame().insetBy(18, 18);
    EXPECT_EQ(count(*shot, centre, avatar), 64);
    // A lower bound and not an exact count, since the number of fully covered pixels depends on
    // the font and its smoothing.
    EXPECT_GT(count(*shot, view->nameFrame(), dark), 5) << "no name";
    EXPECT_GT(count(*shot, view->statusFrame(), grey), 5) << "no last-seen line";
    // No text may reach into the left 180 points of the row.
    EXPECT_EQ(count(*shot, {0, 0, 180, 56}, dark) + count(*shot, {0, 0, 180, 56}, grey), 0);

    // Busy: the avatar at half opacity (the row has no background of its own), the name grey, the button greyed.
    view->kickPressed();
    // One press asks for one removal. The answer is not given yet, so the snapshot that follows
    // shows the busy state.
    ASSERT_EQ(pending.size(), 1u);
    shot = view->snapshot();
    const plat::Color halfAvatar{avatar.red, avatar.green, avatar.blue, 0.5};
    EXPECT_EQ(count(*shot, centre, halfAvatar), 64);
    EXPECT_EQ(count(*shot, view->nameFrame(), dark), 0);
    EXPECT_GT(count(*shot, view->nameFrame(), busyName), 5);
    ASSERT_TRUE(view->showsKickButton());
    EXPECT_EQ(view->kickButton()->alphaValue(), 0.5);
    // Answers the removal, so the row is no longer busy when the next view is set up.
    pending[0](true);

    // The own row, online, in a row too narrow for its name: the text ends at its frame.
    view = panel->tableView()->cacheViewForClass<ChatParticipantRowView>("row", {300, 56});
    // Row 1 is the user's own, which draws the counts as well. In a width of 300 little room is
    // left for the name.
    view->setRow(1);
    view->setItem(panel->tableView()->itemAtPosition(1), false);
    EXPECT_FALSE(view->showsKickButton());
    shot = view->snapshot();
    const plat::Rect name = view->nameFrame(), status = view->statusFrame();
    EXPECT_EQ(view->statusText(), LocalizedStringTable::lookup("Account.Online"));
    // Uses `ink` and a low bound because the word is short and many of its pixels are only partly
    // covered.
    EXPECT_GT(ink(*shot, status, blue), 2) << "online in blue";
    EXPECT_GT(count(*shot, name, dark), 2);
    // The strip from the frame's right edge to the row's end at 300, at the name's height, must
    // hold no name pixels.
    EXPECT_EQ(count(*shot, {name.maxX(), name.minY(), 300 - name.maxX(), name.height()}, dark), 0) << "cut at the frame";
    EXPECT_EQ(ink(*shot, {status.maxX(), status.minY(), 300 - status.maxX(), status.height()}, blue), 0);
}

// A member's status event changes that member's line by itself; another
// member's row stays as it was.
TEST_F(InfoPanelsTest, AMemberRowFollowsItsUsersStatusEvents) {
    showChat(groupChat({member(kMe, 2), member(2, kMe), member(3, kMe)}, 9));
    const auto& table = panel->tableView();
    // Views of their own (a rebuild of the list, as the online count changes, reuses the table's), by user.
    auto rowOf = [&](int32_t userId) {
        auto view = OVView::make<ChatParticipantRowView>(plat::Rect{0, 0, 700, 56});
        // Position 0 is the header, so the search starts at 1. The bottom row is no participant
        // item: its cast gives null and it is passed over.
        for (uint64_t position = 1; position < table->count(); ++position) {
            auto item = std::dynamic_pointer_cast<ChatParticipantItem>(table->itemAtPosition(position));
            if (!item || item->userId() != userId) continue;
            view->setRow(position);
            view->setItem(item, false);
        }
        return view;
    };
    auto bob = rowOf(2), other = rowOf(3);
    const std::string online = LocalizedStringTable::lookup("Account.Online");
    const std::string otherLine = other->statusText();
    // Without this, the wait for the online text below could succeed before any event had come.
    ASSERT_NE(bob->statusText(), online);

    // Read once, so both statuses refer to the same moment: online until 300 s after it, then
    // offline since it.
    const int32_t now = ChatEngine::now();
    UsersManager::sharedManager().setUserStatus(TL_userStatusOnline::create(now + 300), 2);
    // The status reaches the row through the event loop, so the text is awaited and not read at
    // once.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return bob->statusText() == online; })) << bob->statusText();
    EXPECT_EQ(bob->statusColor(), plat::Color::rgb255(0x1D, 0x80, 0xCC));
    UsersManager::sharedManager().setUserStatus(TL_userStatusOffline::create(now), 2);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return bob->statusText() != online; }));
    EXPECT_EQ(bob->statusText(), lastSeen(UsersManager::sharedManager().find(2), kMe));
    // rfind with start 0 can only match at the beginning, so this checks that the line starts with
    // the localized words.
    EXPECT_EQ(bob->statusText().rfind(LocalizedStringTable::lookup("Time.last_seen") + " ", 0), 0u) << bob->statusText();
    EXPECT_EQ(other->statusText(), otherLine);
}

TEST_F(InfoPanelsTest, ChatStatusRebuildsOnceAndWaitsWhileTheLeftPopoverShows) {
    showChat(groupChat({member(kMe, 2), member(2, kMe), member(3, kMe)}, 9));
    const auto& table = panel->tableView();
    // Counting the table's updates tells one reload from two, which the rows alone would not show.
    const uint64_t before = table->updateCount();
    postChatStatus(kChat + 1);
    EXPECT_EQ(table->updateCount(), before) << "another chat changes nothing";
    postChatStatus(kChat);
    EXPECT_EQ(table->updateCount(), before + 1) << "one reload per rebuild";

    // A row whose removal is under way stays busy across a rebuild (the carrier has not answered).
    std::vector<ChatInfoLinks::Done> pending;
    // The panel is made anew on the next line so that it gets the link set here.
    links.removeMember = [&](const std::shared_ptr<SVChat>&, int32_t, ChatInfoLinks::Done done) { pending.push_back(done); };
    showChat(groupChat({member(kMe, 2), member(2, kMe), member(3, kMe)}, 9));
    auto view = panel->tableView()->cacheViewForClass<ChatParticipantRowView>("row", {700, 56});
    // Table position 2 is row index 1. It is user 3, whose 900 puts them before user 2 with 500.
    view->setItem(panel->tableView()->itemAtPosition(2), false);
    view->kickPressed();
    EXPECT_TRUE(view->isBlocked());
    EXPECT_EQ(view->avatarAlpha(), 0.5);
    postChatStatus(kChat);
    ASSERT_EQ(pending.size(), 1u);
    // The rebuild fills the rows from the list anew, so the busy mark has to be carried over.
    // Without it, the button could be pressed a second time while the first removal is still open.
    EXPECT_TRUE(panel->participantRows()[1]->isBlocking()) << "still busy after the rebuild";
    // False stands for a removal that failed.
    pending[0](false);
    EXPECT_FALSE(panel->participantRows()[1]->isBlocking()) << "the answer unlocks the row";
    EXPECT_FALSE(panel->notice()->isHidden()) << "and the failure shows";

    // With the popover open the rebuild waits, one try at a time, each second.
    const uint64_t shown = panel->tableView()->updateCount();
    popoverShown = true;
    postChatStatus(kChat);
    // The second event finds a retry already waiting and adds none, so one task is queued, not
    // two.
    postChatStatus(kChat);
    EXPECT_EQ(panel->tableView()->updateCount(), shown);
    ASSERT_EQ(clock->tasks.size(), 1u);
    EXPECT_EQ(clock->tasks.front().first, 1);
    // The popover is still open, so the task puts itself off again. HandClock keeps that new task
    // for the next tick.
    clock->tick();
    EXPECT_EQ(panel->tableView()->updateCount(), shown);
    ASSERT_EQ(clock->tasks.size(), 1u) << "still open: it tries again";
    popoverShown = false;
    clock->tick();
    // Two events came while the popover was open, yet the table reloads once: the retry covers
    // both.
    EXPECT_EQ(panel->tableView()->updateCount(), shown + 1);
    EXPECT_TRUE(clock->tasks.empty());

    // Once the header has no height the retries stop.
    popoverShown = true;
    postChatStatus(kChat);
    panel->headerView()->setFrameSize({700, 0});
    // The popover is still open at this tick, so it is the missing height that ends the retries
    // and not a rebuild that went through.
    clock->tick();
    EXPECT_TRUE(clock->tasks.empty());
}

TEST_F(InfoPanelsTest, EditShowsSaveAndCancelAndOnlyAnUnchangedTitleEndsIt) {
    showChat(groupChat({member(kMe, 2), member(2, kMe)}, kMe));
    EXPECT_EQ(panel->rightButtonKeys(), (Keys{"Profile.Edit", "Conversation.DeleteAndExit"}));
    // rightButtons() is read again for each tap, because a change of mode puts other buttons in
    // the same places. Index 0 is Edit here and Save on the next tap.
    tap(panel->rightButtons()[0]);
    EXPECT_EQ(panel->type(), 1);
    EXPECT_EQ(panel->rightButtonKeys(), (Keys{"Profile.Save", "Profile.Cancel"}));
    const auto& buttons = panel->rightButtons();
    // The second button starts 10 points after the end of the first.
    EXPECT_EQ(buttons[1]->frame().minX(), buttons[0]->frame().width() + 10);
    EXPECT_TRUE(panel->headerView()->nameTextField()->isEditable());
    EXPECT_FALSE(panel->headerView()->nameLiveView()->isHidden());

    tap(panel->rightButtons()[0]);
    EXPECT_EQ(panel->type(), 0) << "an unchanged title returns to normal mode";
    tap(panel->rightButtons()[0]);
    panel->headerView()->nameTextField()->setStringValue(std::string("Other"));
    // Return in the name field takes the same way as Save, and a changed title keeps the panel in
    // edit mode.
    panel->headerView()->enter();
    EXPECT_EQ(panel->type(), 1) << "a changed title stays in edit mode";
    tap(panel->rightButtons()[1]);
    // Cancel ends the mode even though the field held another title.
    EXPECT_EQ(panel->type(), 0);
    EXPECT_FALSE(panel->headerView()->nameTextField()->isEditable());

    // Back in normal mode, the second button is the one that deletes and leaves. It hands the
    // chat's conversation to the link.
    tap(panel->rightButtons()[1]);
    ASSERT_EQ(deleted.size(), 1u);
    ASSERT_TRUE(deleted[0]);
    EXPECT_EQ(deleted[0]->peer->chat_id, kChat);
}

TEST_F(InfoPanelsTest, TheHeaderAddsMembersBelow199NamesTheCreatorAndStoresTheMute) {
    std::vector<std::shared_ptr<SVChatParticipant>> records;
    // Adds users 6 to 204. Together with 1 to 5 from SetUp, every member id used below is known,
    // which matters because the full-chat manager drops members it does not know.
    for (int32_t id = 1; id <= 199; ++id) UsersManager::sharedManager().add({user(id + 5, 0)});
    for (int32_t id = 1; id <= 198; ++id) records.push_back(member(id, kMe));
    showChat(groupChat(records, 3));
    const auto& header = panel->headerView();
    EXPECT_EQ(header->setGroupPhotoButton()->frame().origin, (plat::Point{170, 184}));
    EXPECT_EQ(header->addMembersButton()->frame().origin, (plat::Point{170, 142}));
    EXPECT_EQ(header->sharedMediaButton()->frame().origin, (plat::Point{170, 70}));
    EXPECT_EQ(header->notificationView()->frame().origin, (plat::Point{30, 10}));
    header->addMembersButton()->performClick();
    ASSERT_EQ(added.size(), 1u);
    // The filter handed to the flow holds all present members, so that they are not offered again.
    EXPECT_EQ(added[0].size(), 198u);
    records.push_back(member(199, kMe));
    // The chat now has 199 members, the first count at which the button does nothing.
    panel->setChat(groupChat(records, 3));
    header->addMembersButton()->performClick();
    EXPECT_EQ(added.size(), 1u) << "199 members: no flow";

    // The link names the chat's admin, user 3, by id.
    EXPECT_EQ(header->creatorLink(), "USER_PROFILE:3");
    header->openCreatorProfile();
    EXPECT_EQ(linksOpened, (Keys{"USER_PROFILE:3"}));

    // Switched off, the dialog is muted for a year and stored so; on again, unmuted.
    auto dialog = DialogsManager::sharedManager().findByChatId(kChat);
    // The dialog is written first, so the store has a row for it when the mute is saved.
    store->insertDialogs({dialog}, nullptr);
    const auto& control = header->notificationView()->switchControl();
    EXPECT_TRUE(control->isOn());
    control->toggle();
    // The stage queue writes the settings, then queues the row.
    ASQueue::dispatchOnStageQueue([] {}, true);
    // The empty block before this was queued with a wait, so it returned only after the toggle's
    // own work on that queue had run.
    EXPECT_TRUE(isMute(*dialog));
    EXPECT_EQ(dialog->notify_settings->mute_until, chatstoretest::kNow + kMuteSeconds);
    // The stage queue has only passed the row on by now. The store's own queue has to finish
    // before the row is read back.
    waitForQueue();
    auto stored = store->selectConversation(*TL_peerChat::create(kChat));
    ASSERT_TRUE(stored && stored->notify_settings);
    EXPECT_EQ(stored->notify_settings->mute_until, chatstoretest::kNow + kMuteSeconds);
    // The control is set again from the dialog's settings and not from its own last position.
    header->reload();
    EXPECT_FALSE(control->isOn()) << "a reload reads the stored state";
    control->toggle();
    ASQueue::dispatchOnStageQueue([] {}, true);
    EXPECT_FALSE(isMute(*dialog));
}

// The header's photo row opens the picture taker of its chat avatar; a
// chosen picture starts the chat's upload under the overlay, whose cancel
// stops it; a picture too small is refused before any upload.
TEST_F(InfoPanelsTest, TheHeadersPhotoRowUploadsAChosenPictureUnderTheOverlay) {
    struct Upload : AvatarPhotoUpload {
        // Reports 3 once cancelled and 1 until then, so the avatar sees an upload that goes on
        // until someone stops it.
        int32_t uploadState() const override { return cancelled ? 3 : 1; }
        void cancel() override { cancelled = true; }
        bool cancelled = false;
    };
    std::vector<std::pair<int32_t, int32_t>> started;  // (source type, lock id)
    // Points to the upload handed out last, so the test can see that the cancel reached that very
    // one.
    std::shared_ptr<Upload> last;
    // The starter is static and captures locals of this test by reference, so it is cleared again
    // on the last line.
    AvatarPhotoUpload::setStarter([&](const std::string& jpeg, int32_t source, int32_t lock, AvatarPhotoUpload::Finished) {
        // FF D8 is the marker every JPEG begins with: the chosen picture has been encoded before
        // the upload starts.
        EXPECT_EQ(jpeg.substr(0, 2), std::string("\xFF\xD8", 2));
        started.emplace_back(source, lock);
        return last = std::make_shared<Upload>();
    });
    showChat(groupChat({member(1, kMe)}, 3));
    const auto& header = panel->headerView();
    const auto& avatar = header->avatarImageView();
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->frame().size, (plat::Size{130, 130}));
    EXPECT_EQ(avatar->sourceType(), ChatAvatarImageView::GroupChat);

    OVImagePicker& picker = OVImagePicker::sharedInstance();
    header->setGroupPhotoButton()->performClick();
    EXPECT_TRUE(picker.window()) << "the picture taker is open";
    picker.close();

    // The picture is handed straight to the avatar, as the picker would do after a choice. 50 x 50
    // is refused, 200 x 150 is taken.
    avatar->pictureTakerValidated(1, plat::Image::make({50, 50}));
    EXPECT_TRUE(started.empty()) << "too small";
    avatar->pictureTakerValidated(1, plat::Image::make({200, 150}));
    ASSERT_EQ(started.size(), 1u);
    // The chat's id serves as the lock id, together with the kind of avatar.
    EXPECT_EQ(started[0], std::make_pair(int32_t(ChatAvatarImageView::GroupChat), kChat));
    EXPECT_FALSE(avatar->progressContainer()->isHidden());
    avatar->cancelUploading();
    EXPECT_TRUE(last->cancelled);
    AvatarPhotoUpload::setStarter(nullptr);
}

TEST_F(InfoPanelsTest, ABroadcastPanelRemovesStoresAndAnnouncesItsMembers) {
    auto list = TL_broadcast::create(kBroadcastId, {2, 3, 404, 4}, "Friends", chatstoretest::kNow);
    // Stored before the panel opens, so the later change has a row to update.
    store->insertBroadcast(list);
    broadcastPanel = OVViewController::make<BroadcastInfoViewController>(plat::Rect{0, 0, 700, 600}, links);
    window.contentView()->addSubview(broadcastPanel->view());
    broadcastPanel->setBroadcast(list);
    const auto& header = std::static_pointer_cast<BroadcastInfoHeaderView>(broadcastPanel->headerView());
    EXPECT_EQ(header->frame().height(), 250);
    // Offsets are taken from the top of a header 250 high: 250 - 146 = 104 here and 104 - 72 = 32
    // for the next button.
    EXPECT_EQ(header->addMembersButton()->frame().origin, (plat::Point{170, 250 - 146}));
    EXPECT_EQ(header->sharedMediaButton()->frame().origin, (plat::Point{170, 250 - 146 - 72}));
    EXPECT_TRUE(header->createdByTextField()->isHidden());
    EXPECT_TRUE(header->setGroupPhotoButton()->isHidden());
    EXPECT_TRUE(header->notificationView()->isHidden());
    EXPECT_EQ(broadcastPanel->rightButtonKeys(), (Keys{"Profile.Edit", "Delete"}));
    // 3 comes first with 900, then 2 and 4, who tie at 500, and 404, whom the cache does not hold,
    // last.
    EXPECT_EQ(rowIds(*broadcastPanel), (std::vector<int32_t>{3, 2, 4, 404})) << "an unknown id still has its row";
    // A broadcast list has no inviters to ask about, so every row can be removed, the unknown one
    // too.
    for (const auto& item : broadcastPanel->participantRows()) EXPECT_TRUE(item->isCanKicked());

    // CHAT_STATUS is not this panel's event.
    const uint64_t before = broadcastPanel->tableView()->updateCount();
    // Sent with the list's own id, so it is the kind of event that is ignored and not a number
    // that does not match.
    postChatStatus(kBroadcastId);
    EXPECT_EQ(broadcastPanel->tableView()->updateCount(), before);

    // Removing 3: stored first, then both events; the row goes, the count drops.
    broadcastPanel->kickParticipantByItem(broadcastPanel->participantRows()[0]);
    // The status event comes first, the title event second.
    EXPECT_EQ(events, (Keys{BROADCAST_STATUS, BROADCAST_UPDATE_TITLE}));
    EXPECT_EQ(rowIds(*broadcastPanel), (std::vector<int32_t>{2, 4, 404}));
    std::string membersText = LocalizedStringTable::lookup("Group.MembersCount");
    membersText.replace(membersText.find("%d"), 2, "3");
    membersText.replace(membersText.find("%@"), 2, "s");
    EXPECT_EQ(broadcastPanel->participantRows()[0]->membersCount()->utf8(), membersText);
    waitForQueue();
    ASSERT_TRUE(storedBroadcast());
    // The stored ids keep the order of the list without 3. The sorted order of the rows (2, 4,
    // 404) is not written back.
    EXPECT_EQ(storedBroadcast()->participants, (std::vector<int32_t>{2, 404, 4}));

    // Save stores the title even unchanged, and an empty one.
    events.clear();
    // The first tap opens edit mode. The second finds Save in the same place.
    tap(broadcastPanel->rightButtons()[0]);
    tap(broadcastPanel->rightButtons()[0]);
    EXPECT_EQ(broadcastPanel->type(), 0);
    header->nameTextField()->setStringValue(std::string());
    // Called after the panel is back in normal mode, and the title is stored all the same. With
    // the Save above this makes two title events.
    header->enter();
    EXPECT_EQ(events, (Keys{BROADCAST_UPDATE_TITLE, BROADCAST_UPDATE_TITLE}));
    waitForQueue();
    EXPECT_EQ(storedBroadcast()->title, "");
    // In SQL, NULL does not equal an empty string, so this also shows that the title was stored as
    // text.
    EXPECT_EQ(count("select count(*) from broadcasts where title = ''"), 1);

    // Shared media and the members flow (99 members: yes, 100: no).
    header->sharedMediaButton()->performClick();
    ASSERT_EQ(photos.size(), 1u);
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= 99; ++id) ids.push_back(id);
    // The panel holds this same object, so writing to it changes the number of members it sees
    // without any event.
    list->participants = ids;
    header->addMembersButton()->performClick();
    list->participants.push_back(100);
    // With 100 members the flow is not opened, so `added` keeps the single entry from the click at
    // 99.
    header->addMembersButton()->performClick();
    EXPECT_EQ(added.size(), 1u);
}

// 10,000 records: every other one no one the cache knows, the first 100
// listed twice, names with markup, right-to-left text or 1,000 characters.
TEST_F(InfoPanelsTest, TenThousandMembersWithUnknownTwiceListedAndOddNamesGiveOnePlainRowEach) {
    constexpr int32_t kFirst = 1000, kCount = 10000;
    const std::string names[] = {"<b>Bold</b> &amp; <script>x()</script>", "\u05e9\u05dc\u05d5\u05dd \u0639\u0627\u0644\u0645",
                                 std::string(1000, 'w')};
    std::vector<std::shared_ptr<SVUser>> known;
    std::vector<std::shared_ptr<SVChatParticipant>> records;
    for (int32_t id = kFirst; id < kFirst + kCount; ++id) {
        // Odd ids are known, even ones are not. The id is also the last-seen time, so the records
        // come in the opposite order to the rows, and id % 3 picks the name.
        if (id % 2 == 1) known.push_back(user(id, id, names[id % 3]));
        records.push_back(member(id, kMe));
    }
    // The first 100 ids come a second time: 10,100 records for 10,000 users.
    for (int32_t id = kFirst; id < kFirst + 100; ++id) records.push_back(member(id, kMe));
    UsersManager::sharedManager().add(known);
    showChat(groupChat(records, kMe, kCount));
    // The full-chat manager keeps no unknown members: the panel is handed the records.
    panel->setFullChat(TL_chatFull::create(kChat, TL_chatParticipants::create(kChat, kMe, TLObjectList(records.begin(), records.end()), 1),
                                           nullptr, nullptr));
    panel->reloadParticipants();
    const auto rows = panel->participantRows();
    ASSERT_EQ(rows.size(), size_t(kCount)) << "one row per user";
    std::unordered_set<int32_t> ids;
    // A set of the ids beside the number of rows rules out that one user has two rows while
    // another has none.
    for (const auto& row : rows) ids.insert(row->userId());
    EXPECT_EQ(ids.size(), size_t(kCount));
    window.makeKeyAndOrderFront();
    // Draws the panel once with these members in it, so the odd names go through real drawing and
    // not only through the row's getters.
    window.displayIfNeeded();

    // Each name shows as the user's cut display name, drawn inside its row.
    auto view = panel->tableView()->cacheViewForClass<ChatParticipantRowView>("row", {700, 56});
    for (const auto& shown : known) {
        // `known` rises by id, so 1001, 1003, 1005 and 1007 are looked at. Their remainders by 3
        // are 2, 1, 0 and 2, which covers the long name, the right-to-left one and the one with
        // markup.
        if (shown->n_id > kFirst + 7) break;
        auto item = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row->userId() == shown->n_id; });
        ASSERT_NE(item, rows.end());
        view->setItem(*item, false);
        const std::string text = view->nameText();
        EXPECT_EQ(text, fullName(shown));
        EXPECT_LE(plat::AttributedString::fromUtf8(text).size(), kUserNameLength) << text;
        EXPECT_LE(view->nameFrame().maxX(), 700) << text;
    }

    // An unknown member's row: no name, and it opens nothing.
    auto unknown = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return !row->user(); });
    // Without this check the next line could read past the end of the rows.
    ASSERT_NE(unknown, rows.end());
    view->setItem(*unknown, false);
    EXPECT_EQ(view->nameText(), "");
    panel->selectionDidChange(1, *unknown);
    EXPECT_TRUE(opened.empty());
}

TEST_F(InfoPanelsTest, ABroadcastOfIdsNoCacheHoldsListsEachOnceAndOpensNothing) {
    auto list = TL_broadcast::create(kBroadcastId, {404, 405, 404, 2}, "<i>Friends</i>", chatstoretest::kNow);
    broadcastPanel = OVViewController::make<BroadcastInfoViewController>(plat::Rect{0, 0, 700, 600}, links);
    window.contentView()->addSubview(broadcastPanel->view());
    broadcastPanel->setBroadcast(list);
    // 404 is listed twice and gets one row. The known user comes first, then the unknown ids in
    // the order of the list.
    EXPECT_EQ(rowIds(*broadcastPanel), (std::vector<int32_t>{2, 404, 405}));
    for (const auto& row : broadcastPanel->participantRows())
        if (!row->user()) broadcastPanel->selectionDidChange(1, row);
    EXPECT_TRUE(opened.empty());
    window.displayIfNeeded();
}

// The fixture is itself the owner the editing panel reports to: the panel asks it for the confirm
// buttons and tells it when a contact has been deleted. Since the panel holds pointers to the
// fixture and to its `blocked` member, TearDown drops the panel before anything else.
class EditPanelTest : public InfoPanelsTest, public UserInfoEditOwner {
protected:
    void SetUp() override {
        // The base goes first: it installs the engine and adds the users that the panel is shown
        // with.
        InfoPanelsTest::SetUp();
        edit = OVView::make<UserInfoEditContainerView>(plat::Rect{0, 0, 700, 600});
        edit->setManagers(&blocked, nullptr);
        edit->setController(this);
        window.contentView()->addSubview(edit);
        window.makeKeyAndOrderFront();
    }
    void TearDown() override {
        edit.reset();
        InfoPanelsTest::TearDown();
    }
    void successDeleteContact() override { ++deletedContacts; }
    std::shared_ptr<plat::View> confirmButtons() const override { return buttons; }
    void show(const std::shared_ptr<SVUser>& shown, int32_t mode) {
        // User and mode are set before buildPage, which lays the page out from both.
        edit->setUser(shown);
        edit->setType(mode);
        edit->buildPage();
    }
    std::vector<double> rowYs() const {
        return {edit->clearChatHistoryButton()->frame().minY(), edit->deleteContactButton()->frame().minY(),
                edit->blockContactButton()->frame().minY()};
    }

    BlockedUsersManager blocked;
    std::shared_ptr<UserInfoEditContainerView> edit;
    std::shared_ptr<plat::View> buttons;
    int deletedContacts = 0;
};

TEST_F(EditPanelTest, TheRowsStandBelowTheNamesAndHideForTheUserAndWhileAdding) {
    show(UsersManager::sharedManager().find(2), 1);
    // y runs upwards, so distances from the top are taken from the height of 600: 420, 378 and
    // 336, a step of 42.
    EXPECT_EQ(rowYs(), (std::vector<double>{600 - 180, 600 - 222, 600 - 264}));
    EXPECT_EQ(edit->firstName()->frame().origin, (plat::Point{170, 600 - 78}));
    EXPECT_FALSE(edit->clearChatHistoryButton()->isHidden());
    show(UsersManager::sharedManager().find(2), 2);
    EXPECT_TRUE(edit->clearChatHistoryButton()->isHidden());
    EXPECT_TRUE(edit->deleteContactButton()->isHidden());
    EXPECT_FALSE(edit->blockContactButton()->isHidden());
    // The block row keeps its place although the two rows above it are hidden; it does not move up
    // to fill the gap.
    EXPECT_EQ(edit->blockContactButton()->frame().minY(), 600 - 264);
    show(UsersManager::sharedManager().find(kMe), 1);
    for (const auto& row : {edit->clearChatHistoryButton(), edit->deleteContactButton(), edit->blockContactButton()})
        EXPECT_TRUE(row->isHidden());

    // Unchanged names make no contact in mode 1; a change makes one of client id 0 with the phone.
    show(UsersManager::sharedManager().find(2), 1);
    EXPECT_FALSE(edit->newContact());
    // The last name was empty, so this single edit is enough to make a contact.
    edit->lastName()->textView()->setStringValue(std::string("Lee"));
    auto contact = edit->newContact();
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->client_id, 0);
    // The phone comes from the user shown, not from a field: the fixed digits followed by the id
    // 2.
    EXPECT_EQ(contact->phone, "788100002");
    EXPECT_EQ(contact->last_name, "Lee");

    // Tab goes round the two name fields.
    EXPECT_EQ(edit->firstName()->textView()->nextKeyView(), edit->lastName()->textView());
    // The ring closes here, so Tab does not leave the two fields.
    EXPECT_EQ(edit->lastName()->textView()->nextKeyView(), edit->firstName()->textView());
}

TEST_F(EditPanelTest, ReturnPressesTheFirstOfExactlyTwoConfirmButtons) {
    show(UsersManager::sharedManager().find(2), 1);
    int pressed = 0;
    auto make = [&](int count) {
        buttons = OVView::make(plat::Rect{});
        for (int i = 0; i < count; ++i) {
            auto button = OVTextButton::standartUserProfileNavigationButtonWithTitle("b");
            // The first button adds 1 and any other adds 100, so the final sum tells which one was
            // pressed and how often.
            button->setTapBlock([&pressed, i] { pressed += i == 0 ? 1 : 100; });
            buttons->addSubview(button);
        }
    };
    for (int count : {1, 3}) {
        // The buttons are replaced before each press. The panel gets them through
        // confirmButtons(), so it sees the new set when Return comes.
        make(count);
        edit->enterClick();
    }
    EXPECT_EQ(pressed, 0);
    make(2);
    // Runs the field's own Return action, which shows that it leads to the same place as
    // enterClick().
    edit->firstName()->textView()->action()();
    EXPECT_EQ(pressed, 1);
}

TEST_F(EditPanelTest, TheBlockRowFollowsItsUserLocksAndShowsAFailure) {
    show(UsersManager::sharedManager().find(2), 1);
    const auto& row = edit->blockContactButton();
    EXPECT_EQ(row->title(), LocalizedStringTable::lookup("User.Block"));

    // No carrier: the block fails at once, the row unlocks and says so.
    row->performClick();
    // With no carrier set, the answer comes inside the click itself, so the lock is taken and
    // released before this line.
    EXPECT_FALSE(row->locked());
    EXPECT_FALSE(edit->notice()->isHidden());
    EXPECT_EQ(edit->notice()->stringValue(), LocalizedStringTable::lookup("User.BlockFailed"));
    EXPECT_FALSE(blocked.isBlocked(2));

    // A carrier that has not answered keeps the row locked; a second tap does nothing.
    std::vector<BlockedUsersManager::Completion> waiting;
    // Keeps the answers back, so the request stays open until the test gives one.
    blocked.setCarrier([&](bool, std::shared_ptr<TLApiObject>, BlockedUsersManager::Completion answer) {
        waiting.push_back(answer);
    });
    row->performClick();
    row->performClick();
    EXPECT_TRUE(row->locked());
    // Two clicks, one request: the locked row takes no second one.
    ASSERT_EQ(waiting.size(), 1u);
    waiting[0](true);
    EXPECT_FALSE(row->locked());
    // The lock goes with the answer itself, but the title follows the block event, which comes
    // through the event loop.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return row->title() == LocalizedStringTable::lookup("User.Unlock"); }));

    // USER_BLOCK of another user leaves the title alone.
    blocked.updateBlocked(3, true);
    // Nothing is expected to happen, so there is no condition to wait for. The short pause lets an
    // event for user 3 arrive before the title is checked.
    testsupport::pumpFor(0.05);
    EXPECT_EQ(row->title(), LocalizedStringTable::lookup("User.Unlock"));
}

}  // namespace
}  // namespace chatuitest
