#pragma once
// The right pane's profile of one chat user: the picture, the viewing panel
// (name and phone row) or the editing panel, and the navigation bar's right
// buttons by the user's kind and the screen's state (0 viewing, 1 editing
// the names, 2 adding the user to the contacts).
//
// Save and Done answer once: the own names apply at once (the users
// manager announces them), a contact's import is answered by the contacts
// manager, which has no request to send and answers that it failed; the
// screen then returns to viewing and says so under the name. Main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/ui/conversation/UserInfoEditContainerView.h"
#include "chat/ui/messagelist/OVStatusTextField.h"
#include "chat/ui/profile/UserInfoLinks.h"
#include "schema/Schema.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class ChatAvatarImageView;
class NewContactsManager;
class OVBackButton;
class OVTextButton;
class OVTextField;
class UserInfoPhoneView;
class UserInfoContainerView;
class UsersManager;

class UserInfoViewController : public OVViewController, public UserInfoEditOwner, public OVStatusTextFieldProtocol {
public:
    enum State : int32_t { Viewing = 0, Editing = 1, Adding = 2 };

    // None: the shared users and contacts managers.
    explicit UserInfoViewController(plat::Rect frame = {}, UsersManager* users = nullptr,
                                    NewContactsManager* contacts = nullptr);
    ~UserInfoViewController() override;
    void loadView() override;

    // The rows' actions beyond the chat screens (set before the first user).
    void setLinks(UserInfoLinks links) { links_ = std::move(links); }
    // Called with each new right navigation view (a screen that shows this
    // one for the pane takes it over).
    void setRightViewObserver(std::function<void(const std::shared_ptr<OVView>&)> observer) {
        rightViewObserver_ = std::move(observer);
    }
    const UserInfoLinks& links() const { return links_; }
    // The body with the action rows, the phone and the notifications rows.
    const std::shared_ptr<UserInfoContainerView>& panel() const { return panel_; }

    // Whether the next user comes from a group's information screen: the
    // back button then says it returns there.
    void setOpenedFromInfo(bool fromInfo) { openedFromInfo_ = fromInfo; }
    void setUser(std::shared_ptr<SVUser> user) { setUser(std::move(user), nullptr); }
    void setUser(std::shared_ptr<SVUser> user, std::shared_ptr<TL_conversation> conversation);
    void setState(int32_t state);
    // The right slot's buttons for the user's kind and the state.
    std::shared_ptr<OVView> generateRightHeaderButtons();
    void successDeleteContact() override;
    std::shared_ptr<plat::View> confirmButtons() const override { return rightNavigationBarView(); }
    // The button titled with that key on the right slot, or none.
    std::shared_ptr<OVTextButton> rightButton(const std::string& key) const;
    // Its titles' keys, left to right.
    std::vector<std::string> rightButtonKeys() const { return rightKeys_; }

    const std::shared_ptr<SVUser>& user() const { return user_; }
    const std::shared_ptr<TL_conversation>& conversation() const { return conversation_; }
    int32_t state() const { return state_; }
    bool isSecretProfile() const;
    const std::shared_ptr<UserInfoEditContainerView>& editContainer() const { return editContainer_; }
    const std::shared_ptr<OVView>& normalContainer() const { return normalContainer_; }
    const std::shared_ptr<UserInfoPhoneView>& phoneView() const { return phoneView_; }
    const std::shared_ptr<OVTextField>& notice() const { return notice_; }
    // Under the name: the user's last-seen text (none on the own page),
    // following USER_STATUS.
    const std::shared_ptr<OVStatusTextField>& statusLine() const { return statusLine_; }
    // The status line's text was replaced: logged, and the line fitted to it.
    void OVStatusTextFieldDidChanged(OVStatusTextField& field) override;
    // The user's 130-point picture; a click shows it in the picture viewer.
    const std::shared_ptr<ChatAvatarImageView>& avatarImageView() const { return avatarImageView_; }
    const std::shared_ptr<OVBackButton>& backButton() const { return backButton_; }
    // Shows the user's big picture in the picture viewer.
    void showPicture();
    void navigationGoBack();

private:
    void saveOwnName();
    void saveContact();
    void importFailed();
    void userNameChanged(const std::shared_ptr<SVUser>& user);
    void showInPanel();
    void showBackButton();
    void showRightButtons(bool animated);
    UsersManager& users() const;
    NewContactsManager& contacts() const;

    class PanelScreen;
    UsersManager* users_;
    NewContactsManager* contacts_;
    UserInfoLinks links_;
    std::function<void(const std::shared_ptr<OVView>&)> rightViewObserver_;
    std::shared_ptr<UserInfoContainerView> panel_;
    std::unique_ptr<PanelScreen> panelScreen_;
    std::shared_ptr<SVUser> user_;
    std::shared_ptr<TL_conversation> conversation_;
    int32_t state_ = Viewing;
    std::shared_ptr<OVView> normalContainer_;
    std::shared_ptr<OVTextButton> nameLabel_;
    std::shared_ptr<UserInfoPhoneView> phoneView_;
    std::shared_ptr<OVTextField> notice_;
    std::shared_ptr<OVStatusTextField> statusLine_;
    std::shared_ptr<UserInfoEditContainerView> editContainer_;
    std::shared_ptr<ChatAvatarImageView> avatarImageView_;
    std::shared_ptr<OVBackButton> backButton_;
    bool openedFromInfo_ = false;
    std::vector<std::string> rightKeys_;
    std::vector<std::shared_ptr<OVTextButton>> rightButtons_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
