#pragma once
// The row view of one conference member: avatar, name, role ("Creator" for
// the row just under the header, "Member" for the others) and four buttons
// (switch the conference video to the member, mute or unmute, remove,
// invite again) that hand the press to the screen owning the list, which
// decides and acts. The mute button swaps its images while the member is
// muted. Reused under the identifier "row".

#include <memory>

#include "conference/links/ConferenceDirectory.h"
#include "platform/ui/View.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/lists/OVRowView.h"
#include "uikit/text/OVTextField.h"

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

    const std::shared_ptr<plat::ImageView>& avatarImageView() const { return avatar_; }
    const std::shared_ptr<OVTextField>& nameTextField() const { return name_; }
    const std::shared_ptr<OVTextField>& statusTextField() const { return status_; }
    const std::shared_ptr<OVImageButton>& muteMemberButton() const { return mute_; }
    const std::shared_ptr<OVImageButton>& kickMemberButton() const { return kick_; }
    const std::shared_ptr<OVImageButton>& reinviteMemberButton() const { return reinvite_; }
    const std::shared_ptr<OVImageButton>& switchVideoMemberButton() const { return switchVideo_; }

private:
    std::shared_ptr<ConferenceParticipantItem> participant() const;
    void showPicture(plat::ImagePtr picture);

    std::shared_ptr<ConferenceDirectory> directory_;
    std::shared_ptr<plat::ImageView> avatar_;
    std::shared_ptr<OVTextField> name_;
    std::shared_ptr<OVTextField> status_;
    std::shared_ptr<OVImageButton> mute_, kick_, reinvite_, switchVideo_;
    // Bumped by every redraw, so a picture that arrives for an earlier item is dropped.
    uint64_t pictureRequest_ = 0;
};

}  // namespace lumoro
