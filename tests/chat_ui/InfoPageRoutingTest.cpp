// Right Arrow on the conversation screen (`rightButtonAction`): which
// information page each kind of conversation asks for. A broadcast list's
// id is no user's: a user who happens to carry the same number must not
// have their page opened for it.

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/messagecells/MessageAuthorPage.h"
#include "chat/ui/messagelist/MessageTableItem.h"

namespace chatuitest {

namespace {

constexpr int32_t kSameNumber = 42;

class InfoPageRoutingTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        UsersManager::sharedManager().add({TL_userContact::create(kSameNumber, "Bob", "Builder", 0, "7881000002", nullptr,
                                                                  TL_userStatusOffline::create(1))});
        ChatsManager::sharedManager().add({TL_chat::create(kSameNumber, "Team", nullptr, 3, 0, false, 1)});
        ConversationLinks links = ConversationLinks::unlinked();
        links.store = local.get();
        links.chatStorage = store.get();
        links.directory = std::make_shared<chatstoretest::TestDirectory>();
        links.ownId = [] { return std::optional<std::string>("alice"); };
        links.showUserInfo = [this](int32_t id, const std::shared_ptr<TL_conversation>&) {
            asked.push_back("user " + std::to_string(id));
        };
        links.showChatInfo = [this](const std::shared_ptr<SVChat>& chat) {
            asked.push_back("chat " + std::to_string(chat->n_id));
        };
        links.showBroadcastInfo = [this](int32_t id) { asked.push_back("broadcast " + std::to_string(id)); };
        routed = OVViewController::make<MessagesViewController>(plat::Rect{{0, 0}, {700, 600}}, links);
        routed->view();
    }
    void TearDown() override {
        routed->drop();
        routed.reset();
        settle();
        ConversationTest::TearDown();
    }

    std::shared_ptr<MessagesViewController> routed;
    std::vector<std::string> asked;
};

TEST_F(InfoPageRoutingTest, EachKindOfConversationAsksForItsOwnPage) {
    struct Case {
        const char* what;
        std::shared_ptr<SVPeer> peer;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a user", TL_peerUser::create(kSameNumber), {"user 42"}},
        {"a group chat", TL_peerChat::create(kSameNumber), {"chat 42"}},
        {"a broadcast list", TL_peerBroadcast::create(kSameNumber), {"broadcast 42"}},
        {"a broadcast list no one stored", TL_peerBroadcast::create(9090), {"broadcast 9090"}},
    };
    for (const Case& c : cases) {
        asked.clear();
        routed->setCurrentConversation(TL_conversation::create(c.peer, 0, 0, chatstoretest::kNow, nullptr, 0, 0, 0), 0,
                                       nullptr);
        settle();
        routed->rightButtonAction();
        EXPECT_EQ(asked, c.expected) << c.what;
    }
}

// A service message's author, from its avatar or name: a chat user the
// model holds opens as it is; a colleague it lacks becomes one, under the
// directory's name, so that their page opens; once made, the same user.
TEST_F(InfoPageRoutingTest, AServiceMessagesAuthorIsAChatUserWhosePageCanOpen) {
    struct Colleague : DirectoryUserRecord {
        explicit Colleague(std::string number) : number(std::move(number)) {}
        std::string lumUserId() const override { return number; }
        std::string getName() const override { return "Carol Cook"; }
        std::string number;
    };
    auto itemFrom = [](const std::string& number) {
        lumMessage message = lumMessage::initTextMessageWithContent("hi");
        message.mFromUserId = number;
        auto item = MessageTableItem::messageItemFromObject1(message);
        item->setLumUser(std::make_shared<Colleague>(number));
        return item;
    };
    EXPECT_EQ(authorPageUserId(*itemFrom("7881000002")), kSameNumber) << "bob is held";
    const int32_t carol = authorPageUserId(*itemFrom("7881000003"));
    ASSERT_NE(carol, 0);
    EXPECT_NE(carol, kSameNumber);
    const auto made = UsersManager::sharedManager().find(carol);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->phone, "7881000003");
    EXPECT_EQ(made->first_name, "Carol Cook");
    EXPECT_EQ(authorPageUserId(*itemFrom("7881000003")), carol);
}

}  // namespace

}  // namespace chatuitest
