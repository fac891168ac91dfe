#pragma once
// The large avatar of the information screens whose photo the signed-in
// user may change (the own profile, a group chat's or a broadcast list's
// header, the conference header). Beside the avatar view it offers a
// context menu to update, remove or cancel the update of the photo, the
// picture picker with a minimum-size check, the hand-over of the chosen
// picture as JPEG to the photo upload, and a dark round overlay with a
// circular progress and its cancel control while an update runs. Updates
// in progress are kept in a process-wide table by the view's id, so a view
// made later for the same chat or user shows the running update again.
// Main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/images/AvatarUpdaterItem.h"
#include "media/images/OVAvatarImageView.h"
#include "platform/ui/Menu.h"
#include "uikit/animation/OVCircularProgress.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class ChatAvatarImageView : public OVAvatarImageView {
public:
    enum SourceType : int32_t { OwnProfile = 0, GroupChat = 1, BroadcastList = 2 };
    static constexpr double kMinPhotoSide = 100;
    static constexpr float kJpegFactor = 0.7f;
    static constexpr double kOverlayOpacity = 0.8;
    static constexpr double kFadeDuration = 0.4;
    static constexpr double kMaxOutputSide = 640;

    // Use make(), or one of the presets (the overlay needs the view's pointer).
    explicit ChatAvatarImageView(plat::Rect frame);
    ~ChatAvatarImageView() override;
    static std::shared_ptr<ChatAvatarImageView> make(plat::Rect frame);
    static std::shared_ptr<ChatAvatarImageView> standartUserInfoAvatar();  // 130 points
    static std::shared_ptr<ChatAvatarImageView> standardConfAvatar();      // 80 points

    int32_t sourceType() const { return sourceType_; }
    void setSourceType(int32_t type) { sourceType_ = type; }
    // Whether the user shown is the signed-in user's own record.
    bool showsOwnUser() const { return showsOwnUser_; }
    void setShowsOwnUser(bool own) { showsOwnUser_ = own; }
    const std::shared_ptr<OVCircularProgress>& progress() const { return progress_; }
    const std::shared_ptr<OVView>& progressContainer() const { return progressContainer_; }
    const AvatarUpdaterItemPtr& updaterItem() const { return updaterItem_; }

    // The menu's entries: (localisation key, action).
    struct MenuEntry {
        std::string key;
        std::function<void()> action;
    };
    std::vector<MenuEntry> contextMenuEntries();
    void rightMouseDown(const plat::Event& event) override;
    // What a left click does (its owner opens the picture); none: nothing.
    void setClickHandler(std::function<void()> click) { click_ = std::move(click); }
    void mouseDown(const plat::Event& event) override;

    // Opens the picture picker over the view's window.
    void showUpdateChatPhotoBox();
    // The picker's end: acts on code 1 only; a picture under 100 points on
    // either side is refused with an alert.
    void pictureTakerValidated(int code, const plat::ImagePtr& picture);
    // A picture starts an update; none (a removal) only settles the progress.
    void updateChatPhoto(const plat::ImagePtr& picture);
    void startUploading(AvatarUpdaterItemPtr item, bool animated);
    void endUploading();
    void cancelUploading();
    void calcProgress();
    // The upload's end: done, the avatar shows the new picture; failed, it
    // keeps its own and an alert says so; either way the overlay goes. An own
    // photo done is handed to every place that shows the own avatar (OwnPicture).
    void uploadEnded();
    int32_t lockId() const;
    // Shows the update running for this view's id again, or none; a view of
    // the own record shows the photo uploaded in this session over the others.
    void rebuild();
    using OVAvatarImageView::rebuild;
    // A view of the own record (OwnProfile, showsOwnUser) shows the photo
    // uploaded in this session, if any.
    void showOwnUploadedPicture();

    // The running updates by id.
    static std::map<int32_t, AvatarUpdaterItemPtr>& lockDictionary();

private:
    void makeOverlay();

    int32_t sourceType_ = GroupChat;
    bool showsOwnUser_ = false;
    std::shared_ptr<OVCircularProgress> progress_;
    std::shared_ptr<OVView> progressContainer_;
    AvatarUpdaterItemPtr updaterItem_;
    plat::ImagePtr uploadingPicture_;  // shown once its upload is done
    std::function<void()> click_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};
using ChatAvatarImageViewPtr = std::shared_ptr<ChatAvatarImageView>;

}  // namespace lumoro
