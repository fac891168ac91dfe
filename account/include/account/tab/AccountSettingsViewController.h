#pragma once
// The account tab of the main window's left column: the user's photo and
// name over a list of rows that open screens and menus (profile editing,
// photo, video resolution, peer-to-peer audio, call-center screens, the
// secondary SIP accounts, documents, personal upload, remote control, the
// two pages of the settings window). Rows 7 and 8 show only for permission
// type 1 with the call-center or ring-group flag; the flags are read once,
// when the list is built. Edit mode (state 1) shows a first/last name editor.
// The switch, animated, slides the row list to its new place and fades the
// editor and the name line over 0.2 s (ease-out); the row's title and the
// editor's names change at once, the list's place, the editor's hidden
// state and the caret at the end of the first name once it has ended.
#include <memory>
#include <string>
#include <vector>

#include "account/tab/AccountTabLinks.h"
#include "account/tab/UserInfoShortButtonView.h"
#include "platform/core/Value.h"
#include "platform/ui/View.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

struct AccountContext;
class OVMenuPopover;
class PersonalFileUpload;
class UnencryptedSipMark;
class VideoResolutionChoice;

class AccountSettingsViewController : public OVViewController {
public:
    static constexpr double kListTop = 210;
    static constexpr double kEditorTop = 158;
    static constexpr double kEditorHeight = 84;
    static constexpr size_t kNameLimit = 30;  // UTF-16 units
    static constexpr double kAvatarSize = 130;
    static constexpr double kMinPhotoSide = 100;  // a smaller picture is refused

    AccountSettingsViewController(plat::Rect frame, AccountContext& context, AccountTabLinks links = {});
    ~AccountSettingsViewController() override;

    void loadView() override;
    std::shared_ptr<FlippedView> defaultContainerView();
    std::shared_ptr<FlippedView> editContainerView();
    void viewWillAppear(bool animated) override;

    static constexpr double kSwitchSeconds = 0.2;

    int state() const { return state_; }
    // Not animated: the end state at once.
    void setState(int state, bool animated);
    // Told the state once a switch has ended (an animated one, its animations).
    void setModeSwitchObserver(std::function<void(int state)> observer) { switchObserver_ = std::move(observer); }
    void enterClick();

    plat::MenuPtr ResolutionMenu();
    plat::MenuPtr AudioP2PMenu();
    void showResolutionMenu();
    void showAudioP2PMenu();
    void uploadFiles(const std::vector<std::string>& paths);
    // The photo row: the picture taker (640 x 640 at most); a picture under
    // 100 points wide or high is refused with an alert.
    void showUpdateChatPhotoBox();
    // Shows a delivered head image round, or "TabIconContacts" for none.
    void showHeadImage(const plat::ImagePtr& picture);

    // The rows shown, in list order, and their title keys.
    const std::vector<std::shared_ptr<UserInfoShortButtonView>>& rows() const { return rows_; }
    const std::vector<std::string>& rowKeys() const { return rowKeys_; }
    std::shared_ptr<UserInfoShortButtonView> rowForKey(const std::string& key) const;

    const std::shared_ptr<FlippedView>& defaultView() const { return defaultView_; }
    const std::shared_ptr<FlippedView>& editView() const { return editView_; }
    const std::shared_ptr<plat::TextField>& nameTextField() const { return nameTextField_; }
    // "Not encrypted" at the top right while SIP runs in clear in place of the listed TLS proxy.
    const std::shared_ptr<UnencryptedSipMark>& unencryptedMark() const { return unencryptedMark_; }
    const std::shared_ptr<plat::TextField>& firstNameField() const { return firstNameField_; }
    const std::shared_ptr<plat::TextField>& lastNameField() const { return lastNameField_; }
    const std::shared_ptr<plat::ImageView>& avatarImageView() const { return avatarImageView_; }
    // The avatar the links made, shown in place of the plain one; or none.
    const std::shared_ptr<BTRImageView>& linkedAvatarView() const { return linkedAvatarView_; }
    const std::shared_ptr<OVMenuPopover>& menuResolutionScreen() const { return menuResolutionScreen_; }
    const std::shared_ptr<VideoResolutionChoice>& resolutionChoice() const { return resolutionChoice_; }
    const std::shared_ptr<plat::ScrollView>& scrollView() const { return scrollView_; }

    // The first `kNameLimit` UTF-16 units of a name, whole characters only.
    static std::string cutName(const std::string& name);

private:
    using Action = std::function<void()>;
    void addRow(FlippedView& list, double& y, const std::string& key, Action action);
    void showMenu(plat::MenuPtr menu, const std::string& rowKey);
    void askForHeadImage(const plat::Value& user);
    AccountNames ownNames() const;
    // The name line: the own names, then the stored display name in brackets.
    std::string ownNameLine() const;
    // The scroller's document covers the row list at `listTop`, and at least the visible height.
    void fitDocumentView(double listTop);
    void animateSwitch(int state, double listTop);
    // Without a running fade; a view without a layer gets one only to be see-through.
    static void setOpacity(plat::View& view, double opacity);
    // The end of the switch to `state`, the row list at `listTop`.
    void finishSwitch(int state, double listTop);

    AccountContext& context_;
    AccountTabLinks links_;
    int state_ = 0;
    // Counts switches: the end of one overtaken by a later one changes nothing.
    uint64_t switchSerial_ = 0;
    std::function<void(int)> switchObserver_;
    std::shared_ptr<plat::ScrollView> scrollView_;
    std::shared_ptr<FlippedView> containerView_, defaultView_, editView_;
    std::shared_ptr<plat::ImageView> avatarImageView_;
    std::shared_ptr<BTRImageView> linkedAvatarView_;
    std::shared_ptr<plat::TextField> nameTextField_, firstNameField_, lastNameField_;
    std::shared_ptr<UnencryptedSipMark> unencryptedMark_;
    std::vector<std::shared_ptr<UserInfoShortButtonView>> rows_;
    std::vector<std::string> rowKeys_;
    AccountNames storedNames_;  // the stored user information's names
    std::string storedDisplayName_;
    // The name line follows the own user's USER_UPDATE_NAME.
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
    std::shared_ptr<OVMenuPopover> menuResolutionScreen_;
    std::shared_ptr<VideoResolutionChoice> resolutionChoice_;
    std::shared_ptr<PersonalFileUpload> upload_;
};

}  // namespace lumoro
