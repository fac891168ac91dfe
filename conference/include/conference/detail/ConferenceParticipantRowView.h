#pragma once
// The row view of one conference member: avatar, name, role ("Creator" for
// the row just under the header, "Member" for the others) and four buttons
// (switch the conference video to the member, mute or unmute, remove,
// invite again) that hand the press to the screen owning the list, which
// decides and acts. The mute button swaps its images while the member is
// muted. The row draws the avatar, the name and the buttons itself; a
// button becomes a view of its own only once it is used (see
// ConferenceMemberButton). The role is a status field (the chat screens'
// when linked) the row holds and draws, fitted to its text. Reused under
// the identifier "row".

#include <memory>
#include <string>

#include "conference/detail/ConferenceMemberButton.h"
#include "conference/links/ConferenceDirectory.h"
#include "conference/links/ConferenceStatusField.h"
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
    // What makes the status field (unset: a plain one); taken when the row first shows an item.
    void setStatusFieldMaker(ConferenceStatusFieldMaker maker) { statusMaker_ = std::move(maker); }

    void switchVideoMemberPressed();
    void muteMemberPressed();
    void kickMemberPressed();
    void inviteMemberPressed();

    void redrawRow() override;
    void drawRect(const plat::Rect& dirty) override;
    void mouseDown(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    void setBlocked(bool) {}

    // The picture shown as the avatar: the member's own, rounded, or the placeholder.
    const plat::ImagePtr& avatarImage() const { return avatar_; }
    const std::string& nameText() const { return name_; }
    std::string statusText() const;
    // The status field, once the row has shown an item (null before).
    OVTextField* statusField() const { return status_ ? &status_->field() : nullptr; }
    // The buttons' views, made when first asked for.
    const std::shared_ptr<OVImageButton>& muteMemberButton() { return mute_->view(); }
    const std::shared_ptr<OVImageButton>& kickMemberButton() { return kick_->view(); }
    const std::shared_ptr<OVImageButton>& reinviteMemberButton() { return reinvite_->view(); }
    const std::shared_ptr<OVImageButton>& switchVideoMemberButton() { return switchVideo_->view(); }

private:
    std::shared_ptr<ConferenceParticipantItem> participant() const;
    void showPicture(plat::ImagePtr picture);
    std::unique_ptr<ConferenceMemberButton> makeButton(double x, plat::ImagePtr normal, plat::ImagePtr others,
                                                       void (ConferenceParticipantRowView::*pressed)());

    std::shared_ptr<ConferenceDirectory> directory_;
    plat::ImagePtr avatar_;
    std::string name_;
    ConferenceStatusFieldMaker statusMaker_;
    std::unique_ptr<ConferenceStatusField> status_;
    void fitStatusField();
    // In drawing order, left to right.
    std::unique_ptr<ConferenceMemberButton> switchVideo_, mute_, kick_, reinvite_;
    // A button the row was pressed in before it had a view: it hears of the release too.
    std::shared_ptr<OVImageButton> pressedButton_;
    // Bumped by every redraw, so a picture that arrives for an earlier item is dropped.
    uint64_t pictureRequest_ = 0;
};

}  // namespace lumoro
