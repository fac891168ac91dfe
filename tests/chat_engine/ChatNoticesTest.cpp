// The chat model's desktop notices and its unread count against a real
// notification service on a private session bus, with what crossed the bus
// recorded by dbus-monitor (tests/support's NotificationDaemon).
#include <gtest/gtest.h>

#include <cstdlib>

#include "CachesOverStore.h"
#include "chat/engine/ChatNotices.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/UsersManager.h"
#include "platform/ui/DesktopNotifications.h"
#include "platform/ui/LauncherBadge.h"
#include "store/SettingsArchiver.h"
#include "testsupport/NotificationDaemon.h"

namespace chattest {
namespace {

// The account's own user id: the addressee of one-to-one messages, the second party of the secret
// chat, and the sender of the message that must not be announced.
constexpr int32_t kOwnId = 8001;

// Points the session-bus address at the test's bus for the test's length.
class BusAddress {
public:
    explicit BusAddress(const std::string& address) {
        // The old value is copied into a string at once, because the pointer from getenv may no
        // longer be valid after setenv.
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) previous_ = old;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~BusAddress() {
        if (previous_) ::setenv("DBUS_SESSION_BUS_ADDRESS", previous_->c_str(), 1);
        else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    // Empty when the variable was not set at all, so that the destructor removes it again instead
    // of leaving an empty value behind.
    std::optional<std::string> previous_;
};

// An unread message that is not outgoing, with text and no media. The 7000 + id number differs for
// each message: message 3 carries 7003.
std::shared_ptr<TL_localMessage> incoming(int32_t id, int32_t from, std::shared_ptr<SVPeer> to, std::string text) {
    return TL_localMessage::create(id, from, std::move(to), false, true, chatstoretest::kNow, std::move(text),
                                   TL_messageMediaEmpty::create(), id, 7000 + id, 2);
}

class ChatNoticesTest : public CachesOverStore {
protected:
    // The order matters: the daemon has to run before its address is known, and the address has to
    // be in the environment before the notices and the badge connect to the session bus. Otherwise
    // they would reach the desktop of whoever runs the tests.
    void SetUp() override {
        CachesOverStore::SetUp();
        if (!testsupport::NotificationDaemon::available()) GTEST_SKIP() << "dbus-daemon, dbus-monitor, dunst or Xvfb missing";
        ASSERT_TRUE(daemon.start()) << daemon.error();
        bus.emplace(daemon.busAddress());
        auto notices = plat::DesktopNotifications::connectToSessionBus();
        // Makes sure that the notices really go through the service, since the tests read them
        // back from the bus.
        ASSERT_TRUE(notices->usesNotificationService());
        ChatNotices::install(notices, plat::LauncherBadge::connectToSessionBus());
    }
    // Also runs after a skipped set-up, when nothing was installed and bus is empty. The notices
    // are taken out first, so that nothing uses them once the old address is back.
    void TearDown() override {
        ChatNotices::install(nullptr, nullptr);
        bus.reset();
        CachesOverStore::TearDown();
    }
    // Waits for at least this many, so a surplus does not hang the wait. A test that needs the
    // exact number checks it afterwards.
    bool noticesArrive(size_t count) {
        return testsupport::pumpUntil([&] { return daemon.notifyCalls().size() >= count; }, 10);
    }

    // Declared before bus and so destroyed after it: the address is put back before the daemon
    // goes.
    testsupport::NotificationDaemon daemon;
    std::optional<BusAddress> bus;
};

TEST_F(ChatNoticesTest, TheUnreadTotalReachesTheLauncherAndTheLeftColumnNeverBelowZero) {
    auto& messages = MessagesManager::sharedManager();
    messages.setUnreadCount(12);
    // The count reaches the recorder through another process, so the test has to wait. The list is
    // empty until the first count arrives, hence the check before back().
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        auto counts = daemon.launcherCounts();
        return !counts.empty() && counts.back() == 12;
    }, 10));
    EXPECT_EQ(shell->shownCounts().back(), 12);

    // A negative total is stored as 0, and that 0 is sent out too, so the launcher does not stay
    // at 12.
    messages.setUnreadCount(-3);
    EXPECT_EQ(messages.unreadCount(), 0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return daemon.launcherCounts().back() == 0; }, 10));
    EXPECT_EQ(shell->shownCounts().back(), 0) << "the left column hides its badge";
}

TEST_F(ChatNoticesTest, EachKindOfMessageIsTitledAsItsConversationAndEscaped) {
    // Users, chats and dialogs go in before any message, because the notices take their names and
    // mute state from them.
    UsersManager::sharedManager().add({TL_userContact::create(5, "Ada", "Lovelace", 0, "", nullptr, nullptr),
                                       TL_userContact::create(6, "Muted", "Friend", 0, "", nullptr, nullptr)});
    ChatsManager::sharedManager().add(
        {TL_chat::create(7, "Team <A&B>", TL_chatPhotoEmpty::create(), 2, chatstoretest::kNow, false, 1),
         TL_encryptedChat::create(9, 1, chatstoretest::kNow, 5, kOwnId, {}, 0)});
    // Muted for an hour from the test's present, so the message from user 6 arrives while the mute
    // still holds.
    auto muted = TL_conversation::create(TL_peerUser::create(6), 0, 0, 0,
                                         TL_peerNotifySettings::create(chatstoretest::kNow + 3600, "", true, 0), 0, 0, 0);
    DialogsManager::sharedManager().add({muted});
    // The dereference relies on chat 9 having been added just above.
    DialogsManager::sharedManager().createDialogEncryptedChat(*ChatsManager::sharedManager().findEncryptedChat(9));

    struct Case {
        std::shared_ptr<TL_localMessage> message;
        std::string summary;
        std::string body;
        bool reply;
    };
    // In a group the title is the chat's, and the sender moves to the first line of the body. A
    // secret chat shows neither its text nor a reply field: with no string table installed, the
    // key itself appears as the body.
    const std::vector<Case> cases = {
        {incoming(1, 5, TL_peerChat::create(7), "1 < 2"), "Team &lt;A&amp;B&gt;", "Ada Lovelace\n1 &lt; 2", true},
        {incoming(2, 5, TL_peerUser::create(kOwnId), "hello"), "Ada Lovelace", "hello", true},
        {incoming(3, 5, TL_peerSecret::create(9), "top secret"), "Ada Lovelace", "Notification.SecretMessage", false},
    };
    for (const Case& each : cases) MessagesManager::addAndUpdateMessage(each.message);
    // Neither a muted dialog's message nor the account's own is announced.
    MessagesManager::addAndUpdateMessage(incoming(4, 6, TL_peerUser::create(kOwnId), "shh"));
    // An outgoing message from the account itself to user 5.
    MessagesManager::addAndUpdateMessage(
        TL_localMessage::create(5, kOwnId, TL_peerUser::create(5), true, false, chatstoretest::kNow, "mine",
                                TL_messageMediaEmpty::create(), 5, 7005, 2));
    // Comes after the two that must stay silent. Once this one has arrived, a notice for either of
    // them should have been seen as well.
    MessagesManager::addAndUpdateMessage(incoming(6, 5, TL_peerUser::create(kOwnId), "last one"));
    ASSERT_TRUE(noticesArrive(cases.size() + 1));
    // Gives a surplus notice time to show up before the exact count of 3 + 1 = 4 is checked.
    testsupport::pumpFor(0.1);

    const auto sent = daemon.notifyCalls();
    ASSERT_EQ(sent.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].message->n_id);
        EXPECT_EQ(sent[i].summary, cases[i].summary);
        EXPECT_EQ(sent[i].body, cases[i].body);
        // The reply field is offered as an action named "inline-reply", so its presence in the
        // list tells whether the user can answer from the notice.
        const bool offersReply =
            std::find(sent[i].actions.begin(), sent[i].actions.end(), "inline-reply") != sent[i].actions.end();
        EXPECT_EQ(offersReply, cases[i].reply);
        // The sound setting is not changed in this test, so the default name is expected.
        EXPECT_EQ(sent[i].soundName, SettingsArchiver::kDefaultSound);
    }
    EXPECT_EQ(sent.back().body, "last one");
}

TEST_F(ChatNoticesTest, TheSoundSettingNoneGivesASilentNotice) {
    auto& settings = SettingsArchiver::instance();
    // The settings are one shared instance, so the old sound is remembered and put back for the
    // other tests.
    const std::string before = settings.soundNotification();
    ASSERT_TRUE(settings.setSoundNotification("None"));
    MessagesManager::notifyConversation(5, "Quiet", "please");
    ASSERT_TRUE(noticesArrive(1));
    settings.setSoundNotification(before);
    // Silence is an empty sound name in the call. The word "None" itself must not reach the
    // service.
    EXPECT_EQ(daemon.notifyCalls()[0].soundName, "");
}

}  // namespace
}  // namespace chattest
