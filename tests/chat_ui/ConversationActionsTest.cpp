// The conversation's action menu and the operations it and the panels
// call: which items each kind of conversation offers, leaving a service
// group at the test service, editing it (the member picker below the
// limit, the progress ended on every answer), leaving a conference, and
// clearing and deleting with their confirmations, on the real chat store.

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/FullChatManager.h"
#include "chat/store/HistoryFilters.h"
#include "conference/compose/ComposeAction.h"
#include "conference/compose/ComposeActionAddConferenceMembersBehavior.h"
#include "conference/links/ConferenceShell.h"
#include "conference/lumConference.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "service/lumRestfulAPI.h"
#include "testsupport/TestService.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/screens/OVProgressModalView.h"

namespace chatuitest {
namespace {

// Runs a real conversation controller against a local test service and a store filled by the base
// fixture, and checks what its menu offers and what each operation does. A test shows a
// conversation, picks an item by its title key or calls the controller directly, answers the
// confirmation if one appears, and then looks at the service's requests, the recorded pickers, the
// store's rows or the screen. Work finishes asynchronously, so most checks follow settle() or a
// bounded wait. Conversations with a service group or conference enter through
// setCurrentConversation1, the schema ones through setCurrentConversation.
constexpr int32_t kGroupChat = 31, kClosedChat = 32, kEmptyChat = 33, kBareChat = 34, kSecret = 71;
constexpr const char* kGroup = "0123456789abcdef0123456789abcdef";

// Stands in for the application's shell. It keeps the compose actions it is asked to show, so a
// test can count the pickers opened and inspect the newest one's behaviour; the other requests are
// ignored.
class PickerShell : public ConferenceShell {
public:
    void showComposeCreateConference(const std::shared_ptr<ComposeAction>&) override {}
    void showComposeWithAction(const std::shared_ptr<ComposeAction>& action) override { pickers.push_back(action); }
    void showMessagesFromDialog(const std::shared_ptr<TL_conversation>&, const void*) override {}
    plat::View* rightPaneView() override { return nullptr; }
    void alert(const std::string&, const std::string&) override {}
    std::vector<std::shared_ptr<ComposeAction>> pickers;
};

class ConversationActionsTest : public ConversationTest {
protected:
    // The base fixture must go first, since its local and store objects are linked into the
    // controller below.
    void SetUp() override {
        ConversationTest::SetUp();
        // The two roots get different prefixes on one service, so a request's path tells which
        // root it was built from.
        api.setMUrlRoot(service.url("/restapi/"));
        api.setMWebRoot(service.url("/web/"));
        api.setMToken("token-1");
        // Starts from links that lead nowhere and fills in what these tests use. The store, chat
        // storage and api are passed as raw pointers, so the controller has to be gone before they
        // are.
        ConversationLinks links = ConversationLinks::unlinked();
        links.store = local.get();
        links.chatStorage = store.get();
        links.directory = std::make_shared<chatstoretest::TestDirectory>();
        links.ownId = [] { return std::optional<std::string>("alice"); };
        // This is the id a leaving member is expected to send; the group's owner has another,
        // 7880009, so the tests can tell which of the two a request carried.
        links.ownDirectoryId = [] { return std::string("7880001"); };
        links.api = &api;
        links.conference.shell = shell;
        links.showNotSelected = [this] { ++emptyScreens; };
        acting = OVViewController::make<MessagesViewController>(plat::Rect{{0, 0}, {700, 600}}, links);
        window = std::make_unique<plat::Window>(plat::Rect{0, 0, 700, 600});
        window->contentView()->addSubview(acting->view());
        window->makeKeyAndOrderFront();
        plat::setMainWindow(window.get());

        ChatsManager::sharedManager().add({TL_chat::create(kGroupChat, "Team", nullptr, 3, 0, false, 1),
                                           TL_chatForbidden::create(kClosedChat, "Closed", 0),
                                           TL_chatEmpty::create(kEmptyChat),
                                           TL_chat::create(kBareChat, "Bare", nullptr, 3, 0, false, 1)});
        // The bare chat is left out on purpose: it exists without full information, which the menu
        // test expects to give no items.
        for (int32_t id : {kGroupChat, kClosedChat, kEmptyChat})
            FullChatManager::sharedManager().add(
                {TL_chatFull::create(id, TL_chatParticipants::create(id, 1, {}, 1), nullptr, nullptr)});
        settle();
    }
    void TearDown() override {
        // A confirmation left open by a test that stopped early is dismissed with its second
        // button, which is Cancel in these alerts, so that nothing is deleted during the teardown.
        if (acting->lastAlert() && acting->lastAlert()->isShowing()) acting->lastAlert()->pressButton(1);
        // The main window pointer is cleared while the window still exists; window.reset() below
        // would otherwise leave it dangling.
        plat::setMainWindow(nullptr);
        acting->view()->removeFromSuperview();
        acting->drop();
        acting.reset();
        window.reset();
        settle();
        shell->pickers.clear();  // their behaviours hold the shell
        ConversationTest::TearDown();
    }

    std::vector<std::string> titles() {
        std::vector<std::string> keys;
        for (const auto& item : acting->actionMenuItems()) keys.push_back(item.titleKey);
        return keys;
    }
    // Runs the first item that has the key and an action. A missing item is recorded as a failure
    // but does not stop the test, so the wait that follows may fail as well.
    void choose(const std::string& key) {
        for (const auto& item : acting->actionMenuItems())
            if (item.titleKey == key && item.action) return item.action();
        ADD_FAILURE() << "no item " << key;
    }
    static std::shared_ptr<TL_conversation> schemaDialog(std::shared_ptr<SVPeer> peer) {
        return TL_conversation::create(std::move(peer), 0, 0, chatstoretest::kNow, nullptr, 0, 0, chatstoretest::kNow);
    }
    // Builds a new dialog and conference on each call, so a test may change one, as those for
    // conferences do by setting wType to 2, without touching another's. Own id, owner id, password
    // and host code all differ, which lets a request's fields be traced to their source.
    std::shared_ptr<TL_conversation> serviceGroup() {
        auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
        dialog->wType = 3;
        dialog->conference = lumConference::initWithNewUUID(kGroup);
        dialog->conference->password = "Gr0up+Pass";
        dialog->conference->lumUserID = "7880009";
        dialog->conference->hostAccess = "4321";
        dialog->conference->serverConfName = "room-12";
        dialog->mRemoteUUID = kGroup;
        return dialog;
    }
    // The answer of the last confirmation: 0 the first button, 1 the second.
    void answer(size_t button) {
        // A fatal assertion in a helper leaves only the helper. Callers therefore wrap the call in
        // ASSERT_NO_FATAL_FAILURE, which stops the test when no alert came up.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return acting->lastAlert() && acting->lastAlert()->isShowing(); }, 15));
        acting->lastAlert()->pressButton(button);
        settle();
    }
    // Either no progress view or a fully transparent one counts as ended, as a view that has faded
    // out may still be held by the controller.
    bool progressEnded() {
        return testsupport::pumpUntil([&] {
            return !acting->progressView() || acting->progressView()->layer()->opacity() == 0;
        }, 15);
    }
    // Ids have a fixed length: member 0 is 7880010000 and member 9999 is 7880019999. The conf_id
    // is taken as a Value so that a case can send it as a number or as text.
    plat::Value groupReply(size_t members, plat::Value confId) {
        plat::Value list = plat::Value::array();
        for (size_t i = 0; i < members; ++i) list.push_back({{"lumoro_id", "78800" + std::to_string(10000 + i)}});
        return {{"status", "ok"},
                {"conference", {{"conf_id", confId}, {"group_uuid", kGroup}, {"conf_name", "Fetched"}, {"members", list}}}};
    }

    testsupport::TestService service;
    lumRestfulAPI api;
    std::shared_ptr<PickerShell> shell = std::make_shared<PickerShell>();
    std::shared_ptr<MessagesViewController> acting;
    std::unique_ptr<plat::Window> window;
    int emptyScreens = 0;
};

TEST_F(ConversationActionsTest, EachKindOfConversationOffersItsItems) {
    // The same kind of chat as the normal one but with the left flag set; full information is
    // added too, since a chat without it has an empty menu and the return item could not be seen.
    auto left = TL_chat::create(kGroupChat + 100, "Left", nullptr, 3, 0, true, 1);
    ChatsManager::sharedManager().add({left});
    FullChatManager::sharedManager().add(
        {TL_chatFull::create(kGroupChat + 100, TL_chatParticipants::create(kGroupChat + 100, 1, {}, 1), nullptr, nullptr)});
    settle();
    auto oneToOne = bobsConversation();
    auto conference = serviceGroup();
    conference->wType = 2;
    struct Case {
        const char* what;
        std::shared_ptr<TL_conversation> dialog;
        std::vector<std::string> items;
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        {"a group chat", schemaDialog(TL_peerChat::create(kGroupChat)),
         {"Conversation.Actions.LeaveGroup", "Conversation.ShowMedia", "Conversation.DeleteAndExit"}},
        {"a left group chat", schemaDialog(TL_peerChat::create(kGroupChat + 100)),
         {"Conversation.Actions.ReturnToGroup", "Conversation.ShowMedia", "Conversation.DeleteAndExit"}},
        {"a closed group chat", schemaDialog(TL_peerChat::create(kClosedChat)),
         {"Conversation.ShowMedia", "Conversation.DeleteAndExit"}},
        {"an empty group chat", schemaDialog(TL_peerChat::create(kEmptyChat)),
         {"Conversation.ShowMedia", "Conversation.DeleteAndExit"}},
        {"a one-to-one service conversation", oneToOne, {"Voice Call", "Video Call", "Monitor Call", "Desktop Share"}},
        {"a service group", serviceGroup(), {"Group.LeaveGroup", "Group.EditGroup"}},
        {"a conference", conference, {"Conference.LeaveConference"}},
        {"a group chat without full information", schemaDialog(TL_peerChat::create(kBareChat)), none},
        {"a schema one-to-one chat", schemaDialog(TL_peerUser::create(42)), none},
        {"a secret chat", schemaDialog(TL_peerSecret::create(kSecret)), none},
        {"a broadcast list", schemaDialog(TL_peerBroadcast::create(9)), none},
    };
    for (const auto& c : cases) {
        // A nonzero wType marks the service conversations, which need the other entry point; the
        // schema dialogs keep it at 0.
        if (c.dialog->wType != 0) acting->setCurrentConversation1(c.dialog);
        else acting->setCurrentConversation(c.dialog);
        settle();
        EXPECT_EQ(titles(), c.items) << c.what;
    }
    // The media item carries the four filters, and a menu is popped up even when empty.
    acting->setCurrentConversation(cases[0].dialog);
    settle();
    auto filters = acting->filterMenu();
    ASSERT_EQ(filters->items().size(), 4u);
    EXPECT_EQ(filters->items()[0]->title(), LocalizedStringTable::lookup("Conversation.Filter.Photos"));
    EXPECT_EQ(filters->items()[3]->title(), LocalizedStringTable::lookup("Conversation.Filter.Audio"));
    // Nothing is asserted about the two pop-ups: the test only needs both calls to return, the
    // second with a broadcast list, which has no items.
    acting->showActionMenu();
    acting->setCurrentConversation(schemaDialog(TL_peerBroadcast::create(9)));
    settle();
    acting->showActionMenu();
}

TEST_F(ConversationActionsTest, LeavingAServiceGroupAsksTheServiceAndThePbxToDropTheOwnId) {
    // Both answers are set before the item is chosen, as leaving sends two requests: a POST under
    // the web root and a DELETE under the other one, whose path joins the serverConfName room-12
    // and the own id.
    service.reply("POST", "/web/DeleteConferenceMember/", testsupport::Reply::json({{"status", "ok"}}));
    service.reply("DELETE", "/restapi/conference/room-12/member/7880001/", testsupport::Reply::json({{"status", "ok"}}));
    acting->setCurrentConversation1(serviceGroup());
    settle();
    choose("Group.LeaveGroup");
    auto leave = service.waitForRequest("POST", "/web/DeleteConferenceMember/", 15);
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->field("lumoro_id"), "7880001");
    EXPECT_EQ(leave->field("group_uuid"), kGroup);
    // The fixture gives the conference a separate password, so this equality shows that hostAccess
    // was sent and not that one.
    EXPECT_EQ(leave->field("password"), "4321") << "the host code is the password";
    EXPECT_TRUE(service.waitForRequest("DELETE", "/restapi/conference/room-12/member/7880001/", 15));
    EXPECT_EQ(acting->dialog()->wType, 3) << "the conversation stays";
}

TEST_F(ConversationActionsTest, EditingOpensThePickerBelowTheLimitAndEndsTheProgressOnEveryAnswer) {
    struct Case {
        const char* what;
        testsupport::Reply reply;
        size_t pickers;  // pickers opened so far
        size_t filtered;  // ids the newest picker leaves out
    };
    const std::string bigName(10000, 'x');
    // The cases share one conversation and run in order, so pickers is a running total. 198
    // members open the first picker and 199 open none, which places the limit between them. With
    // conf_id 0 a picker still opens, but it leaves out 5 ids and not 7: the record held from the
    // case before stays in use. A filtered value of 0 stands for no new picker.
    const Case cases[] = {
        {"198 members", testsupport::Reply::json(groupReply(198, 12)), 1, 198},
        {"199 members", testsupport::Reply::json(groupReply(199, 12)), 1, 0},
        {"conf_id as text", testsupport::Reply::json(groupReply(5, "17")), 2, 5},
        {"conf_id 0 keeps the record held", testsupport::Reply::json(groupReply(7, 0)), 3, 5},
        {"10,000 members", testsupport::Reply::json(groupReply(10000, 12)), 3, 0},
        {"not JSON", testsupport::Reply::text("<html>busy</html>", "text/html"), 3, 0},
        {"no conference", testsupport::Reply::json({{"status", "ok"}}), 3, 0},
        {"a refusal", testsupport::Reply::json({{"status", "error"}, {"message", bigName}}), 3, 0},
        {"a server error", testsupport::Reply::json({{"status", "error"}}, 500), 3, 0},
    };
    acting->setCurrentConversation1(serviceGroup());
    settle();
    // Requests to this path add up over the cases, so each wait asks for the next count; otherwise
    // an earlier case's request would satisfy it.
    size_t asked = 0;
    for (const auto& c : cases) {
        service.reply("GET", std::string("/web/Conference/") + kGroup + "/0", c.reply);
        const size_t opened = shell->pickers.size();
        choose("Group.EditGroup");
        ++asked;
        ASSERT_TRUE(service.waitForRequest("GET", std::string("/web/Conference/") + kGroup + "/0", 15, asked)) << c.what;
        // The request's arrival says nothing of its answer's handling: an
        // answer that opens a picker is waited for by the picker itself.
        if (c.pickers > opened)
            ASSERT_TRUE(testsupport::pumpUntil([&] { return shell->pickers.size() >= c.pickers; }, 15)) << c.what;
        // Checked for failures as well as successes: the HTML page, the refusal and the 500 answer
        // must each end the progress too.
        EXPECT_TRUE(progressEnded()) << c.what;
        settle();
        // After settling, the exact total also catches a picker opened by an answer that should
        // open none, which the wait above does not cover.
        ASSERT_EQ(shell->pickers.size(), c.pickers) << c.what;
        if (c.filtered) {
            auto* behavior =
                dynamic_cast<ComposeActionAddConferenceMembersBehavior*>(&shell->pickers.back()->behavior());
            ASSERT_TRUE(behavior);
            EXPECT_EQ(behavior->filter().size(), c.filtered) << c.what;
        }
    }
    // The first request is enough, for it was made with the fixture's own conference, before any
    // fetched record could take its place.
    const auto request = service.requestsTo("GET", std::string("/web/Conference/") + kGroup + "/0").at(0);
    const auto query = request.queryPairs();
    EXPECT_NE(std::find(query.begin(), query.end(), std::pair<std::string, std::string>("lumoro_id", "7880009")),
              query.end()) << "the owner asks";
}

TEST_F(ConversationActionsTest, LeavingAConferenceAsksItsDetailScreen) {
    auto conference = serviceGroup();
    conference->wType = 2;
    acting->setCurrentConversation1(conference);
    settle();
    std::shared_ptr<lumConference> asked;
    // The token serves as the observer's identity: it is registered with the shared pointer and
    // removed by its address.
    auto token = std::make_shared<int>(0);
    Notification::addObserver(token, CONFERENCE_DELETE, [&](const NotificationEvent& event) {
        if (auto* held = event.userInfo ? event.userInfo->get<std::shared_ptr<lumConference>>("conference") : nullptr)
            asked = *held;
    });
    choose("Conference.LeaveConference");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return asked != nullptr; }, 15));
    // Compares pointers, so the notification must carry the very conference the controller holds
    // and not an equal copy.
    EXPECT_EQ(asked, acting->mConference());
    Notification::removeObserver(token.get());
}

TEST_F(ConversationActionsTest, ConfirmationsFollowTheKindOfConversation) {
    struct Case {
        const char* what;
        std::shared_ptr<TL_conversation> dialog;
        const char* message;
        const char* button;
    };
    // Only the chat the user is still a member of speaks of leaving; the closed and empty ones,
    // the other kinds and even a null dialog get the plain delete wording.
    const Case cases[] = {
        {"a normal group chat", schemaDialog(TL_peerChat::create(kGroupChat)), "Conversation.Confirm.LeaveAndClear",
         "Conversation.DeleteAndExit"},
        {"a closed group chat", schemaDialog(TL_peerChat::create(kClosedChat)), "Conversation.Confirm.DeleteAndClear",
         "Conversation.Delete"},
        {"an empty group chat", schemaDialog(TL_peerChat::create(kEmptyChat)), "Conversation.Confirm.DeleteAndClear",
         "Conversation.Delete"},
        {"a one-to-one chat", schemaDialog(TL_peerUser::create(42)), "Conversation.Confirm.DeleteAndClear",
         "Conversation.Delete"},
        {"a broadcast list", schemaDialog(TL_peerBroadcast::create(9)), "Conversation.Confirm.DeleteAndClear",
         "Conversation.Delete"},
        {"no conversation", nullptr, "Conversation.Confirm.DeleteAndClear", "Conversation.Delete"},
    };
    for (const auto& c : cases) {
        bool called = false;
        acting->deleteDialog(c.dialog, [&] { called = true; });
        ASSERT_TRUE(acting->lastAlert()) << c.what;
        EXPECT_EQ(acting->lastAlert()->messageText(), LocalizedStringTable::lookup(c.message)) << c.what;
        EXPECT_EQ(acting->lastAlert()->informativeText(), LocalizedStringTable::lookup("Conversation.Confirm.UndoneAction"));
        EXPECT_EQ(acting->lastAlert()->buttonTitles(),
                  (std::vector<std::string>{LocalizedStringTable::lookup(c.button), LocalizedStringTable::lookup("Profile.Cancel")}))
            << c.what;
        // Cancelling each time leaves the data as it was and closes the alert before the next case
        // opens its own.
        ASSERT_NO_FATAL_FAILURE(answer(1));
        EXPECT_FALSE(called) << "Cancel runs nothing: " << c.what;
    }
    acting->clearHistory(schemaDialog(TL_peerUser::create(42)));
    EXPECT_EQ(acting->lastAlert()->messageText(), LocalizedStringTable::lookup("Conversation.Confirm.ClearHistory"));
    EXPECT_EQ(acting->lastAlert()->buttonTitles().at(0), LocalizedStringTable::lookup("Confirm.ClearHistory"));
    ASSERT_NO_FATAL_FAILURE(answer(1));
}

// Adds stored secret chats to the fixture, so that clearing can be judged by the rows left in the
// database as well as by the screen.
class SecretClearing : public ConversationActionsTest {
protected:
    // Stores three messages and returns a dialog whose top message is the last of them: firstId 11
    // gives ids 11, 12 and 13, with 13 on top. Two chats in one test need ranges that do not
    // overlap. The insertion is queued, so the queue is waited for before anything counts the
    // rows.
    std::shared_ptr<TL_conversation> storeSecret(int32_t chatId, int32_t firstId) {
        MessageList stored;
        for (int32_t id = firstId; id < firstId + 3; ++id)
            stored.push_back(chatstoretest::textMessage(id, chatstoretest::kNow - 100 + id, TL_peerSecret::create(chatId),
                                                        "secret " + std::to_string(id)));
        store->insertMessages(stored, nullptr);
        waitForQueue();
        return TL_conversation::create(TL_peerSecret::create(chatId), firstId + 2, 0, chatstoretest::kNow, nullptr,
                                       firstId + 2, 0, chatstoretest::kNow);
    }
    // Rows are keyed by the number peer_id() derives from the peer, not by the bare chat id, so
    // the query has to go through it.
    int64_t countOf(int32_t chatId) {
        const auto peer = TL_peerSecret::create(chatId);
        return count("select count(*) from messages where peer_id = " + std::to_string(peer_id(*peer)));
    }
};

TEST_F(SecretClearing, ClearingTheShownSecretChatReopensItEmptyUnderThePlainFilter) {
    auto shown = storeSecret(kSecret, 1);
    // Opened under the photo filter so that the reset can be seen: had it started under the plain
    // one, the filter check below would prove nothing.
    acting->setCurrentConversation(shown, 0, &PhotoHistoryFilter::filterClass());
    settle();
    ASSERT_EQ(countOf(kSecret), 3);
    acting->clearHistory(shown);
    ASSERT_NO_FATAL_FAILURE(answer(0));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return countOf(kSecret) == 0; }, 15));
    settle();
    EXPECT_EQ(acting->dialog(), shown);
    // Filter kinds are compared by address, as filterClass() returns a reference to the object
    // that stands for the kind.
    EXPECT_EQ(&acting->historyController()->filter()->kind(), &HistoryFilter::filterClass());
    EXPECT_EQ(acting->messagesCount(), 1u) << "only the typing row";
}

TEST_F(SecretClearing, ASecretChatIsDeletedUnaskedAndOneNotOnScreenLeavesTheScreenAlone) {
    // Two chats with separate ids, 11 to 13 and 1 to 3, so that clearing one can be told from
    // clearing the other.
    auto other = storeSecret(kSecret + 1, 11);
    auto shown = storeSecret(kSecret, 1);
    acting->setCurrentConversation(shown);
    settle();
    // Clearing one not on screen: its rows go, the screen keeps its conversation.
    acting->clearHistory(other);
    ASSERT_NO_FATAL_FAILURE(answer(0));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return countOf(kSecret + 1) == 0; }, 15));
    settle();
    EXPECT_EQ(acting->dialog(), shown);
    EXPECT_EQ(countOf(kSecret), 3);
    // Cancel: nothing.
    acting->clearHistory(shown);
    ASSERT_NO_FATAL_FAILURE(answer(1));
    EXPECT_EQ(countOf(kSecret), 3);
    // Deleting the secret chat asks nothing; the engine keeps a secret chat
    // (it is closed elsewhere), so the screen stays and the completion waits.
    const auto asked = acting->lastAlert();
    bool called = false;
    acting->deleteDialog(shown, [&] { called = true; });
    settle();
    EXPECT_EQ(acting->lastAlert(), asked) << "no new confirmation";
    EXPECT_FALSE(called);
    EXPECT_EQ(emptyScreens, 0);
}

TEST_F(ConversationActionsTest, DeletingTheShownBroadcastListEmptiesTheScreenAndRunsTheCompletion) {
    // Two lists, of which only the first is shown, since the completion depends on whether the
    // deleted conversation is on screen.
    auto list = schemaDialog(TL_peerBroadcast::create(9));
    auto other = schemaDialog(TL_peerBroadcast::create(10));
    acting->setCurrentConversation(list);
    settle();
    bool otherCalled = false;
    acting->deleteDialog(other, [&] { otherCalled = true; });
    ASSERT_NO_FATAL_FAILURE(answer(0));
    settle();
    EXPECT_FALSE(otherCalled) << "not on screen: the caller's completion is skipped";
    EXPECT_EQ(acting->dialog(), list);
    bool called = false;
    acting->deleteDialog(list, [&] { called = true; });
    ASSERT_NO_FATAL_FAILURE(answer(0));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return called; }, 15));
    EXPECT_EQ(acting->dialog(), nullptr);
    // The count of 1 covers both deletions: the unshown list must not have emptied the screen, and
    // the shown one must have done so once.
    EXPECT_EQ(emptyScreens, 1);
}

TEST_F(ConversationActionsTest, LeavingOrReturningToASchemaGroupChangesNothing) {
    auto dialog = schemaDialog(TL_peerChat::create(kGroupChat));
    acting->setCurrentConversation(dialog);
    settle();
    choose("Conversation.Actions.LeaveGroup");
    settle();
    EXPECT_FALSE(ChatsManager::sharedManager().find(kGroupChat) == nullptr);
    // A group marked as left would offer Conversation.Actions.ReturnToGroup first, so the
    // unchanged title shows that its state did not move.
    EXPECT_EQ(titles().at(0), "Conversation.Actions.LeaveGroup");
    // No request of any kind reached the service, unlike leaving a service group, which sends two.
    EXPECT_EQ(service.requestCount(), 0u);
}

}  // namespace
}  // namespace chatuitest
