#include "conference/detail/ConferenceParticipantRowView.h"

#include "../screens/ConferenceScreenSupport.h"
#include "conference/detail/ConferenceMainUIViewController.h"
#include "conference/detail/ConferenceParticipantItem.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/images/OVImageUtils.h"

namespace lumoro {
namespace {

constexpr double kButtonSide = 30;
constexpr double kParticipantAvatarSide = 44;

// The picture of a member without one, read from the bundle once: every
// shown row asks for it on each redraw.
plat::ImagePtr placeholderPicture() {
    static const plat::ImagePtr picture = imageNamed("TabIconContacts");
    return picture;
}

}  // namespace

void ConferenceParticipantRowView::initialize() {
    OVRowView::initialize();
    using conference_screens::imageButton;
    std::weak_ptr<ConferenceParticipantRowView> weak =
        std::static_pointer_cast<ConferenceParticipantRowView>(shared_from_this());
    auto forward = [weak](void (ConferenceParticipantRowView::*method)()) {
        return [weak, method] {
            if (auto self = weak.lock()) ((*self).*method)();
        };
    };
    avatar_ = std::make_shared<plat::ImageView>(plat::Rect(50, 3, kParticipantAvatarSide, kParticipantAvatarSide));
    name_ = conference_screens::plainLabel();
    name_->setFrame(plat::Rect(106, 26, 100, 20));
    name_->setFont(plat::Font::named("HelveticaNeue", 13));
    status_ = conference_screens::plainLabel();
    status_->setFrame(plat::Rect(106, 7, 100, 18));
    status_->setFont(plat::Font::named("HelveticaNeue", 12));
    status_->setTextColor(plat::Color::rgb255(160, 160, 160));
    switchVideo_ = imageButton(plat::Rect(220, 10, kButtonSide, kButtonSide),
                               image_icon_conference_member_video_nor(), image_icon_conference_member_video_pressed(),
                               forward(&ConferenceParticipantRowView::switchVideoMemberPressed));
    mute_ = imageButton(plat::Rect(255, 10, kButtonSide, kButtonSide), image_icon_conference_member_mute_nor(),
                        image_icon_conference_member_mute_pressed(),
                        forward(&ConferenceParticipantRowView::muteMemberPressed));
    kick_ = imageButton(plat::Rect(290, 10, kButtonSide, kButtonSide), image_icon_conference_member_delete_nor(),
                        image_icon_conference_member_delete_pressed(),
                        forward(&ConferenceParticipantRowView::kickMemberPressed));
    reinvite_ = imageButton(plat::Rect(325, 10, kButtonSide, kButtonSide), image_icon_conference_member_invite_nor(),
                            image_icon_conference_member_invite_pressed(),
                            forward(&ConferenceParticipantRowView::inviteMemberPressed));
    for (const plat::ViewPtr& view : std::initializer_list<plat::ViewPtr>{avatar_, name_, status_, mute_, kick_,
                                                                          reinvite_, switchVideo_})
        addSubview(view);
}

std::shared_ptr<ConferenceParticipantItem> ConferenceParticipantRowView::participant() const {
    return std::dynamic_pointer_cast<ConferenceParticipantItem>(rowItem());
}

void ConferenceParticipantRowView::switchVideoMemberPressed() {
    if (auto item = participant())
        if (auto screen = item->viewController()) screen->switchParticipantByItem(item);
}

void ConferenceParticipantRowView::muteMemberPressed() {
    if (auto item = participant())
        if (auto screen = item->viewController()) screen->muteParticipantByItem(item);
}

void ConferenceParticipantRowView::kickMemberPressed() {
    if (auto item = participant())
        if (auto screen = item->viewController()) screen->kickParticipantByItem(item);
}

void ConferenceParticipantRowView::inviteMemberPressed() {
    if (auto item = participant())
        if (auto screen = item->viewController()) screen->inviteParticipantByItem(item);
}

void ConferenceParticipantRowView::showPicture(plat::ImagePtr picture) {
    if (picture) avatar_->setImage(OVImageUtils::roundedImageNew(picture, picture->size()));
    else avatar_->setImage(placeholderPicture());
}

void ConferenceParticipantRowView::redrawRow() {
    auto item = participant();
    kick_->setHidden(false);
    using conference_screens::setImages;
    if (item && item->mIsMuted)
        setImages(*mute_, image_icon_conference_member_mute_pressed(), image_icon_conference_member_mute_nor());
    else
        setImages(*mute_, image_icon_conference_member_mute_nor(), image_icon_conference_member_mute_pressed());

    uint64_t request = ++pictureRequest_;
    showPicture(nullptr);
    if (item && item->user() && directory_) {
        std::weak_ptr<ConferenceParticipantRowView> weak =
            std::static_pointer_cast<ConferenceParticipantRowView>(shared_from_this());
        directory_->headImage(*item->user(), [weak, request](plat::ImagePtr picture) {
            if (!picture) return;
            plat::dispatchMain([weak, request, picture] {
                auto self = weak.lock();
                if (self && self->pictureRequest_ == request) self->showPicture(picture);
            });
        });
    }
    // Names are shown as plain text: markup in a directory name stays as typed.
    name_->setStringValue(item && item->user() ? item->user()->getName() : std::string());
    name_->sizeToFit();
    status_->setStringValue(LocalizedStringTable::lookup(row() == 1 ? "Conference.Creator" : "Conference.Member"));
    status_->sizeToFit();
    setNeedsDisplay(true);
}

void ConferenceParticipantRowView::drawRect(const plat::Rect& dirty) {
    OVRowView::drawRect(dirty);
    if (auto* context = plat::GraphicsContext::current())
        context->fillRect(plat::Rect(40, 0, frame().size.width - 80, 1), plat::Color::rgb255(230, 230, 230));
}

}  // namespace lumoro
