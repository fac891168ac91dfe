// Signing in through the login window, logging out against the test service,
// and a reply to a desktop notification whose sender is unknown.

#include "ShellFixture.h"
#include "chat/engine/DialogsManager.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"

namespace apptest {
namespace {

// Drives the shell through sign-in, logout and replies to notifications, and checks what remains
// afterwards in the store, the telephony counters, the two API clients and the windows. A login or
// logout is partly done at once and partly by requests, so the tests check the immediate effects
// directly and pump events for the rest. Tests that count requests clear the list after signing
// in, so that the login's own ones do not count.
class LogoutTest : public ShellTest {
protected:
    // Empty in two cases: there is no last-login row, or there is one but no password is filed
    // under its ID. The ID is looked up as decimal text.
    std::optional<std::string> storedPassword() {
        auto row = store->getLastLoginUserInfo();
        if (!row) return std::nullopt;
        return store->secrets().find(lumoro::secret_kind::kAccountPassword, std::to_string(row->ID));
    }
};

TEST_F(LogoutTest, SignInStoresTheAccountAndShowsTheMainWindow) {
    launch();
    ASSERT_TRUE(signIn());
    EXPECT_EQ(delegate->loginWindow(), nullptr);
    EXPECT_EQ(store->mCallId(), "7881000001");
    EXPECT_TRUE(store->mIsLogin());
    EXPECT_EQ(storedPassword(), "alice-pw");
    // The row itself keeps no password.
    int32_t plainPasswords = -1;
    // The count starts at -1, so the 0 expected below also shows that the query delivered its row.
    store->connection().query("SELECT COUNT(*) FROM UserInfoTab WHERE User_Password = 'alice-pw'", {},
                              [&](const lumoro::SqlRow& row) {
                                  plainPasswords = row.int32(0);
                                  return false;
                              });
    EXPECT_EQ(plainPasswords, 0);
}

TEST_F(LogoutTest, RefusedPasswordShowsTheMessageInTheScreen) {
    launch();
    auto& screen = loginScreen();
    screen.userNameField().setStringValue("alice");
    screen.passwordField().setStringValue("wrong");
    screen.doLogin();
    EXPECT_FALSE(screen.loginButton().isEnabled());
    // A second press while the chain runs starts nothing more.
    screen.doLogin();
    // The button is disabled while the chain runs, so its return marks the end. Only then does the
    // request count tell whether the second press started another chain.
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen.loginButton().isEnabled(); }, 10));
    EXPECT_EQ(screen.statusText(), "The user name or password was not accepted.");
    EXPECT_EQ(service.requestsTo("POST", "/restapi/oauth/token/pbx/").size(), 1u);
    EXPECT_EQ(delegate->mainWindow(), nullptr);
}

TEST_F(LogoutTest, LogoutTellsTheStatusServiceAndForgetsTheSession) {
    launch();
    ASSERT_TRUE(signIn());
    auto& dialogs = lumoro::DialogsManager::sharedManager();
    // Gives the logout a chat to forget.
    dialogs.createDialogForUser(*lumoro::TL_userContact::create(5, "Ada", "L", 0, "", nullptr, nullptr));
    ASSERT_NE(dialogs.findByUserId(5), nullptr);
    service.clearRequests();
    delegate->logoutWithForce(false);
    // No events are pumped before this check: the chats must be gone when logoutWithForce()
    // returns.
    EXPECT_EQ(dialogs.findByUserId(5), nullptr) << "the next account sees none of this one's chats";

    auto status = waitForRequest("POST", "/v1.4/quibcc/");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->body, "status=3");
    // The request still carries the old account's token although mToken() is empty below, so the
    // logout has to take the token before it clears the session.
    EXPECT_EQ(status->header("Authorization"), "Bearer token-of-7881000001");
    EXPECT_FALSE(storedPassword());
    EXPECT_FALSE(store->mCallId());
    EXPECT_FALSE(store->mIsLogin());
    EXPECT_FALSE(store->mUserInfo());
    EXPECT_EQ(telephony.presenceDrops, 1);
    EXPECT_EQ(telephony.onlineStatuses, std::vector<int>{0});
    EXPECT_EQ(telephony.tearDowns, 1);
    EXPECT_EQ(api.mToken(), "");
    EXPECT_EQ(bizcard.mToken(), "");
    ASSERT_NE(delegate->loginWindow(), nullptr);
    EXPECT_EQ(delegate->mainWindow(), nullptr);
    // Logging out leads back to the login window and does not end the application.
    EXPECT_TRUE(terminations.empty());
    // The status reply colours the agent-status button.
    ASSERT_TRUE(uitest::pumpUntil([&] { return delegate->agentStatus().has_value(); }));
    EXPECT_EQ(delegate->agentStatus()->title, "Logged Out");

    // Without its password the stored account signs in on its own no more.
    uitest::pumpFor(0.3);
    EXPECT_TRUE(service.requestsTo("POST", "/restapi/oauth/token/pbx/").empty());
}

TEST_F(LogoutTest, LogoutDuringACameraPreviewStopsItAndFinishes) {
    launch();
    ASSERT_TRUE(signIn());
    // Sets the state of a running preview, which the logout must stop once and still reach its
    // end.
    telephony.previewStatus = 1;
    delegate->logoutWithForce(false);
    EXPECT_EQ(telephony.previewStops, 1);
    EXPECT_EQ(telephony.tearDowns, 1);
    EXPECT_EQ(api.mToken(), "");
    EXPECT_NE(delegate->loginWindow(), nullptr);
}

TEST_F(LogoutTest, LogoutEventActsAsTheMenuCommandAndAgainWhenSignedOut) {
    launch();
    ASSERT_TRUE(signIn());
    // The event is handled within performData(), so the checks follow without pumping.
    lumoro::Notification::performData(lumoro::LOGOUT_EVENT);
    EXPECT_NE(delegate->loginWindow(), nullptr);
    EXPECT_EQ(telephony.tearDowns, 1);
    lumoro::LoginWindow* first = delegate->loginWindow();
    // A late event while signed out runs the sequence again with a fresh window.
    lumoro::Notification::performData(lumoro::LOGOUT_EVENT);
    EXPECT_EQ(telephony.tearDowns, 2);
    EXPECT_NE(delegate->loginWindow(), first);
}

TEST(AgentStatusLook, ColoursByStatus) {
    EXPECT_EQ(lumoro::agentStatusLook("Available").color, plat::Color::rgb255(69, 139, 66));
    EXPECT_EQ(lumoro::agentStatusLook("On Break").color, plat::Color::rgb255(87, 164, 225));
    EXPECT_EQ(lumoro::agentStatusLook("Busy").color, plat::Color::pureRed());
}

// Adds nothing to ShellTest; it gives the reply tests a suite name of their own.
class NotificationReplyTest : public ShellTest {};

TEST_F(NotificationReplyTest, ReplyWithoutAKnownSenderSendsNothing) {
    launch();
    plat::log::Capture log;
    // The three parts are the notification's data, whether the user replied, and the reply's text.
    delegate->userNotificationDidActivate({{{"number", "somebody-unknown"}}, true, "hello"});
    EXPECT_TRUE(log.contains("nil user here, check it"));
    // Known to the directory but without a conversation: nowhere.
    delegate->userNotificationDidActivate({{{"number", "1003"}}, true, "hello"});
    // Opened without a reply: the flag is false and the text empty.
    delegate->userNotificationDidActivate({{{"number", "1001"}}, false, ""});
    // Gives a send that was put off the time to show up.
    uitest::pumpFor(0.1);
    EXPECT_TRUE(chat->refusedTexts().empty());
    EXPECT_TRUE(log.contains("the reply is not sent"));
}

}  // namespace
}  // namespace apptest
