#pragma once
// The main window's toolbar and its delegate: the item identifiers, the
// allowed and default sets and how each item is built (the user button, the
// user-id field, the agent-status control, the camera, dial-pad and
// meeting-key buttons, the search box). The agent-status item also holds
// the mark that says the phone is offline, right of the status button, so
// the items after it stand one image item further right. Each request for an item builds a
// new one and the fields below then hold the newest. Set-up attaches the
// toolbar to the main window and removes the user-id item (index 2), so
// nine entries show.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Toolbar.h"

namespace lumoro {

class OVAvatarImageView;

class AgentStatusButton;
class AgentStatusMenu;
class BTRImageView;
class OVSearchTextField;
class OVTextField;
class PhoneOfflineMark;
class PhoneOnlineWatch;
class ShellDirectory;
class ToolbarActions;
class ToolbarSearchRelay;
class UnencryptedSipMark;
class sqlBase;

class MainWindowToolbar : public plat::ToolbarDelegate {
public:
    struct Links {
        sqlBase* store = nullptr;
        ShellDirectory* directory = nullptr;
        AgentStatusMenu* status = nullptr;
        ToolbarActions* actions = nullptr;
        // Each text typed into the search box (empty once it is cleared).
        std::function<void(const std::string&)> searchGlobally;
        // Whether the phone is online, for the mark beside the agent status
        // (none: the mark never shows).
        std::shared_ptr<PhoneOnlineWatch> online;
        // Whether SIP runs in clear in place of the listed TLS proxy now
        // (the agent-status item's "Not encrypted" mark); unset: no.
        std::function<bool()> sipUnencrypted;
    };

    explicit MainWindowToolbar(Links links) : links_(links) {}
    ~MainWindowToolbar() override;

    // Builds the toolbar ("MainWindowToolbar", no customisation, icons only,
    // visible), attaches it to the window and removes the item at index 2.
    std::shared_ptr<plat::Toolbar> setUp(plat::Window& window);
    const std::shared_ptr<plat::Toolbar>& toolbar() const { return toolbar_; }

    std::vector<std::string> toolbarAllowedItemIdentifiers(plat::Toolbar& toolbar) override;
    std::vector<std::string> toolbarDefaultItemIdentifiers(plat::Toolbar& toolbar) override;
    std::vector<std::string> toolbarSelectableItemIdentifiers(plat::Toolbar&) override { return {}; }
    plat::ToolbarItemPtr toolbarItemForItemIdentifier(plat::Toolbar& toolbar, const std::string& identifier,
                                                      bool willBeInsertedIntoToolbar) override;

    // The newest items and views.
    const plat::ToolbarItemPtr& userHeadToolbarItem() const { return userHeadToolbarItem_; }
    const std::shared_ptr<OVTextField>& userinfoToolbarItem() const { return userinfoToolbarItem_; }
    const std::shared_ptr<AgentStatusButton>& userstatusToolbarItem() const { return userstatusToolbarItem_; }
    const std::shared_ptr<BTRImageView>& imageStatus() const { return imageStatus_; }
    // The mark right of the status button, in the agent-status item.
    const std::shared_ptr<PhoneOfflineMark>& offlineMark() const { return offlineMark_; }
    const plat::ToolbarItemPtr& userstatusbuttonToolbarItem() const { return userstatusbuttonToolbarItem_; }
    const std::shared_ptr<UnencryptedSipMark>& unencryptedMark() const { return unencryptedMark_; }
    const plat::ToolbarItemPtr& switchCameraToolbarItem() const { return switchCameraToolbarItem_; }
    const plat::ToolbarItemPtr& localCameraToolbarItem() const { return localCameraToolbarItem_; }
    const plat::ToolbarItemPtr& dailpadToolbarItem() const { return dailpadToolbarItem_; }
    const std::shared_ptr<OVSearchTextField>& toolbarSearchView() const { return toolbarSearchView_; }
    // The picture of the user button when set; otherwise the signed-in
    // user's avatar (initials on the colour of their id, or their photo).
    void setUserHeadImage(plat::ImagePtr image) { userHeadImage_ = std::move(image); }
    const std::shared_ptr<OVAvatarImageView>& ownAvatar() const { return ownAvatar_; }

private:
    plat::ToolbarItemPtr imageItem(const std::string& identifier, const std::string& label, const std::string& tip,
                                   plat::ImagePtr image, void (ToolbarActions::*action)());
    plat::ToolbarItemPtr userInfoItem(const std::string& identifier);
    plat::ToolbarItemPtr userStatusItem(const std::string& identifier);
    plat::ToolbarItemPtr searchItem(const std::string& identifier);

    Links links_;
    std::shared_ptr<plat::Toolbar> toolbar_;
    plat::ToolbarItemPtr userHeadToolbarItem_;
    std::shared_ptr<OVTextField> userinfoToolbarItem_;
    std::shared_ptr<AgentStatusButton> userstatusToolbarItem_;
    std::shared_ptr<BTRImageView> imageStatus_;
    std::shared_ptr<PhoneOfflineMark> offlineMark_;
    std::shared_ptr<UnencryptedSipMark> unencryptedMark_;
    plat::ToolbarItemPtr userstatusbuttonToolbarItem_;
    plat::ToolbarItemPtr switchCameraToolbarItem_;
    plat::ToolbarItemPtr localCameraToolbarItem_;
    plat::ToolbarItemPtr dailpadToolbarItem_;
    std::shared_ptr<OVSearchTextField> toolbarSearchView_;
    std::shared_ptr<ToolbarSearchRelay> searchRelay_;
    plat::ImagePtr userHeadImage_;
    std::shared_ptr<OVAvatarImageView> ownAvatar_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
    std::string ownAvatarShows_;  // what the user button shows, as logged
    // The signed-in user's avatar on the user button: her photo uploaded in
    // this session, else her directory picture, else her initials as the
    // directory names her (never her number), drawn
    // again whenever the directory, her names or her photo change.
    void showOwnAvatar();
    void followOwnAvatarChanges();
    void showDirectoryPicture(const std::string& callId);
    void logOwnAvatar(const std::string& shown);
};

}  // namespace lumoro
