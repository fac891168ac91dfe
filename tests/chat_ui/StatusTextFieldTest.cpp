// The status line: the field asks its bound object for the chosen status
// text, rebuilds it on a status event for that object only, holds the
// event's chat after a change of the chat's kind, shows nothing for a chat
// the user left, and tells its delegate every replacement.

#include <gtest/gtest.h>

#include "chat/ui/messagelist/OVStatusTextField.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Window.h"

namespace chatuitest {
namespace {
namespace statustest {

using namespace lumoro;

class CountingDelegate : public OVStatusTextFieldProtocol {
public:
    void OVStatusTextFieldDidChanged(OVStatusTextField&) override { ++changes; }
    int changes = 0;
};

TEST(StatusTextField, AUserStatusEventForTheBoundIdRebuildsTheTextAndAnotherIdDoesNothing) {
    auto field = OVStatusTextField::make(plat::Rect(0, 0, 200, 20));
    CountingDelegate delegate;
    field->setStatusDelegate(&delegate);
    auto bob = TL_userContact::create(7, "Bob", "Builder", 0, "", nullptr, nullptr);
    field->setUser(bob);
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_EQ(field->stringValue(), "string");
    // The same id again changes nothing.
    field->setUser(TL_userContact::create(7, "Bob", "B", 0, "", nullptr, nullptr));
    EXPECT_EQ(delegate.changes, 1);
    Notification::performData(USER_STATUS, std::make_shared<UserInfo>(UserInfo{{"user_id", int32_t(8)}}));
    EXPECT_EQ(delegate.changes, 1);
    Notification::performData(USER_STATUS, std::make_shared<UserInfo>(UserInfo{{"user_id", int32_t(7)}}));
    EXPECT_EQ(delegate.changes, 2);
    EXPECT_EQ(field->user()->n_id, 7);
    // A plain string does not reach the delegate.
    field->setStringValue(std::string("plain"));
    EXPECT_EQ(delegate.changes, 2);
    // A fixed label gives way to the next status event.
    field->setName("Member");
    EXPECT_EQ(field->stringValue(), "Member");
    Notification::performData(USER_STATUS, std::make_shared<UserInfo>(UserInfo{{"user_id", int32_t(7)}}));
    EXPECT_EQ(field->stringValue(), "string");
    field->setStatusDelegate(nullptr);
}

TEST(StatusTextField, AChatTypeEventRebindsTheEventsChatAndALeftChatShowsNothing) {
    auto field = OVStatusTextField::make(plat::Rect(0, 0, 200, 20));
    CountingDelegate delegate;
    field->setStatusDelegate(&delegate);
    auto chat = TL_chat::create(3, "Team", nullptr, 4, 0, false, 0);
    field->setChat(chat);
    EXPECT_EQ(field->stringValue(), "string");
    auto left = TL_chat::create(3, "Team", nullptr, 4, 0, true, 0);
    Notification::performData(CHAT_UPDATE_TYPE, std::make_shared<UserInfo>(UserInfo{{"chat", std::shared_ptr<SVChat>(left)}}));
    EXPECT_EQ(field->chat(), left);
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_EQ(delegate.changes, 2);
    // Another chat's event leaves it alone.
    auto other = TL_chat::create(4, "Other", nullptr, 4, 0, false, 0);
    Notification::performData(CHAT_UPDATE_TYPE, std::make_shared<UserInfo>(UserInfo{{"chat", std::shared_ptr<SVChat>(other)}}));
    EXPECT_EQ(field->chat(), left);
    // With the lock on, a new object is stored and the text kept.
    field->setLock(true);
    field->setUser(TL_userContact::create(9, "C", "", 0, "", nullptr, nullptr));
    EXPECT_EQ(field->chat(), nullptr);
    EXPECT_EQ(delegate.changes, 2);
    field->setStatusDelegate(nullptr);
}

// A broadcast list's event and a chat's event of the same number are told apart.
TEST(StatusTextField, ABroadcastStatusEventRebuildsOnlyTheFieldBoundToThatList) {
    CountingDelegate listDelegate, chatDelegate;
    auto list = OVStatusTextField::make(plat::Rect(0, 0, 200, 20));
    list->setStatusDelegate(&listDelegate);
    list->setBroadcast(TL_broadcast::create(5, {1, 2}, "Friends", 100));
    auto chat = OVStatusTextField::make(plat::Rect(0, 0, 200, 20));
    chat->setStatusDelegate(&chatDelegate);
    chat->setChat(TL_chat::create(5, "Team", nullptr, 4, 0, false, 0));
    struct Case {
        const char* event;
        int32_t id;
        int listChanges, chatChanges;
    };
    const Case cases[] = {
        {BROADCAST_STATUS, 6, 1, 1},
        {BROADCAST_STATUS, 5, 2, 1},
        {CHAT_STATUS, 5, 2, 2},
    };
    for (const auto& c : cases) {
        Notification::performData(c.event, std::make_shared<UserInfo>(UserInfo{{"chat_id", c.id}}));
        EXPECT_EQ(listDelegate.changes, c.listChanges) << c.event << " " << c.id;
        EXPECT_EQ(chatDelegate.changes, c.chatChanges) << c.event << " " << c.id;
    }
    EXPECT_EQ(list->broadcast()->n_id, 5);
    EXPECT_EQ(list->stringValue(), "string");
    list->setStatusDelegate(nullptr);
    chat->setStatusDelegate(nullptr);
}

TEST(StatusTextField, AFieldStandsInTheCheckersListWhileItIsOnAWindow) {
    auto& checker = OVStatusOnlineChecker::sharedInstance();
    plat::Window window(plat::Rect(0, 0, 300, 100));
    {
        auto field = OVStatusTextField::make(plat::Rect(0, 0, 200, 20));
        window.contentView()->addSubview(field);
        EXPECT_EQ(std::count(checker.list().begin(), checker.list().end(), field.get()), 1);
        field->removeFromSuperview();
        EXPECT_EQ(std::count(checker.list().begin(), checker.list().end(), field.get()), 0);
        window.contentView()->addSubview(field);
    }
    window.contentView()->subviews().back()->removeFromSuperview();
    for (auto* field : checker.list()) EXPECT_NE(field, nullptr);
}

}  // namespace statustest
}  // namespace
}  // namespace chatuitest
