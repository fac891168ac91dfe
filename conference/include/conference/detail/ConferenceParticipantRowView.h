#pragma once
// The row view of one conference member: avatar, name, role ("Creator" for
// the row just under the header, "Member" for the others) and four buttons
// (switch the conference video to the member, mute or unmute, remove,
// invite again) that hand the press to the screen owning the list, which
// decides and acts. The mute button swaps its images while the member is
// muted. The row draws the avatar and both texts itself: only the buttons
// are views of their own. Reused under the identifier "row".

#include <memory>
#include <string>

#include "conference/links/ConferenceDirectory.h"
#include "platform/ui/View.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/lists/OVRowView.h"

namespace lumoro {

class ConferenceParticipantItem;

class ConferenceParticipantRowView : public OVRowView {
public:
    static constexpr const char* kIdentifier = "row";
    static constexpr double kHeight = 56;

    using OVRowView::OVRowView;
    void initialize() override;

    // The directory the avatars come from (may be null).
    void setDirectory(std::shared_ptr<ConferenceDirectory> directory) { directory_ = std::move(directory); }

    void switchVideoMemberPressed();
    void muteMemberPressed();
    void kickMemberPressed();
    void inviteMemberPressed();

    void redrawRow() override;
    void drawRect(const plat::Rect& dirty) override;
    void setBlocked(bool) {}

    // The picture shown as the avatar: the member's own, rounded, or the placeholder.
    const plat::ImagePtr& avatarImage() const { return avatar_; }
    const std::string& nameText() const { return name_; }
    const std::string& statusText() const { return status_; }
    const std::shared_ptr<OVImageButton>& muteMemberButton() const { return mute_; }
    const std::shared_ptr<OVImageButton>& kickMemberButton() const { return kick_; }
    const std::shared_ptr<OVImageButton>& reinviteMemberButton() const { return reinvite_; }
    const std::shared_ptr<OVImageButton>& switchVideoMemberButton() const { return switchVideo_; }

private:
    std::shared_ptr<ConferenceParticipantItem> participant() const;
    void showPicture(plat::ImagePtr picture);

    std::shared_ptr<ConferenceDirectory> directory_;
    plat::ImagePtr avatar_;
    std::string name_;
    std::string status_;
    std::shared_ptr<OVImageButton> mute_, kick_, reinvite_, switchVideo_;
    // Bumped by every redraw, so a picture that arrives for an earlier item is dropped.
    uint64_t pictureRequest_ = 0;
};

}  // namespace lumoro
