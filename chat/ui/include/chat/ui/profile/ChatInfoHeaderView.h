#pragma once
// The first row of a group chat's information panel, 330 points high, not
// flipped (W its width, C = W - 286): the chat's picture (130 points at
// (30, H - 160)), its title (editable in mode 1, a 1-point line under it
// while editing), the created-by line naming the chat's admin with a link
// to their page, the set-photo, add-members and shared-media rows at x 170
// (y H - 146, 42 lower, 72 lower again) and the notifications row with its
// switch at (30, shared-media y - 60). Main thread only.
//
// The switch applies and stores the conversation's new mute_until (a mute
// lasts a year), so what it shows is what a reload reads back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/ui/conversation/ChatInfoLinks.h"
#include "schema/Schema.h"
#include "uikit/lists/OVRowView.h"

namespace lumoro {

class ChatAvatarImageView;
class ChatInfoNotificationView;
class OVHyperlinkTextField;
class OVTextField;
class UserInfoShortButtonView;

// What the header needs of its panel.
class ChatInfoHeaderOwner {
public:
    virtual ~ChatInfoHeaderOwner() = default;
    virtual std::shared_ptr<SVChat> chat() const = 0;
    virtual std::shared_ptr<TL_broadcast> broadcast() const { return nullptr; }
    virtual void save() = 0;
    virtual const ChatInfoLinks& links() const = 0;
};

class ChatInfoHeaderView : public OVRowView {
public:
    static constexpr int32_t kMaxMembersToAdd = 199;

    using OVRowView::OVRowView;
    void initialize() override;

    void setController(ChatInfoHeaderOwner* controller) { controller_ = controller; }
    ChatInfoHeaderOwner* controller() const { return controller_; }
    // Fills the header from the panel's chat and its full information.
    virtual void reload();
    // The header draws from its own fields, which reload() refills: a list
    // rebuild that hands it its fixed row again leaves it as it is.
    bool needsDisplayWhenReloadedWith(const OVRowItemPtr& item) const override { return item != rowItem(); }
    // 0 viewing, 1 editing the title.
    void setType(int32_t type);
    int32_t type() const { return type_; }
    std::string title() const;
    // Return in the title: the panel saves.
    void enter();

    // The rows' actions.
    void addMembers();
    void showSharedMedia();
    void notificationSwitched(bool on);
    // The created-by line's link ("USER_PROFILE:<admin id>"), opened by a click on the name.
    const std::string& creatorLink() const { return creatorLink_; }
    void openCreatorProfile();

    const std::shared_ptr<SVChatFull>& fullChat() const { return fullChat_; }
    void setFullChat(std::shared_ptr<SVChatFull> chat) { fullChat_ = std::move(chat); }
    const std::shared_ptr<ChatAvatarImageView>& avatarImageView() const { return avatar_; }
    // Shows the chat's photo in the picture viewer.
    void showChatPicture();
    const std::shared_ptr<OVTextField>& nameTextField() const { return name_; }
    const std::shared_ptr<OVView>& nameLiveView() const { return nameLine_; }
    const std::shared_ptr<OVHyperlinkTextField>& createdByTextField() const { return createdBy_; }
    const std::shared_ptr<UserInfoShortButtonView>& setGroupPhotoButton() const { return setPhoto_; }
    const std::shared_ptr<UserInfoShortButtonView>& addMembersButton() const { return addMembers_; }
    const std::shared_ptr<UserInfoShortButtonView>& sharedMediaButton() const { return sharedMedia_; }
    const std::shared_ptr<ChatInfoNotificationView>& notificationView() const { return notifications_; }

protected:
    void layoutName();
    // A header without the created-by line keeps it hidden in both modes.
    void setShowsCreator(bool shows) { showsCreator_ = shows; }
    std::shared_ptr<TL_conversation> chatDialog() const;

private:
    ChatInfoHeaderOwner* controller_ = nullptr;
    int32_t type_ = 0;
    bool showsCreator_ = true;
    std::shared_ptr<SVChatFull> fullChat_;
    std::string creatorLink_;
    std::shared_ptr<ChatAvatarImageView> avatar_;
    std::shared_ptr<OVView> nameLine_;
    std::shared_ptr<OVTextField> name_;
    std::shared_ptr<OVHyperlinkTextField> createdBy_;
    std::shared_ptr<UserInfoShortButtonView> setPhoto_, addMembers_, sharedMedia_;
    std::shared_ptr<ChatInfoNotificationView> notifications_;
};

}  // namespace lumoro
