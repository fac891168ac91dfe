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
// when it answers (at once when the screen has none). On a secret profile
// the key row ends in the key picture and the timer row in the current
// self-destruct time with a pop-up marker, refreshed once a new time was
// chosen. The shared-media row is the screen's own when it makes one (with
// the media count), told the conversation at every user shown. The coordinate
// system is not flipped; rows are placed downwards from the top at x 170.
// Main thread only.

#include <memory>
#include <string>

#include "directory/ui/UserInfoPanelController.h"
#include "platform/ui/Image.h"
#include "uikit/views/OVView.h"

namespace plat {
class ImageView;
}

namespace lumoro {

class OVTextField;
class UserInfoShortButtonView;
class OwnProfileCheckBox;

class UserInfoContainerView : public OVView {
public:
    static constexpr double kRowX = 170;
    // A row's least width, and the margin it keeps to the panel's right edge then.
    static constexpr double kLeastRowWidth = 250, kRowRightMargin = 20;

    using OVView::OVView;
    void initialize() override;

    static constexpr double kKeyPictureSide = 20;

    // Also takes the screen's own shared-media row, when it makes one.
    void setController(UserInfoPanelController* controller);
    UserInfoPanelController* controller() const { return controller_; }
    void setUser(const UserInfoPanelUser& user);
    const UserInfoPanelUser& user() const { return user_; }
    void buildPage();
    // The secret chat's key picture: the identicon of the SHA-1 of its key,
    // 20 by 20; none while no key is agreed.
    plat::ImagePtr createEncryptedImage() const;
    // The timer row's self-destruct time, grey, with the pop-up marker.
    void buildTTLTitle();
    const std::shared_ptr<plat::ImageView>& imageForKey() const { return imageForKey_; }
    const std::shared_ptr<OVTextField>& ttlTitle() const { return ttlTitle_; }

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
    void addRow(const std::shared_ptr<UserInfoShortButtonView>& made);
    double rowWidth() const;
    void startSecretChat();

    UserInfoPanelController* controller_ = nullptr;
    UserInfoPanelUser user_;
    std::shared_ptr<OVTextField> name_;
    std::shared_ptr<UserInfoShortButtonView> sendMessage_, shareContact_, sharedMedia_, startSecret_, profilePhoto_,
        importContacts_, encryptedKey_, setTTL_, deleteSecret_;
    std::shared_ptr<OVView> phone_;
    std::shared_ptr<OVTextField> phoneText_;
    std::shared_ptr<OwnProfileCheckBox> notifications_;
    std::shared_ptr<plat::ImageView> imageForKey_;
    std::shared_ptr<OVTextField> ttlTitle_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
