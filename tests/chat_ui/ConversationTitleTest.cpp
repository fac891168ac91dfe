// The conversation's title over the screen: the name and status lines by
// kind of conversation, the group name asked for by id and applied only to
// the conversation that asked, and the lines' layout.

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/conversation/MessageTableNavigationTitleView.h"
#include "conference/lumConference.h"
#include "foundation/LocalizedStringTable.h"

namespace chatuitest {
namespace {

// Serves both as a conference's UUID and as the local id of a conversation whose group name has to
// be looked up.
constexpr const char* kGroupId = "0123456789abcdef0123456789abcdef";

class NamedPerson : public DirectoryUserRecord {
public:
    NamedPerson(std::string id, std::string name) : id_(std::move(id)), name_(std::move(name)) {}
    std::string lumUserId() const override { return id_; }
    std::string getName() const override { return name_; }

private:
    std::string id_, name_;
};

// Only kinds 2 and 3 get a conference to carry the name; for any other kind the name argument is
// ignored.
std::shared_ptr<TL_conversation> serviceConversation(int32_t kind, const std::string& name = "") {
    auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
    dialog->wType = kind;
    if (kind == 2 || kind == 3) {
        dialog->conference = lumConference::initWithNewUUID(kGroupId);
        dialog->conference->confName = name;
    }
    return dialog;
}

// The id is set both as the remote UUID and on the attached user. The tests expect the name on the
// upper line and this id as the status.
std::shared_ptr<TL_conversation> oneToOne(const std::string& id, const std::string& name) {
    auto dialog = serviceConversation(1);
    dialog->mLocalUUID = "alice";
    dialog->mRemoteUUID = id;
    attachLumUser(dialog, std::make_shared<NamedPerson>(id, name));
    return dialog;
}

using ConversationTitleTest = ConversationTest;

// All cases go through the same title view, so each one also proves that the previous
// conversation's lines were replaced.
TEST_F(ConversationTitleTest, EachKindOfConversationNamesItselfOverItsStatus) {
    auto title = screen->titleView();
    ASSERT_TRUE(title);
    struct Case {
        std::shared_ptr<TL_conversation> dialog;
        std::string name, status;
    } cases[] = {
        {serviceConversation(3, "Design crew"), "Design crew", LocalizedStringTable::lookup("[Group Chat]")},
        {serviceConversation(2, "Weekly sync"), "Weekly sync", LocalizedStringTable::lookup("[Conference]")},
        {oneToOne("7881000002", "Bob Builder"), "Bob Builder", "7881000002"},
    };
    for (const auto& c : cases) {
        screen->setCurrentConversation1(c.dialog);
        settle();
        EXPECT_EQ(title->nameText(), c.name);
        EXPECT_EQ(title->statusText(), c.status);
    }

    // A conversation of the chat store, opened after bob's, names its own
    // user rather than keeping bob's name.
    UsersManager::sharedManager().add({TL_userContact::create(4242, "Carol", "King", 0, "", nullptr, nullptr)});
    // Lets the added contact be filed before it is looked up; find() straight after add() could
    // come too early.
    settle();
    auto carol = UsersManager::sharedManager().find(4242);
    ASSERT_TRUE(carol);
    // No user is attached and no kind is set, so peer id 4242 is the only thing that leads the
    // title to Carol.
    auto schema = TL_conversation::create(TL_peerUser::create(4242), 0, 0, 0, nullptr, 0, 0, 0);
    title->setDialog(schema);
    EXPECT_EQ(title->nameText(), titleName(carol));
    EXPECT_NE(title->nameText(), "Bob Builder");
    EXPECT_EQ(title->statusText(), "seen last week");
}

// The lookup answers nothing by itself: it keeps each reply in asked, and the test calls them when
// it chooses. This lets an answer arrive while its conversation is shown, or after another has
// been opened. The indexes 0 to 3 follow the order of the setDialog(byId) calls.
TEST_F(ConversationTitleTest, AGroupNameAppliesOnlyToTheConversationThatAskedForIt) {
    auto title = OVView::make<MessageTableNavigationTitleView>(plat::Rect{{0, 0}, {300, 40}});
    std::vector<std::pair<std::string, MessageTableNavigationTitleView::GroupInfoReply>> asked;
    title->setGroupInfoLookup([&](const std::string& id, MessageTableNavigationTitleView::GroupInfoReply reply) {
        asked.emplace_back(id, std::move(reply));
    });
    title->setDialog(oneToOne("7881000002", "Bob Builder"));
    // A one-to-one kind with no attached user, whose local id is the group's and whose remote id
    // is alice. The title asks for the local id.
    auto byId = serviceConversation(1);
    byId->mLocalUUID = kGroupId;
    byId->mRemoteUUID = "alice";
    title->setDialog(byId);
    // Exactly one question shows that opening bob's conversation, which has its own user, asked
    // for nothing.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, kGroupId);
    EXPECT_EQ(title->nameText(), "群聊") << "an unnamed group's title shows until the answer, not bob's";
    EXPECT_EQ(title->statusText(), "");

    // Answered while it is shown: its name over an empty status.
    asked[0].second(true, plat::Value{{"name", "Night shift"}});
    settle();
    EXPECT_EQ(title->nameText(), "Night shift");
    EXPECT_EQ(title->statusText(), "");

    // Asked again, answered after carol's conversation opened: dropped.
    title->setDialog(byId);
    // Carol's conversation asks nothing either, so asked[1] is still the latest question and
    // belongs to the conversation just left.
    title->setDialog(oneToOne("7881000003", "Carol King"));
    asked[1].second(true, plat::Value{{"name", "Late group"}});
    settle();
    EXPECT_EQ(title->nameText(), "Carol King");
    EXPECT_EQ(title->statusText(), "7881000003");

    // A failed or nameless answer leaves the unnamed group's title, not carol's.
    title->setDialog(byId);
    asked[2].second(false, plat::Value::object());
    // Opening the same conversation again asks again, even though it is already shown, which is
    // what creates asked[3].
    title->setDialog(byId);
    // The request succeeds but the name is a number instead of a string, so it counts as having no
    // name.
    asked[3].second(true, plat::Value{{"name", 7}});
    settle();
    EXPECT_EQ(title->nameText(), "群聊");
    EXPECT_EQ(title->statusText(), "");
}

// The lines sit 10 points in from each side, so their width is the view's less 20: 300 gives 280,
// and 400 gives 380. Vertical positions grow upwards, so a top edge at 36 in a view 40 high is 4
// points below the top.
TEST_F(ConversationTitleTest, TheLinesKeepTheirBandWhenTheViewWidens) {
    auto title = OVView::make<MessageTableNavigationTitleView>(plat::Rect{{0, 0}, {300, 40}});
    title->setDialog(oneToOne("7881000002", "Bob Builder"));
    const plat::Rect name = title->nameTextField()->frame(), status = title->statusTextField()->frame();
    EXPECT_EQ(name.minX(), 10);
    EXPECT_EQ(name.width(), 280);
    EXPECT_EQ(name.maxY(), 36) << "4 points below the top";
    EXPECT_EQ(status.minY(), 9);
    // Only the view's frame changes here; the lines must follow without another setDialog call.
    title->setFrame({{0, 0}, {400, 40}});
    EXPECT_EQ(title->nameTextField()->frame().width(), 380);
    EXPECT_EQ(title->statusTextField()->frame().width(), 380);
}

}  // namespace
}  // namespace chatuitest
