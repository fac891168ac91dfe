// The new-conversation popover and broadcast lists: each mode's size and
// search-field place, the member counter, filtered users never listed, the
// chat id kept per user; broadcast lists made from the popover and from the
// compose flow stored in the chat store file and back after a reopening, the
// broadcast lists' screen and its new-list flow, the add-members limit, and
// the online counter's announcements.

#include <gtest/gtest.h>

#include <set>

#include "ChatStoreFixture.h"
#include "chat/engine/BroadcastManager.h"
#include "chat/engine/BroadcastMemberChecker.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/compose/ComposeActionAddBroadcastMembersBehavior.h"
#include "chat/ui/compose/ComposeActionAddGroupMembersBehavior.h"
#include "chat/ui/compose/BroadcastCreation.h"
#include "chat/ui/compose/ComposeActionBroadcastBehavior.h"
#include "chat/ui/compose/ComposeAddMembersAction.h"
#include "chat/ui/compose/ComposeBroadcastListViewController.h"
#include "chat/ui/compose/ComposeBroadcastTableItem.h"
#include "chat/ui/compose/ComposeBroadcastTableItemView.h"
#include "chat/ui/compose/ComposePickerViewController.h"
#include "chat/ui/compose/ComposeUserIds.h"
#include "chat/ui/compose/NewConversationNameField.h"
#include "chat/ui/compose/NewConversationViewController.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"
#include "directory/picker/SelectUserRowView.h"
#include "foundation/BundleStringTable.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/UserDefaults.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVNameTextField.h"
#include "uikit/menus/OVPopover.h"

namespace {

using namespace lumoro;
using plat::Value;

constexpr int32_t kOwnChatId = 1, kBobChatId = 20, kCarolChatId = 30;

// The own account 8000, Bob and Carol known to the chat model under their
// numbers, Dan and Eve only in the directory (directory ids 4 and 5).
std::shared_ptr<lumCompanyDirectory> newConversationDirectory() {
    Value list = Value::array();
    const std::pair<const char*, const char*> people[] = {
        {"8000", "Own"}, {"8001", "Bob"}, {"8002", "Carol"}, {"8003", "Dan"}, {"8004", "Eve"}};
    int id = 1;
    for (const auto& [userId, first] : people)
        list.push_back({{"id", id++}, {"userid", userId}, {"firstname", first}, {"lastname", "Lee"}});
    return lumCompanyDirectory::decodeCompanyDirectoryFromDictionary({{"response", {{"users", list}}}});
}

std::shared_ptr<SVUser> chatUser(int32_t id, const std::string& phone) {
    return TL_userContact::create(id, "C" + std::to_string(id), "", 0, phone, nullptr,
                                  TL_userStatusOffline::create(chatstoretest::kNow - 100));
}

class NewConversationTest : public chatstoretest::ChatStoreTest {
protected:
    void SetUp() override {
        ChatStoreTest::SetUp();
        BundleStringTable::installFromBundle();
        ChatEngine::install(std::shared_ptr<ChatStoreLink>(store.get(), [](ChatStoreLink*) {}),
                            std::make_shared<ChatManagersLink>());
        UsersManager::sharedManager().add({TL_userSelf::create(kOwnChatId, "Own", "Lee", "8000", nullptr, nullptr, false)});
        UsersManager::sharedManager().add({chatUser(kBobChatId, "8001"), chatUser(kCarolChatId, "8002")});
        links.directory = [this] { return directory; };
        links.ownId = [] { return std::string("8000"); };
        links.openConversation = [this](const std::shared_ptr<TL_conversation>& dialog) { opened.push_back(dialog); };
        links.alert = [this](const std::string& title, const std::string&) { alerts.push_back(title); };
        Notification::addObserver(std::static_pointer_cast<const void>(token), BROADCAST_STATUS,
                                  [this](const NotificationEvent& event) {
                                      const int32_t* online = event.userInfo ? event.userInfo->get<int32_t>("online") : nullptr;
                                      statuses.push_back(online ? *online : -1);
                                  });
    }
    void TearDown() override {
        Notification::removeObserver(token.get());
        if (popover) popover->close();
        popover.reset();
        screen.reset();
        DroppableManager::dropAll();
        UsersManager::sharedManager().settle();
        ChatEngine::install(nullptr, nullptr);
        ChatStoreTest::TearDown();
    }

    void open(int action, std::vector<int32_t> filter = {}, double height = 500) {
        screen = OVViewController::make<NewConversationViewController>(plat::Rect{0, 0, 300, height}, links);
        screen->setCurrentAction(action);
        screen->setFilter(std::move(filter));
        screen->setChoose([this](const std::vector<int32_t>& ids) { chosen.push_back(ids); });
        screen->setChooseButtonTitle("Block");
        popover = OVPopover::make(screen);
        popover->setContentSize({300, height});
        (void)screen->view();
    }
    std::vector<std::string> listedIds() const {
        std::vector<std::string> ids;
        for (const auto& item : screen->tableView()->items()) ids.push_back(item->lumUser->lumUserId());
        return ids;
    }
    void mark(const std::string& userId) {
        const auto& items = screen->tableView()->items();
        for (size_t row = 0; row < items.size(); ++row) {
            if (items[row]->lumUser->lumUserId() != userId) continue;
            auto view = OVView::make<SelectUserRowView>(plat::Rect{0, 0, 300, 50});
            view->setItem(screen->tableView()->itemAtPosition(row), false);
            screen->tableView()->addSubview(view);
            view->toggleByClick();
            view->removeFromSuperview();
            return;
        }
        ADD_FAILURE() << userId << " is not listed";
    }
    // The search field's top and bottom edges, measured down from the top.
    // A shown window's view for the popover to hang from.
    std::shared_ptr<plat::View> anchorView() {
        if (!window) {
            window = std::make_unique<plat::Window>(plat::Rect{0, 0, 400, 600});
            anchor = std::make_shared<plat::View>(plat::Rect{10, 560, 30, 30});
            window->contentView()->addSubview(anchor);
            window->makeKeyAndOrderFront();
        }
        return anchor;
    }
    std::pair<double, double> searchBelowTop() const {
        const plat::Rect field = screen->searchTextField()->frame();
        const double H = screen->normalSize().height;
        return {H - field.maxY(), H - field.origin.y};
    }
    std::string sqlite(const std::string& statement) const {
        const auto run = testsupport::runCommand("sqlite3 '" + databaseFile().string() + "' \"" + statement + "\"");
        std::string out = run.output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    // The chat store closed and opened again, the broadcast cache emptied and filled from it.
    std::vector<std::shared_ptr<TL_broadcast>> restartAndLoad() {
        waitForQueue();
        ChatEngine::install(nullptr, nullptr);
        store.reset();
        store = openStore();
        waitForQueue();
        ChatEngine::install(std::shared_ptr<ChatStoreLink>(store.get(), [](ChatStoreLink*) {}),
                            std::make_shared<ChatManagersLink>());
        BroadcastManager& lists = BroadcastManager::sharedManager();
        lists.drop();
        lists.loadBroadcastList(store->broadcastList());
        return lists.all();
    }

    std::shared_ptr<lumCompanyDirectory> directory = newConversationDirectory();
    ComposeLinks links;
    std::shared_ptr<NewConversationViewController> screen;
    std::shared_ptr<OVPopover> popover;
    std::vector<std::shared_ptr<TL_conversation>> opened;
    std::vector<std::string> alerts;
    std::vector<std::vector<int32_t>> chosen;
    std::vector<int32_t> statuses;
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::unique_ptr<plat::Window> window;
    std::shared_ptr<plat::View> anchor;
};

TEST_F(NewConversationTest, EachModeHasItsSizeAndSearchFieldPlace) {
    struct Case {
        int action;
        double height;
        plat::Size size;
        double searchTop, searchBottom;
    };
    const Case cases[] = {
        {0, 500, {300, 500}, 158, 188},
        {1, 500, {300, 500}, 47, 77},
        {3, 400, {300, 400}, 10, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        open(c.action, {}, c.height);
        EXPECT_EQ(screen->currentAction(), c.action);
        EXPECT_EQ(popover->contentSize(), c.size);
        EXPECT_EQ(searchBelowTop(), std::make_pair(c.searchTop, c.searchBottom));
    }
    open(0);
    screen->actionCreateBroadcast();
    EXPECT_EQ(searchBelowTop(), std::make_pair(47.0, 77.0)) << "mode 5";
    EXPECT_EQ(screen->tableView()->selectLimit(), NewConversationViewController::kBroadcastLimit);
    screen->actionAddContact();
    EXPECT_EQ(popover->contentSize(), (plat::Size{300, 240})) << "mode 4";
    EXPECT_TRUE(screen->searchTextField()->isHidden());
    screen->actionGoBack();
    EXPECT_EQ(popover->contentSize(), (plat::Size{300, 500})) << "back from mode 4";
    EXPECT_FALSE(screen->searchTextField()->isHidden());
}

TEST_F(NewConversationTest, AClosedPopoverLetsItsScreenGo) {
    open(0);
    std::weak_ptr<NewConversationViewController> weak = screen;
    popover->close();
    popover.reset();
    screen.reset();
    EXPECT_TRUE(weak.expired()) << "the picker keeps the screen (and its 5,000 rows) alive";
}

TEST_F(NewConversationTest, OpenedForAGroupItTakesTheGroupLimitAndCountsTheMarks) {
    open(1);
    EXPECT_EQ(screen->tableView()->selectLimit(), NewConversationViewController::kGroupLimit)
        << "a screen opened straight in mode 1 no longer keeps the limit of 1";
    mark("8001");
    mark("8002");
    mark("8003");
    const std::string heading = LocalizedStringTable::lookup("NewConversation.CreatingGroupChat");
    EXPECT_EQ(screen->textField()->stringValue(), heading + " - 3/199");
    EXPECT_TRUE(screen->createButton()->disabled()) << "no name yet";
    screen->nameField()->setStringValue(std::string("   "));
    screen->nameField()->textDidChange();
    EXPECT_TRUE(screen->createButton()->disabled()) << "blanks only";
    screen->nameField()->setStringValue(std::string(50, 'n'));
    screen->nameField()->textDidChange();
    EXPECT_EQ(screen->chatTitle(), std::string(34, 'n'));
    EXPECT_FALSE(screen->createButton()->disabled());
    mark("8003");
    EXPECT_EQ(screen->textField()->stringValue(), heading + " - 2/199");
}

// The popover's Create takes the group road: the service makes the group,
// its conversation opens and the popover closes; a refusal alerts and
// leaves the popover open.
TEST_F(NewConversationTest, CreateMakesTheGroupAtTheServiceAndARefusalKeepsThePopover) {
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    plat::UserDefaults::standard().set(settings::kCaFile, service.caFile().string());
    lumRestfulAPI api;
    api.setMUim(service.hostAndPort());
    api.setMToken("token-1");
    links.api = &api;
    const std::string groupAdd = "/v1.4/instant/messaging/group/add";
    struct Case {
        const char* name;
        testsupport::Reply reply;
        bool made;
    };
    const Case cases[] = {
        {"a refusal", testsupport::Reply::json({{"group_id", std::string(32, 'a')}}, 500), false},
        {"a new group", testsupport::Reply::json({{"group_id", std::string(32, 'b')}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("POST", groupAdd, c.reply);
        opened.clear();
        alerts.clear();
        if (popover) popover->close();
        open(1);
        mark("8001");
        mark("8004");
        screen->nameField()->setStringValue(std::string("Team"));
        screen->nameField()->textDidChange();
        popover->showRelativeToView(*anchorView());
        screen->createGroupChat();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !opened.empty() || !alerts.empty(); }, 15));
        EXPECT_EQ(opened.size(), c.made ? 1u : 0u);
        EXPECT_EQ(alerts.size(), c.made ? 0u : 1u);
        if (c.made) EXPECT_EQ(opened[0]->mLocalUUID, std::string(32, 'b'));
        EXPECT_EQ(popover->isShown(), !c.made);
        EXPECT_FALSE(screen->createButton()->disabled()) << "the request has ended";
    }
    const auto asked = service.requestsTo("POST", groupAdd);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].json(), Value({{"name", "Team"}, {"todo", {"+8001", "+8004"}}}));
}

TEST_F(NewConversationTest, FilteredUsersAreNeverListedAndChoosingHandsOneChatIdPerUser) {
    // Bob by his chat id, Dan by his directory id.
    open(3, {kBobChatId, 4}, 400);
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"8002", "8004"})) << "Bob and Dan left out, the own entry too";
    // The popover's search field is the only one: the list starts with a user.
    EXPECT_EQ(screen->tableView()->searchView(), nullptr);
    ASSERT_EQ(screen->tableView()->count(), 2u);
    EXPECT_EQ(screen->tableView()->itemAtPosition(0), screen->tableView()->items().front());
    EXPECT_EQ(screen->tableView()->selectLimit(), 1u);
    mark("8004");
    screen->chooseMembers();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], (std::vector<int32_t>{5})) << "no chat user: the directory's id";
    EXPECT_FALSE(popover->isShown());

    const auto& users = *directory->users;
    auto stranger = std::make_shared<lumDirectoryUser>();
    EXPECT_EQ(composeUserIdsOf({users[2], stranger, users[4], users[2]}), (std::vector<int32_t>{kCarolChatId, 5}))
        << "the chat user's id first; a record with neither is refused; a user once";
}

TEST_F(NewConversationTest, ABroadcastFromThePopoverIsStoredOpenedAndBackAfterARestart) {
    open(0);
    screen->actionCreateBroadcast();
    EXPECT_TRUE(screen->createBroadcastButton()->disabled());
    mark("8001");
    mark("8004");
    EXPECT_FALSE(screen->createBroadcastButton()->disabled());
    screen->createBroadcast();
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(opened[0]->peer && isBroadcast(*opened[0]->peer));
    const int32_t id = opened[0]->peer->chat_id;
    EXPECT_NE(id, 0);
    EXPECT_EQ(opened[0]->top_message, 0);
    EXPECT_EQ(opened[0]->unread_count, 0);
    waitForQueue();
    EXPECT_EQ(sqlite("select count(*) from broadcasts where n_id = " + std::to_string(id)), "1");

    const auto loaded = restartAndLoad();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->n_id, id);
    EXPECT_EQ(loaded[0]->participants, (std::vector<int32_t>{kBobChatId, 5}));
    EXPECT_EQ(loaded[0]->title, "");
    EXPECT_EQ(BroadcastManager::sharedManager().find(id), loaded[0]);
}

TEST_F(NewConversationTest, ABroadcastFromTheComposeFlowIsStoredAndNewIdsNeverClash) {
    auto picker = OVViewController::make<ComposePickerViewController>(plat::Rect{0, 0, 400, 500}, links);
    (void)picker->view();
    auto action = ComposeAction::make<ComposeActionBroadcastBehavior>(links);
    picker->setAction(action);
    picker->viewWillAppear(false);
    EXPECT_EQ(picker->tableView()->selectLimit(), ComposeActionBroadcastBehavior::kMemberLimit);
    EXPECT_EQ(action->behavior().doneTitle(), LocalizedStringTable::lookup("Compose.Create"));
    action->result().multiObjects = {std::make_shared<SelectUserItem>(directory->users->at(2)),
                                     std::make_shared<SelectUserItem>(directory->users->at(3))};
    action->behavior().composeDidDone();
    ASSERT_EQ(opened.size(), 1u);
    const int32_t id = opened[0]->peer->chat_id;
    EXPECT_FALSE(picker->isWorking());

    // A row with neither a chat user nor a directory id is refused: no list.
    auto stranger = std::make_shared<lumDirectoryUser>();
    action->result().multiObjects = {std::make_shared<SelectUserItem>(stranger)};
    action->behavior().composeDidDone();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(alerts.size(), 1u);

    std::set<int32_t> ids{id};
    for (int i = 0; i < 200; ++i) ids.insert(BroadcastManager::sharedManager().newBroadcastId());
    EXPECT_EQ(ids.size(), 201u);

    const auto loaded = restartAndLoad();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->participants, (std::vector<int32_t>{kCarolChatId, 4}));
}

// The broadcast lists' screen lists the held lists in their order and opens
// the chosen one's conversation; its Done leads to the member picker of the
// same flow, whose Done makes, stores and opens the new list, which the
// screen lists when it gets its next flow.
TEST_F(NewConversationTest, TheBroadcastListsScreenOpensAListAndLeadsToANewOne) {
    BroadcastManager& lists = BroadcastManager::sharedManager();
    auto first = createBroadcastList({kBobChatId});
    auto second = createBroadcastList({kCarolChatId, 4});
    ASSERT_TRUE(first && second);
    std::vector<std::shared_ptr<ComposeAction>> pickerShown;
    links.showComposePicker = [&](const std::shared_ptr<ComposeAction>& action) { pickerShown.push_back(action); };

    auto screen = OVViewController::make<ComposeBroadcastListViewController>(plat::Rect{0, 0, 400, 500}, links);
    auto action = ComposeAction::make<ComposeActionBroadcastBehavior>(links);
    screen->setAction(action);
    screen->viewWillAppear(false);
    EXPECT_EQ(action->currentViewController(), screen);
    EXPECT_EQ(action->behavior().delegate(), nullptr) << "the lists' screen is not the behaviour's delegate";
    EXPECT_EQ(screen->centerTextField()->stringValue(), LocalizedStringTable::lookup("ComposeMenu.Broadcast"));
    EXPECT_EQ(screen->doneButton()->stringValue(), LocalizedStringTable::lookup("Compose.NewBroadcastList"));
    EXPECT_FALSE(screen->doneButton()->disable()) << "Done is never off here";
    const auto& table = screen->tableView();
    ASSERT_EQ(table->count(), 2u);
    EXPECT_EQ(table->itemAtPosition(0)->hash(), ComposeBroadcastTableItem::hashOfBroadcast(first->peer->chat_id));
    EXPECT_EQ(table->itemAtPosition(1)->hash(), ComposeBroadcastTableItem::hashOfBroadcast(second->peer->chat_id));

    table->selectRow(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->peer->chat_id, second->peer->chat_id);
    screen->viewWillAppear(false);
    EXPECT_FALSE(table->selectedItem()) << "shown again, no row stays chosen";

    screen->done();
    ASSERT_EQ(pickerShown.size(), 1u);
    EXPECT_EQ(pickerShown[0], action) << "the same flow goes on on the picker";
    auto picker = OVViewController::make<ComposePickerViewController>(plat::Rect{0, 0, 400, 500}, links);
    picker->setAction(action);
    picker->viewWillAppear(false);
    EXPECT_EQ(action->behavior().doneTitle(), LocalizedStringTable::lookup("Compose.Create"));
    EXPECT_TRUE(picker->doneButton()->disable()) << "no one chosen";
    action->result().multiObjects = {std::make_shared<SelectUserItem>(directory->users->at(1)),
                                     std::make_shared<SelectUserItem>(directory->users->at(4))};
    action->behavior().composeDidDone();
    EXPECT_EQ(pickerShown.size(), 1u) << "Done on the picker makes the list";
    ASSERT_EQ(opened.size(), 2u);
    const int32_t made = opened[1]->peer->chat_id;
    waitForQueue();
    EXPECT_EQ(sqlite("select count(*) from broadcasts"), "3");
    ASSERT_TRUE(lists.find(made));
    EXPECT_EQ(lists.find(made)->participants, (std::vector<int32_t>{kBobChatId, 5}));

    screen->setAction(ComposeAction::make<ComposeActionBroadcastBehavior>(links));
    ASSERT_EQ(table->count(), 3u);
    EXPECT_EQ(table->itemAtPosition(2)->hash(), ComposeBroadcastTableItem::hashOfBroadcast(made));
}

// A row keeps its date 20 points from the right edge and cuts a long title
// and member line to the row width minus 88.
TEST_F(NewConversationTest, ABroadcastRowCutsLongTextsAndKeepsItsDateRight) {
    auto list = TL_broadcast::create(91, {kBobChatId, kCarolChatId}, "", chatstoretest::kNow);
    list->setTitle(std::string(50, 'W'));
    struct Case {
        double width;
    };
    for (const Case& c : {Case{400}, Case{250}}) {
        SCOPED_TRACE(c.width);
        auto row = OVView::make<ComposeBroadcastTableItemView>(plat::Rect{0, 0, c.width, 66});
        row->setItem(std::make_shared<ComposeBroadcastTableItem>(list), false);
        const plat::Rect date = row->dateTextField()->frame();
        EXPECT_GT(date.width(), 0);
        EXPECT_DOUBLE_EQ(date.maxX(), c.width - ComposeBroadcastTableItemView::kDateRightMargin);
        EXPECT_LE(row->titleTextField()->frame().width(), c.width - 88);
        EXPECT_LE(row->descField()->frame().width(), c.width - 88);
        EXPECT_EQ(row->titleTextField()->frame().origin, (plat::Point{68, 33}));
        EXPECT_EQ(row->descField()->frame().origin, (plat::Point{68, 15}));
    }
    auto row = OVView::make<ComposeBroadcastTableItemView>(plat::Rect{0, 0, 400, 66});
    row->setItem(std::make_shared<ComposeBroadcastTableItem>(list), false);
    EXPECT_EQ(row->descField()->stringValue(), "C20, C30") << "the members' first names";
    EXPECT_NE(row->titleTextField()->stringValue().find(std::string(50, 'W')), std::string::npos)
        << row->titleTextField()->stringValue();
}

TEST_F(NewConversationTest, NinetyFiveMembersAllowFiveMore) {
    std::vector<int32_t> members;
    for (int32_t id = 100; id < 195; ++id) members.push_back(id);
    auto list = TL_broadcast::create(77, members, "", chatstoretest::kNow);
    auto action = ComposeAction::initWithBehaviorClass(
        [this](ComposeAction& a) { return std::make_unique<ComposeActionAddBroadcastMembersBehavior>(a, links); }, {},
        list);
    EXPECT_EQ(action->behavior().limit(), 5u);
    list->participants.resize(100, 1);
    EXPECT_EQ(action->behavior().limit(), 0u);
}

// The information headers hand their members' chat ids: the picker leaves
// out those users by their account ids (Bob by his chat user, Dan by his
// directory id), for a group chat and for a broadcast list alike.
TEST_F(NewConversationTest, AddingMembersLeavesOutTheMembersByTheirAccountIds) {
    const std::vector<int32_t> members{kBobChatId, 4};
    const std::vector<std::string> leftOut{"8001", "8003"};
    auto group = composeAddMembersAction(
        links, members, TL_chatFull::create(9, TL_chatParticipants::create(9, 1, {}, 1), nullptr, nullptr));
    ASSERT_TRUE(group);
    EXPECT_TRUE(dynamic_cast<ComposeActionAddGroupMembersBehavior*>(&group->behavior()));
    EXPECT_EQ(group->filter(), leftOut);
    EXPECT_EQ(group->behavior().limit(), 197u);

    auto list = TL_broadcast::create(77, members, "", chatstoretest::kNow);
    auto broadcast = composeAddMembersAction(links, members, list);
    ASSERT_TRUE(broadcast);
    EXPECT_TRUE(dynamic_cast<ComposeActionAddBroadcastMembersBehavior*>(&broadcast->behavior()));
    EXPECT_EQ(broadcast->filter(), leftOut);
    EXPECT_EQ(broadcast->behavior().limit(), 98u);

    auto picker = OVViewController::make<ComposePickerViewController>(plat::Rect{0, 0, 400, 500}, links);
    (void)picker->view();
    picker->setAction(broadcast);
    std::vector<std::string> listed;
    for (const auto& item : picker->tableView()->items()) listed.push_back(item->lumUser->lumUserId());
    EXPECT_EQ(listed, (std::vector<std::string>{"8002", "8004"})) << "members are never offered again";

    EXPECT_FALSE(composeAddMembersAction(links, members, nullptr)) << "neither a group chat nor a list";
}

TEST_F(NewConversationTest, TheOnlineCountFollowsMembersAfterTheFirstCountAndNeverOthers) {
    BroadcastManager& lists = BroadcastManager::sharedManager();
    EXPECT_EQ(lists.getOnlineCount(55), -1) << "not held";
    lists.addAndStore(TL_broadcast::create(55, {kBobChatId, kCarolChatId}, "", chatstoretest::kNow));
    EXPECT_EQ(lists.getOnlineCount(55), 0);
    ASSERT_TRUE(lists.broadcastMembersCheckerById(55));
    lists.settle();
    testsupport::pumpFor(0.0);
    EXPECT_TRUE(statuses.empty()) << "the first count announces nothing";

    UsersManager::sharedManager().setUserStatus(TL_userStatusOnline::create(chatstoretest::kNow + 600), kBobChatId);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses, (std::vector<int32_t>{1}));
    EXPECT_EQ(lists.getOnlineCount(55), 1);

    statuses.clear();
    auto dan = chatUser(40, "8003");
    UsersManager::sharedManager().add({dan});
    UsersManager::sharedManager().setUserStatus(TL_userStatusOnline::create(chatstoretest::kNow + 600), 40);
    lists.settle();
    testsupport::pumpFor(0.0);
    lists.settle();
    testsupport::pumpFor(0.0);
    EXPECT_TRUE(statuses.empty()) << "a non-member's status is not the list's";
}

}  // namespace
