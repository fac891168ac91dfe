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
#include <string>

#include "account/tab/SettingsToggle.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Window.h"
#include "uikit/views/PlainViews.h"

namespace plat {
class Timer;
}

namespace lumoro {

class SettingsArchiver;

class SettingsWindowController : public std::enable_shared_from_this<SettingsWindowController> {
public:
    inline static constexpr std::array<int32_t, 4> kLimitSizes{10485760, 52428800, 104857600, 1048576000};
    static constexpr double kWindowWidth = 480;
    static constexpr double kChatViewHeight = 560;
    static constexpr double kSecurityViewHeight = 250;
    static constexpr double kLaunchPollSeconds = 1.0;

    struct Links {
        // Asks the question; runs the block on "Yes".
        std::function<void(const std::string& titleKey, const std::string& textKey, std::function<void()>)> confirm;
        std::function<void()> logOut;      // the application's logout, not forced
        std::function<void()> clearCache;  // emoji list, unsent input texts, image cache
    };

    static std::shared_ptr<SettingsWindowController> make(SettingsArchiver& archive, Links links = {});
    SettingsWindowController(SettingsArchiver& archive, Links links);
    ~SettingsWindowController();

    // 0 the chat settings view, 1 the security view on its settings tab, any other its black-list tab.
    void showWindowWithAction(int32_t action);
    void showWindow();
    plat::Window* window();
    int32_t action() const { return action_; }
    void updateAction();
    void chatSettingAction(bool animate);
    void securityAction(bool animate);
    void updateWindowWithHeight(float height, bool animate);
    void updateUI();
    bool chatSettingsShown() const;
    int selectedSecurityTab() const { return securityTab_; }

    int indexForAutoDowloadSize() const;
    static int32_t downloadSizeForIndex(int index);
    void downloadLimitChanged(int index);
    int selectedLimitIndex() const { return limitIndex_; }

    SettingsToggle& toggleForFlag(int32_t flag);
    SettingsToggle& sendMessageAs(int row) { return *sendAs_[row]; }
    SettingsToggle& onlineSettings(int row) { return *online_[row]; }
    SettingsToggle& launchOnStartup() { return *launch_; }
    plat::PushButton& logOutButton() { return *logOut_; }

private:
    void loadWindow();
    std::shared_ptr<SettingsToggle> addToggle(plat::View& into, SettingsToggle::Kind kind, double x, double& y,
                                              const std::string& key, long tag);
    void buildChatView();
    void buildSecurityView();
    void watchLaunchEntry();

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
    std::shared_ptr<plat::PushButton> logOut_, clearCache_, settingsTab_, blackListTab_;
    std::shared_ptr<plat::Timer> launchWatch_;
};

}  // namespace lumoro
