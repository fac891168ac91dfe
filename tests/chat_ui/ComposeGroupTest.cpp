// The compose flows' member picker and the group chat flow: what a new or
// the same action does to the picker, Done and the working state; the
// group made at the test service by the telephony service registered on
// kamailio, its "hello" row in the local store file and the conversation
// opened; and every failed reply ending in one alert with nothing opened,
// stored or posted.

#include <gtest/gtest.h>

#include "TelephonyFixture.h"
#include "chat/ui/compose/ComposeActionAddGroupMembersBehavior.h"
#include "chat/ui/compose/ComposeActionGroupBehavior.h"
#include "chat/ui/compose/ComposeActionSecretChatBehavior.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/UsersManager.h"
#include "platform/core/Log.h"
#include "chat/ui/compose/ComposeChatCreateViewController.h"
#include "chat/ui/compose/ComposePickerViewController.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"
#include "directory/picker/SelectUserRowView.h"
#include "foundation/BundleStringTable.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "schema/local/TL_conversation.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace lumoro;
using plat::Value;

constexpr const char* kGroupAddPath = "/v1.4/instant/messaging/group/add";
constexpr const char* kMessagingPost = "/v1.4/instant/messaging";
constexpr const char* kNewGroupId = "0123456789abcdef0123456789abcdef";

std::shared_ptr<lumCompanyDirectory> composeDirectoryOf(const std::vector<std::pair<std::string, std::string>>& people) {
    Value list = Value::array();
    int id = 1;
    for (const auto& [userId, first] : people)
        list.push_back({{"id", id++}, {"userid", userId}, {"firstname", first}, {"lastname", "Lee"}});
    return lumCompanyDirectory::decodeCompanyDirectoryFromDictionary({{"response", {{"users", list}}}});
}

std::shared_ptr<lumDirectoryUser> composePerson(const std::string& userId) {
    auto user = std::make_shared<lumDirectoryUser>();
    user->lumUserId_ = userId;
    user->firstname = "P" + userId;
    return user;
}

// A behaviour with the base's answers but a chosen limit, Done title and a count of cancels.
class FixedBehavior : public ComposeActionBehavior {
public:
    FixedBehavior(ComposeAction& action, size_t limit, std::string done)
        : ComposeActionBehavior(action), limit_(limit), done_(std::move(done)) {}
    size_t limit() const override { return limit_; }
    std::string doneTitle() const override { return done_; }
    void composeDidDone() override { ++dones; }
    int dones = 0;

private:
    size_t limit_;
    std::string done_;
};

class ComposePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        BundleStringTable::installFromBundle();
        ComposeLinks links;
        links.directory = [this] { return directory; };
        links.ownId = [] { return std::string("8000"); };
        picker = OVViewController::make<ComposePickerViewController>(plat::Rect{0, 0, 400, 500}, links);
        picker->view();
    }
    std::shared_ptr<ComposeAction> actionWith(size_t limit, std::string done = "Next",
                                              std::vector<std::string> filter = {}) {
        return ComposeAction::initWithBehaviorClass(
            [limit, done](ComposeAction& action) { return std::make_unique<FixedBehavior>(action, limit, done); },
            std::move(filter), {});
    }
    FixedBehavior& behaviorOf(const std::shared_ptr<ComposeAction>& action) {
        return static_cast<FixedBehavior&>(action->behavior());
    }
    void click(size_t row) {
        auto view = OVView::make<SelectUserRowView>(plat::Rect{0, 0, 400, 50});
        view->setItem(picker->tableView()->itemAtPosition(row), false);
        picker->tableView()->addSubview(view);
        view->toggleByClick();
        view->removeFromSuperview();
    }
    std::vector<std::string> listedIds() const {
        std::vector<std::string> ids;
        for (const auto& item : picker->tableView()->items()) ids.push_back(item->lumUser->lumUserId());
        return ids;
    }
    bool doneOn() const { return !picker->doneButton()->disable(); }

    std::shared_ptr<lumCompanyDirectory> directory =
        composeDirectoryOf({{"8000", "Own"}, {"8001", "Bob"}, {"8002", "Carol"}, {"8003", "Dan"}});
    std::shared_ptr<ComposePickerViewController> picker;
};

TEST_F(ComposePickerTest, ANewActionClearsTheMarksAndSetsFilterAndLimitTheSameOneChangesNothing) {
    auto first = actionWith(199);
    picker->setAction(first);
    picker->viewWillAppear(false);
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"8001", "8002", "8003"}));
    EXPECT_EQ(picker->tableView()->selectLimit(), 199u);
    click(1);
    ASSERT_EQ(first->result().multiObjects.size(), 1u);
    EXPECT_EQ(first->result().multiObjects[0]->lumUser()->lumUserId(), "8001");

    // The same action again: the mark and the result stay.
    picker->setAction(first);
    EXPECT_EQ(picker->tableView()->selectedItems().size(), 1u);
    EXPECT_EQ(first->result().multiObjects.size(), 1u);

    // A new one: no marks, its filter left out, its limit.
    auto second = actionWith(5, "Add", {"8002"});
    picker->setAction(second);
    picker->viewWillAppear(false);
    EXPECT_TRUE(picker->tableView()->selectedItems().empty());
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"8001", "8003"}));
    EXPECT_EQ(picker->tableView()->selectLimit(), 5u);
    EXPECT_FALSE(doneOn());
}

TEST_F(ComposePickerTest, DoneFollowsTheChosenAndTheTitleAndIsOffWhileTheBehaviourWorks) {
    struct Case {
        const char* name;
        std::string doneTitle;
        bool onWithOne;
    };
    const Case cases[] = {{"a named Done", "Next", true}, {"no Done title (the secret chat's)", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto action = actionWith(199, c.doneTitle);
        picker->setAction(action);
        picker->viewWillAppear(false);
        EXPECT_FALSE(doneOn()) << "no one chosen";
        click(1);
        EXPECT_EQ(doneOn(), c.onWithOne);
        click(1);
        EXPECT_FALSE(doneOn()) << "the one unchecked again";
    }

    auto action = actionWith(199);
    picker->setAction(action);
    picker->viewWillAppear(false);
    click(2);
    ASSERT_TRUE(doneOn());
    picker->behaviorDidStartRequest();
    EXPECT_TRUE(picker->isWorking());
    EXPECT_FALSE(doneOn());
    EXPECT_TRUE(picker->backButton()->disabled());
    picker->done();
    EXPECT_EQ(behaviorOf(action).dones, 0) << "Done does nothing while the request runs";
    picker->behaviorDidEndRequest();
    EXPECT_TRUE(doneOn());
    EXPECT_FALSE(picker->backButton()->disabled());
    picker->done();
    EXPECT_EQ(behaviorOf(action).dones, 1);
}

// The secret-chat flow: a plain list, never a Done; one chosen person
// starts the chat, and the engine's one answer ends the picker's work.
TEST_F(ComposePickerTest, TheSecretChatFlowNeverHasADoneAndTheEnginesAnswerEndsItsWork) {
    ChatEngine::install(nullptr, std::make_shared<ChatManagersLink>());
    UsersManager::sharedManager().add({TL_userContact::create(20, "Bob", "Lee", 0, "8001", nullptr, nullptr)});
    auto action = ComposeAction::make<ComposeActionSecretChatBehavior>();
    picker->setAction(action);
    picker->viewWillAppear(false);
    EXPECT_EQ(picker->tableView()->selectLimit(), 0u) << "no check marks";
    EXPECT_EQ(picker->centerTextField()->stringValue(), LocalizedStringTable::lookup("Compose.SecretChat"));
    EXPECT_FALSE(doneOn());

    action->result().multiObjects = {std::make_shared<SelectUserItem>(directory->users->at(1))};
    plat::log::Capture capture;
    action->behavior().composeDidChangeSelected();
    EXPECT_TRUE(capture.contains("secret chats cannot be started"));
    EXPECT_FALSE(picker->isWorking()) << "the engine answered";
    EXPECT_FALSE(picker->backButton()->disabled());
    EXPECT_FALSE(doneOn()) << "never a Done for a secret chat";
    UsersManager::sharedManager().drop();
    ChatEngine::install(nullptr, nullptr);
}

TEST(ComposeGroupRules, MembersAreOneIdPerRowAndRowsWithoutAnIdAreLeftOut) {
    ComposeResult result;
    result.multiObjects = {std::make_shared<SelectUserItem>(composePerson("8002")),
                           std::make_shared<SelectUserItem>(composePerson("")),
                           std::make_shared<SelectUserItem>(composePerson("8001")),
                           std::make_shared<SelectUserItem>(nullptr)};
    EXPECT_EQ(ComposeActionGroupBehavior::membersOf(result), (std::vector<std::string>{"+8002", "+8001"}));
}

TEST(ComposeGroupRules, NamesLoseControlCharactersAndAreCutAtSixtyFourCharacters) {
    EXPECT_EQ(CreateChatHeaderView::cleanName("Team"), "Team");
    EXPECT_EQ(CreateChatHeaderView::cleanName("<b>Team</b>"), "<b>Team</b>") << "markup is kept as plain text";
    EXPECT_EQ(CreateChatHeaderView::cleanName("Te\nam\t\x7f"), "Team");
    EXPECT_EQ(CreateChatHeaderView::cleanName(" "), " ");
    EXPECT_EQ(CreateChatHeaderView::cleanName(std::string(1000, 'x')), std::string(64, 'x'));
    std::string faces;
    for (int i = 0; i < 70; ++i) faces += "\xC3\xA9";  // é, two bytes each
    EXPECT_EQ(CreateChatHeaderView::cleanName(faces), faces.substr(0, 128));
}

TEST(ComposeGroupRules, AddingGroupMembersAllowsTheRestOf199AndSaysItIsUnavailable) {
    std::vector<std::string> alerts;
    int backs = 0;
    ComposeLinks links;
    links.alert = [&](const std::string& title, const std::string&) { alerts.push_back(title); };
    links.goBack = [&] { ++backs; };
    struct Case {
        size_t members, limit;
    };
    for (const Case& c : {Case{0, 199}, Case{198, 1}, Case{199, 0}, Case{250, 0}}) {
        auto action = ComposeAction::initWithBehaviorClass(
            [&](ComposeAction& a) { return std::make_unique<ComposeActionAddGroupMembersBehavior>(a, links, c.members); },
            {"1", "2"}, {});
        EXPECT_EQ(action->behavior().limit(), c.limit) << c.members;
        EXPECT_EQ(action->filter(), (std::vector<std::string>{"1", "2"}));
    }
    auto action = ComposeAction::initWithBehaviorClass(
        [&](ComposeAction& a) { return std::make_unique<ComposeActionAddGroupMembersBehavior>(a, links, 3); });
    action->result().multiObjects = {std::make_shared<SelectUserItem>(composePerson("8001"))};
    EXPECT_EQ(action->behavior().centerTitle().utf8(), LocalizedStringTable::lookup("Compose.Contacts") + " - 1/196");
    action->behavior().composeDidDone();
    EXPECT_EQ(alerts, (std::vector<std::string>{LocalizedStringTable::lookup("Compose.AddMembersUnavailable")}));
    EXPECT_EQ(backs, 1);
}

// ---- The group made at the service ----

class GroupCreationTest : public teltest::TelephonySipTest {
protected:
    void SetUp() override {
        TelephonySipTest::SetUp();
        if (HasFatalFailure()) return;
        BundleStringTable::installFromBundle();
        ComposeLinks links;
        links.api = &api;
        links.telephony = center.get();
        links.ownNumber = [this] { return defaults->string("myPhone"); };
        links.openConversation = [this](const std::shared_ptr<TL_conversation>& conversation) {
            opened.push_back(conversation);
        };
        links.alert = [this](const std::string& title, const std::string&) { alerts.push_back(title); };
        action = ComposeAction::make<ComposeActionGroupBehavior>(links);
        screen = OVViewController::make<ComposeChatCreateViewController>(plat::Rect{0, 0, 400, 500}, links);
        screen->view();
        screen->setAction(action);
        Notification::addObserver(std::static_pointer_cast<const void>(token), WHATSUP_UPDATE,
                                  [this](const NotificationEvent&) { ++whatsUp; });
        service.reply("POST", kMessagingPost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    }
    void TearDown() override {
        Notification::removeObserver(token.get());
        TelephonySipTest::TearDown();
    }
    // Bob and Carol chosen on the picker, the name typed, Done.
    void createTeam() {
        action->result().multiObjects = {std::make_shared<SelectUserItem>(composePerson("8001")),
                                         std::make_shared<SelectUserItem>(composePerson("8002"))};
        screen->viewWillAppear(false);
        ASSERT_TRUE(screen->doneButton()->disable()) << "no name yet";
        screen->headerView()->textView()->setStringValue(std::string("Team"));
        screen->headerView()->setName();
        ASSERT_FALSE(screen->doneButton()->disable());
        screen->done();
    }
    std::string sqlite(const std::string& statement) const {
        const auto run = testsupport::runCommand("sqlite3 '" + store->databasePath().string() + "' \"" + statement + "\"");
        std::string out = run.output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }

    std::shared_ptr<ComposeAction> action;
    std::shared_ptr<ComposeChatCreateViewController> screen;
    std::vector<std::shared_ptr<TL_conversation>> opened;
    std::vector<std::string> alerts;
    int whatsUp = 0;
    std::shared_ptr<int> token = std::make_shared<int>(0);
};

TEST_F(GroupCreationTest, TheServiceMakesTheGroupItsHelloIsStoredAndPostedAndItsConversationOpens) {
    ASSERT_TRUE(setUpOnUdp());
    service.reply("POST", kGroupAddPath, testsupport::Reply::json({{"group_id", kNewGroupId}}));
    ASSERT_NO_FATAL_FAILURE(createTeam());

    const auto asked = service.waitForRequest("POST", kGroupAddPath, 15);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->json(), Value({{"name", "Team"}, {"todo", {"+8001", "+8002"}}}));
    EXPECT_EQ(asked->header("Content-Type"), std::optional<std::string>("application/json; charset=utf-8"));
    EXPECT_NE(asked->header("Authorization").value_or("").find("token-1"), std::string::npos);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !opened.empty(); }, 15));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->mLocalUUID, kNewGroupId);
    EXPECT_EQ(opened[0]->mRemoteUUID, kNewGroupId);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(whatsUp, 1);

    // One row, sent to the group; its post reaches the service addressed to the group.
    const auto post = service.waitForRequest("POST", kMessagingPost, 15);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->json().value("group_uuid", Value("")), Value(kNewGroupId)) << post->body;
    if (testsupport::runCommand("command -v sqlite3").status == 0) {
        EXPECT_TRUE(testsupport::pumpUntil([&] { return sqlite("select count(*) from MessagesTab") == "1"; }, 15));
        EXPECT_EQ(sqlite("select Local_UUID, Partner_Contact from MessagesTab"), std::string(kNewGroupId) + "|" + kNewGroupId);
    }
    const auto rows = store->getMessageGroup(kNewGroupId, kNewGroupId, 0, 10);
    ASSERT_EQ(rows.size(), 1u);
    const auto hello = lumMessage::parseMessage(rows[0].content);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->mContent.value_or(""), "hello");
    EXPECT_EQ(hello->mFromUUID.value_or(""), "alice");
    EXPECT_EQ(hello->mToUUID.value_or(""), kNewGroupId);
}

TEST_F(GroupCreationTest, AFailedReplyShowsOneAlertAndNothingIsOpenedStoredOrPosted) {
    ASSERT_TRUE(setUpOnUdp());
    struct Case {
        const char* name;
        testsupport::Reply reply;
    };
    const Case cases[] = {
        {"a 500 with a group id", testsupport::Reply::json({{"group_id", kNewGroupId}}, 500)},
        {"a closed connection", testsupport::Reply::closedConnection()},
        {"no group id", testsupport::Reply::json({{"status", "ok"}})},
        {"no JSON", testsupport::Reply::text("<html>busy</html>", "text/html")},
        {"a group id that is no id", testsupport::Reply::json({{"group_id", "../../0123456789abcdef0123456789"}})},
        {"a group id of a number", testsupport::Reply::json({{"group_id", 12345}})},
    };
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        service.reply("POST", kGroupAddPath, c.reply);
        ASSERT_NO_FATAL_FAILURE(createTeam());
        ASSERT_TRUE(service.waitForRequest("POST", kGroupAddPath, 15, ++asked));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !alerts.empty(); }, 25));
        testsupport::pumpFor(0.1);
        EXPECT_EQ(alerts.size(), 1u);
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(whatsUp, 0);
        EXPECT_EQ(store->getMessageCount(), 0);
        EXPECT_TRUE(service.requestsTo("POST", kMessagingPost).empty());
    }
}

}  // namespace
