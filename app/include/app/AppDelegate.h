#pragma once
// The application's delegate and the spine of the client: the launch
// sequence, activation, hiding and quit, the keep-alive step of the SIP
// registration, the switch between the login window and the main window,
// logout, the two link handlers and the reply to a desktop notification.
// Everything runs on the main thread.

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ShellContext.h"
#include "app/Sorvanta.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Menu.h"
#include "service/control/ControlScreens.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class AgentStatusMenu;
class ControlServer;
class KeyAndMouseRouter;
class KitShellBridge;
class MainWindowToolbar;
class SorvantaRoutedPanes;
class ToolbarActions;
class LoginWindow;
class MainWindow;
class SorvantaWindow;

// The agent-status button's title and colour for a status the status
// service names: green for "Available", light blue for "On Break", red for
// anything else.
struct AgentStatusLook {
    std::string title;
    plat::Color color;
};
AgentStatusLook agentStatusLook(const std::string& status);

// A desktop notification the user acted on.
struct NotificationActivation {
    plat::Value userInfo;  // "number": the service user id or extension of the sender
    bool isReply = false;
    std::string reply;
};

class AppDelegate : public ControlScreens {
public:
    enum class TerminateReply { Now, Cancel };

    // Makes the application object, its menu-command controller and the main
    // menu; nothing else runs before the launch.
    explicit AppDelegate(ShellContext context);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The delegate of the running application, or none.
    static AppDelegate* shared();

    // ---- Launch ----
    // Links from here on reach the launch handler.
    void applicationWillFinishLaunching();
    // The launch sequence, ending with the login window.
    void applicationDidFinishLaunching();
    // A link from the command line or another copy: the launch handler while
    // launching, the running handler afterwards.
    void openLink(const std::string& text);
    // What a later copy of the application handed over (a link, or nothing):
    // this copy comes to the front, then reads the link.
    void linkFromOtherCopy(const std::string& message);
    // Launch handler: joins the meeting whose key the link carries.
    void handleURLEvent(const std::string& text);
    // Running handler: a card link or a "msg" link, while the main window is key.
    void handleGetURLEvent(const std::string& text);
    bool isLaunching() const { return launching_; }

    // ---- Life cycle ----
    void applicationDidBecomeActive();
    void applicationDidResignActive();
    void applicationDidHide();
    void keepAlive();
    TerminateReply applicationShouldTerminate();
    // Whether a quit loses no received message (else the user is asked first).
    bool keptMessagesAllowQuit();
    // The Quit command and the last window's close: ends the process unless
    // the quit rule defers it.
    void terminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    // ---- Windows ----
    void initializeMainWindow() override;
    void initializeLoginWindow();
    void releaseWindows();
    void initializeSounds() {}
    MainWindow* mainWindow() const { return mainWindow_.get(); }
    LoginWindow* loginWindow() const { return loginWindow_.get(); }
    // The main window when there is one, else the login window.
    SorvantaWindow* window() const;

    // ---- Logout ----
    void logout(std::any sender);
    void logoutWithForce(bool force);

    // What the last status-service reply of a logout said, for the toolbar's
    // agent-status button.
    const std::optional<AgentStatusLook>& agentStatus() const { return agentStatus_; }

    // ---- Desktop notifications ----
    void userNotificationDidActivate(const NotificationActivation& activation);

    // Accepted and ignored.
    void setConnectionStatus(int status) { (void)status; }
    // Starts reachability monitoring; every change runs the keep-alive step.
    void changeNetworkStatus();
    void networkStatusChanged(plat::ReachabilityStatus status);

    // ---- What the control interface asks of the screens ----
    void openCallWindow(const CallWindowSetup& setup) override;
    void alertMsgWithTitle(const std::string& title, const std::string& content) override;

    // ---- The main window's toolbar and the key routing ----
    MainWindowToolbar* mainWindowToolbar() const { return toolbar_.get(); }
    AgentStatusMenu* agentStatusMenu() const { return agentStatusMenu_.get(); }
    ToolbarActions* toolbarActions() const { return toolbarActions_.get(); }
    KeyAndMouseRouter* keyAndMouseRouter() const { return router_.get(); }

    Sorvanta& sorvanta() { return *sorvanta_; }
    const ShellContext& context() const { return context_; }
    sqlBase& store();
    ControlServer* controlServer() const { return controlServer_.get(); }
    const plat::MenuPtr& mainMenu() const { return mainMenu_; }

private:
    void launchFaceRecognition();
    void startControlServer();
    void observeActivation();
    void showMainApplicationWindowForCrashManager();
    void observeDesktopNotifications();
    void initializeApplication();
    void initializeKeyDownHandler();
    void attachMainMenu(SorvantaWindow& window);
    void setUpToolbar();
    OVViewControllerPtr meetingKeyScreen(plat::Rect frame);
    void windowDidRealClose();
    void joinMeeting(const std::string& key);
    void joinMeetingWithReply(const std::string& key, const plat::Value& reply);
    void logoutStatusReply(const plat::Value& reply);
    void finishLogout();
    void endSipSession();

    ShellContext context_;
    std::unique_ptr<Sorvanta> sorvanta_;
    plat::MenuPtr mainMenu_;
    std::shared_ptr<KitShellBridge> kitShell_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<LoginWindow> loginWindow_;
    // Windows closed during a switch, freed once the switch has finished.
    std::vector<std::unique_ptr<SorvantaWindow>> closedWindows_;
    std::unique_ptr<ControlScreens> controlScreens_;
    std::unique_ptr<ControlServer> controlServer_;
    std::shared_ptr<int> observerToken_;
    std::vector<uint64_t> activationTokens_;
    std::optional<AgentStatusLook> agentStatus_;
    std::unique_ptr<AgentStatusMenu> agentStatusMenu_;
    std::unique_ptr<ToolbarActions> toolbarActions_;
    std::unique_ptr<MainWindowToolbar> toolbar_;
    std::unique_ptr<SorvantaRoutedPanes> routedPanes_;
    std::unique_ptr<KeyAndMouseRouter> router_;
    bool launching_ = false;
    bool terminating_ = false;
    bool quitDeferred_ = false;
    bool askingAboutKept_ = false;  // the lost-messages question is up
    bool quitLosingKept_ = false;   // the user chose to quit all the same
};

}  // namespace lumoro
