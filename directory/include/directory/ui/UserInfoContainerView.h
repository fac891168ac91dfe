#pragma once
// The body of a chat user's information screen: the name, a column of
// action rows, the phone row and the notifications row. Which rows show
// depends on whether the user is the own record, a contact, or another
// user, and whether the screen was opened for a secret chat:
//
//   row               own   contact  other  secret
//   send message      yes   yes      yes    yes
//   share contact     yes   yes      no     for a contact
//   shared media      no    yes      yes    yes
//   photo, import     yes   no       no     no
//   start secret      no    yes      yes    no
//   key, timer, del.  no    no       no     yes
//   notifications     no    yes      yes    no
//
// The start-secret-chat row locks while its operation runs and unlocks
// when it answers (at once when the screen has none). The coordinate
// system is not flipped; rows are placed downwards from the top at x 170.
// Main thread only.

#include <memory>
#include <string>

#include "directory/ui/UserInfoPanelController.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVTextField;
class UserInfoShortButtonView;
class OwnProfileCheckBox;

class UserInfoContainerView : public OVView {
public:
    static constexpr double kRowX = 170;

    using OVView::OVView;
    void initialize() override;

    void setController(UserInfoPanelController* controller) { controller_ = controller; }
    UserInfoPanelController* controller() const { return controller_; }
    void setUser(const UserInfoPanelUser& user);
    const UserInfoPanelUser& user() const { return user_; }
    void buildPage();

    const std::shared_ptr<OVTextField>& nameTextView() const { return name_; }
    const std::shared_ptr<UserInfoShortButtonView>& sendMessageButton() const { return sendMessage_; }
    const std::shared_ptr<UserInfoShortButtonView>& shareContactButton() const { return shareContact_; }
    const std::shared_ptr<UserInfoShortButtonView>& sharedMediaButton() const { return sharedMedia_; }
    const std::shared_ptr<UserInfoShortButtonView>& startSecretChatButton() const { return startSecret_; }
    const std::shared_ptr<UserInfoShortButtonView>& setProfilePhotoButton() const { return profilePhoto_; }
    const std::shared_ptr<UserInfoShortButtonView>& importContacts() const { return importContacts_; }
    const std::shared_ptr<UserInfoShortButtonView>& encryptedKeyButton() const { return encryptedKey_; }
    const std::shared_ptr<UserInfoShortButtonView>& setTTLButton() const { return setTTL_; }
    const std::shared_ptr<UserInfoShortButtonView>& deleteSecretChatButton() const { return deleteSecret_; }
    const std::shared_ptr<OVView>& phoneView() const { return phone_; }
    const std::shared_ptr<OwnProfileCheckBox>& notificationView() const { return notifications_; }
    const std::shared_ptr<OVTextField>& phoneText() const { return phoneText_; }

private:
    std::shared_ptr<UserInfoShortButtonView> row(const char* key, std::function<void()> tap);
    void startSecretChat();

    UserInfoPanelController* controller_ = nullptr;
    UserInfoPanelUser user_;
    std::shared_ptr<OVTextField> name_;
    std::shared_ptr<UserInfoShortButtonView> sendMessage_, shareContact_, sharedMedia_, startSecret_, profilePhoto_,
        importContacts_, encryptedKey_, setTTL_, deleteSecret_;
    std::shared_ptr<OVView> phone_;
    std::shared_ptr<OVTextField> phoneText_;
    std::shared_ptr<OwnProfileCheckBox> notifications_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
