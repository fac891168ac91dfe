#pragma once
// The preferences window: General (the chat settings view) and Account (the
// security settings view with its settings and black-list tabs). Every
// control acts at once on the settings archive or the desktop's autostart
// entry; there is no apply step. The launch check box follows the autostart
// entry while the window is open, also when it is changed outside.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/tab/SettingsPopUp.h"
#include "account/tab/SettingsToggle.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Window.h"
#include "uikit/views/PlainViews.h"
#include "foundation/UnsetLinks.h"

namespace plat {
class Timer;
}

namespace lumoro {

class SettingsArchiver;
class BlockedTableController;
class BlockedUsersManager;
class UsersManager;

class SettingsWindowController : public std::enable_shared_from_this<SettingsWindowController> {
public:
    inline static constexpr std::array<int32_t, 4> kLimitSizes{10485760, 52428800, 104857600, 1048576000};
    static constexpr double kWindowWidth = 480;
    static constexpr double kChatViewHeight = 580;
    static constexpr double kSecurityViewHeight = 250;
    static constexpr double kLaunchPollSeconds = 1.0;
    static constexpr long kChooseFolderTag = 1000;

    struct Links {
        // Asks the question; runs the block on "Yes".
        std::function<void(const std::string& titleKey, const std::string& textKey, std::function<void()>)> confirm;
        std::function<void()> logOut;      // the application's logout, not forced
        // Tells the account's other sessions to sign out (the login notice);
        // whether it went out. Unset: the button says the sessions stay.
        std::function<bool()> endOtherSessions;
        std::function<void()> clearCache;  // emoji list, unsent input texts, image cache
        // A folder chooser as a sheet on the window; the chosen folder, none on cancel.
        // Unset: the file utilities' chooser.
        std::function<void(plat::Window&, std::function<void(std::optional<std::string>)>)> chooseFolder;
        // Unset: an alert sheet on the window with both texts localised.
        std::function<void(const std::string& messageKey, const std::string& infoKey)> alert;
        // Plays the named notification sound once. Unset: the file utilities' host.
        std::function<void(const std::string& name)> playSound;
        // Whether desktop notices are shown (the sound pop-up is hidden otherwise).
        // Unset: whether the desktop's notification service answers.
        std::function<bool()> offersNotifications;
        // The user picker next to `anchor` without the `excluded` ids, its confirming
        // button titled `title`; `picked` gets the chosen user ids. Unset: a log line.
        std::function<void(plat::View& anchor, const std::vector<int32_t>& excluded, const std::string& title,
                           std::function<void(std::vector<int32_t>)> picked)>
            pickUsers;
        // The chat model's lists; unset: the shared ones.
        BlockedUsersManager* blockedUsers = nullptr;
        UsersManager* users = nullptr;

        UnsetLinks missing() const;
    };

    static std::shared_ptr<SettingsWindowController> make(SettingsArchiver& archive);
    static std::shared_ptr<SettingsWindowController> make(SettingsArchiver& archive, Links links);
    SettingsWindowController(SettingsArchiver& archive, Links links);
    ~SettingsWindowController();

    // 0 the chat settings view, 1 the security view on its settings tab, any other its black-list tab.
    void showWindowWithAction(int32_t action);
    void showWindow();
    plat::Window* window();
    // The window when it has been made (none before the first showing).
    plat::Window* madeWindow() const { return window_.get(); }
    int32_t action() const { return action_; }
    void updateAction();
    void chatSettingAction(bool animate);
    void securityAction(bool animate);
    void updateWindowWithHeight(float height, bool animate);
    void updateUI();
    bool chatSettingsShown() const;
    int selectedSecurityTab() const { return securityTab_; }
    void selectSecurityTab(int tab);

    int indexForAutoDowloadSize() const;
    static int32_t downloadSizeForIndex(int index);
    void downloadLimitChanged(int index);
    int selectedLimitIndex() const { return limitIndex_; }

    SettingsToggle& toggleForFlag(int32_t flag);
    SettingsToggle& sendMessageAs(int row) { return *sendAs_[row]; }
    SettingsToggle& onlineSettings(int row) { return *online_[row]; }
    SettingsToggle& launchOnStartup() { return *launch_; }
    plat::PushButton& logOutButton() { return *logOut_; }
    plat::PushButton& endSessionsButton() { return *endSessions_; }
    plat::PushButton& clearCacheButton() { return *clearCache_; }

    // The documents folder pop-up: item 0 the folder, then the chooser's item (tag 1000).
    SettingsPopUp& documentsFolderButton() { return *documentsFolder_; }
    void editDocumentsFolder(const plat::MenuItemPtr& chosen);
    // The sound pop-up: the chosen sound, a separator, the other sounds.
    SettingsPopUp& soundNotificationsButton() { return *sounds_; }
    plat::View& soundNotificationTitle() { return *soundTitle_; }
    void didChangedSoundNotification();

    BlockedTableController& blockedTableView() { return *blockedTable_; }
    plat::PushButton& addToBlocksButton() { return *addToBlocks_; }
    plat::PushButton& removeFromBlockButton() { return *removeFromBlock_; }
    void addBlockedUser();

private:
    void loadWindow();
    std::shared_ptr<SettingsToggle> addToggle(plat::View& into, SettingsToggle::Kind kind, double x, double& y,
                                              const std::string& key, long tag);
    void buildChatView();
    void buildSecurityView();
    void buildSettingsTab(plat::View& into);
    void buildBlackListTab(plat::View& into);
    void watchLaunchEntry();
    void showAlert(const std::string& messageKey, const std::string& infoKey);
    void updateFolderItem();
    void updateSoundItems();

    SettingsArchiver& archive_;
    Links links_;
    int32_t action_ = 0;
    int securityTab_ = 0;
    int limitIndex_ = 0;
    std::unique_ptr<plat::Window> window_;
    std::shared_ptr<FlippedView> content_, chatView_, securityView_;
    std::vector<std::pair<int32_t, std::shared_ptr<SettingsToggle>>> flagToggles_;
    std::array<std::shared_ptr<SettingsToggle>, 2> sendAs_, online_;
    std::shared_ptr<SettingsToggle> launch_;
    std::array<std::shared_ptr<SettingsToggle>, 4> limits_;
    std::shared_ptr<plat::PushButton> logOut_, endSessions_, clearCache_, settingsTab_, blackListTab_;
    std::shared_ptr<FlippedView> settingsTabView_, blackListTabView_;
    std::shared_ptr<SettingsPopUp> documentsFolder_, sounds_;
    std::shared_ptr<plat::View> soundTitle_;
    std::shared_ptr<BlockedTableController> blockedTable_;
    std::shared_ptr<plat::PushButton> addToBlocks_, removeFromBlock_;
    std::shared_ptr<plat::Timer> launchWatch_;
};

}  // namespace lumoro
