#pragma once
// The menu-command controller: the main menu's commands either run through
// the application object or go to the screen that came into view last; it
// also answers which menu items are enabled, and carries out the back-or-close
// step of the Escape key.

#include <any>
#include <memory>
#include <string>

namespace plat {
class WindowController;
}

namespace lumoro {

class OVViewController;

namespace command {
inline constexpr const char* kNewMessage = "newMessage:";
inline constexpr const char* kNewGroup = "newGroup:";
inline constexpr const char* kNewSecretChat = "newSecretChat:";
inline constexpr const char* kLogout = "logout:";
inline constexpr const char* kImportContacts = "importContacts:";
inline constexpr const char* kOpenSettings = "openSettings:";
inline constexpr const char* kSettings = "settings:";
inline constexpr const char* kAskQuestion = "askQuestion:";
inline constexpr const char* kShowMedia = "showMedia:";
inline constexpr const char* kClearChatHistory = "clearChatHistory:";
inline constexpr const char* kAboutAction = "aboutAction:";
inline constexpr const char* kBackOrClose = "backOrClose:";
inline constexpr const char* kCheckForUpdates = "checkForUpdates:";
inline constexpr const char* kTerminate = "terminate:";
}  // namespace command

class SorvantaFirstController {
public:
    SorvantaFirstController();
    ~SorvantaFirstController();
    SorvantaFirstController(const SorvantaFirstController&) = delete;
    SorvantaFirstController& operator=(const SorvantaFirstController&) = delete;

    // The screen that came into view last (never cleared).
    const std::shared_ptr<OVViewController>& viewController() const { return viewController_; }
    void setViewController(std::shared_ptr<OVViewController> controller) { viewController_ = std::move(controller); }

    // Runs a menu command with its sender (the menu item).
    void perform(const std::string& command, std::any sender);
    // Whether a menu item of that command is enabled now.
    bool validateMenuItem(const std::string& command) const;

    void newMessage(std::any sender);
    void newGroup(std::any sender);
    void newSecretChat(std::any sender);
    void logout(std::any sender);
    void importContacts(std::any sender);
    void openSettings(std::any sender);
    void settings(std::any sender);
    void askQuestion(std::any sender);
    void showMedia(std::any sender);
    void clearChatHistory(std::any sender);
    void aboutAction(std::any sender);
    void backOrClose(std::any sender);
    // Closes the popovers shown over the current window; true when one was open.
    bool closeAllPopovers();

    // The About window's controller once made.
    plat::WindowController* aboutViewController() const;

    // Whether the screen answers the command with a handler of its own.
    static bool screenAnswers(const OVViewController* screen, const std::string& command);

private:
    std::shared_ptr<OVViewController> viewController_;
    std::unique_ptr<plat::WindowController> aboutViewController_;
};

}  // namespace lumoro
