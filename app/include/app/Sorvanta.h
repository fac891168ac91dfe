#pragma once
// The application object: the one place every screen reaches the main
// window's controllers through (the four controller operations answer none
// while only the login window exists), the menu-command controller, and the
// account's online flag with its two timers on the chat stage queue.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "app/Panes.h"
#include "app/SorvantaFirstController.h"

namespace lumoro {

class AppDelegate;
class MainViewController;
class SettingsArchiver;
class SettingsWindowController;
class SVTimer;

class Sorvanta {
public:
    // Settings flag that keeps the account online while the application is not active.
    static constexpr int32_t kStayOnlineFlag = 1024;
    static constexpr double kOnlineCheckSeconds = 50;
    static constexpr double kOfflineDelaySeconds = 40;

    explicit Sorvanta(SettingsArchiver* settings = nullptr);
    ~Sorvanta();
    Sorvanta(const Sorvanta&) = delete;
    Sorvanta& operator=(const Sorvanta&) = delete;

    // ---- Class operations (main thread) ----
    static Sorvanta* sharedInstance();
    static AppDelegate* delegate();
    static MainViewController* mainViewController();
    static RightPane* rightViewController();
    static LeftPane* leftViewController();
    static SettingsWindowController* settingsWindowController();
    // The settings window on its chat settings view (0), its security view (1)
    // or that view's black list (any other); nothing without a main window.
    static void showSettingsWindow(int32_t action);
    // Makes the right pane forget its conversation.
    static void drop();

    // ---- Screens ----
    SorvantaFirstController& firstController() { return firstController_; }
    void makeFirstController(const std::shared_ptr<OVViewController>& controller);
    void showMessagesWithUser(const ChatUserRef& user, std::any sender);
    void showUserInfoWithUser(const std::optional<ChatUserRef>& user);
    // The page of the chat user of that id ("User nil" logged when the chat model has none).
    void showUserInfoWithUserId(int32_t userId);
    void showNotSelectedDialog();
    void hideModalView(bool hide, bool animated);
    void navigationGoBack();
    bool isModalViewActive();

    // ---- Online flag ----
    bool isWindowActive() const { return windowActive_; }
    void setIsWindowActive(bool active) { windowActive_ = active; }
    bool isOnline() const { return online_; }
    // Stores the flag and posts USER_ONLINE_CHANGED.
    void setIsOnline(bool online);
    bool canBeOnline() const;
    void setAccountOnline();
    void setAccountOffline(bool flag);
    // Restarts the repeating online check.
    void protocolUpdated();
    bool hasOfflineTimer() const;
    bool hasOnlineCheckTimer() const;

private:
    bool stayOnlineSet() const;

    SorvantaFirstController firstController_;
    SettingsArchiver* settings_;
    std::atomic<bool> windowActive_{false};
    std::atomic<bool> online_{false};
    mutable std::mutex timerMutex_;
    std::shared_ptr<SVTimer> accountStatusTimer_;
    std::shared_ptr<SVTimer> accountOfflineStatusTimer_;
};

// The application object of the running delegate, or none.
Sorvanta* SorvantaInstance();
// True when the environment variable "test_server" reads as true.
bool isTestServer();
// "sorvanta-test-server" on a test server, else the application's name.
std::string appName();
// The platform's text-to-boolean rule: after optional blanks, a sign and
// zeros, the text begins with Y, y, T, t or a digit 1 to 9.
bool textReadsTrue(const char* text);

}  // namespace lumoro
