/*
 * Draws one conference member's row and passes clicks on its four buttons to the item's view
 * controller. redrawRow copies the current item's data into the row (avatar, name, status field),
 * and drawRect paints from that copy without asking the item again. Pictures arrive later, so a
 * counter ties each answer to the redraw that asked for it. The row paints the buttons and the
 * status field itself, and therefore also hit-tests the mouse and forwards presses to the button's
 * view. initialize has to run first, because redrawing, painting and mouse handling use the
 * buttons without a null check.
 */
#include "conference/detail/ConferenceParticipantRowView.h"

#include <algorithm>
#include <cmath>

#include "conference/detail/ConferenceMainUIViewController.h"
#include "conference/detail/ConferenceParticipantItem.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextField.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {
namespace {

constexpr double kButtonSide = 30;
constexpr double kParticipantAvatarSide = 44;
constexpr double kTextX = 106;
constexpr double kNameY = 26;
constexpr double kStatusY = 7;

// The picture of a member without one, read from the bundle once: every
// shown row asks for it on each redraw.
plat::ImagePtr placeholderPicture() {
    static const plat::ImagePtr picture = imageNamed("TabIconContacts");
    return picture;
}

const plat::Font& nameFont() {
    static const plat::Font font = plat::Font::named("HelveticaNeue", 13);
    return font;
}

// The picture fitted (never enlarged) and centred in the avatar's square.
plat::Rect avatarRect(const plat::Image& picture) {
    const plat::Rect square(50, 3, kParticipantAvatarSide, kParticipantAvatarSide);
    const plat::Size size = picture.size();
    // The leading 1.0 keeps small pictures at their own size. An 88 by 44 picture gives k = min(1,
    // 0.5, 1) = 0.5, is shown as 44 by 22 and starts at y = 3 + (44 - 22) / 2 = 14. Both
    // dimensions must be above zero; drawRect checks that before calling.
    const double k = std::min({1.0, square.width() / size.width, square.height() / size.height});
    const plat::Size shown{size.width * k, size.height * k};
    return plat::Rect(square.minX() + (square.width() - shown.width) / 2,
                      square.minY() + (square.height() - shown.height) / 2, shown.width, shown.height);
}

// One line of text whose bottom edge is at `y`, set as a label one line
// high would set it: the label's inset above and below the line.
void drawLine(plat::GraphicsContext& context, const std::string& text, double y, double width,
              const plat::Font& font, plat::Color color) {
    if (text.empty()) return;
    // A label's line is as high as its font's line, whatever the text.
    const double lineHeight = std::ceil(font.sizeOfText(std::string()).height);
    const plat::Rect area(kTextX + plat::TextField::kTextInsetX, y + plat::TextField::kTextInsetY, width, lineHeight);
    context.drawText(text, area, {font, color, plat::TextAlignment::Left});
}

}  // namespace

void ConferenceParticipantRowView::initialize() {
    OVRowView::initialize();
    // The buttons start 35 apart and are 30 wide, which leaves a gap of 5: the first ends at 250,
    // the next begins at 255.
    switchVideo_ = makeButton(220, image_icon_conference_member_video_nor(), image_icon_conference_member_video_pressed(),
                              &ConferenceParticipantRowView::switchVideoMemberPressed);
    mute_ = makeButton(255, image_icon_conference_member_mute_nor(), image_icon_conference_member_mute_pressed(),
                       &ConferenceParticipantRowView::muteMemberPressed);
    kick_ = makeButton(290, image_icon_conference_member_delete_nor(), image_icon_conference_member_delete_pressed(),
                       &ConferenceParticipantRowView::kickMemberPressed);
    reinvite_ = makeButton(325, image_icon_conference_member_invite_nor(),
                           image_icon_conference_member_invite_pressed(),
                           &ConferenceParticipantRowView::inviteMemberPressed);
}

std::unique_ptr<ConferenceMemberButton> ConferenceParticipantRowView::makeButton(
    double x, plat::ImagePtr normal, plat::ImagePtr others, void (ConferenceParticipantRowView::*pressed)()) {
    // The row owns its buttons, so a strong reference in the callback would form a cycle.
    // shared_from_this also needs the row to be held by a shared_ptr already, which rules out
    // calling this from the constructor.
    std::weak_ptr<ConferenceParticipantRowView> weak =
        std::static_pointer_cast<ConferenceParticipantRowView>(shared_from_this());
    return std::make_unique<ConferenceMemberButton>(*this, plat::Rect(x, 10, kButtonSide, kButtonSide),
                                                    std::move(normal), std::move(others), [weak, pressed] {
                                                        if (auto self = weak.lock()) ((*self).*pressed)();
                                                    });
}

// Null when the row has no item or an item of another type, so callers test the result.
std::shared_ptr<ConferenceParticipantItem> ConferenceParticipantRowView::participant() const {
    return std::dynamic_pointer_cast<ConferenceParticipantItem>(rowItem());
}

// The item and its controller are looked up at the time of the click, so the action applies to the
// member shown then. Without either, the click does nothing. The three handlers below work the
// same way.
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
    // A null picture selects the shared placeholder, which is drawn without rounding.
    avatar_ = picture ? OVImageUtils::roundedImageNew(picture, picture->size()) : placeholderPicture();
    setNeedsDisplay(true);
}

void ConferenceParticipantRowView::redrawRow() {
    auto item = participant();
    kick_->setHidden(false);
    // A muted member gets the two images swapped, so the button looks pressed while at rest.
    if (item && item->mIsMuted)
        mute_->setImages(image_icon_conference_member_mute_pressed(), image_icon_conference_member_mute_nor());
    else
        mute_->setImages(image_icon_conference_member_mute_nor(), image_icon_conference_member_mute_pressed());

    // The number goes up even when no picture is requested, so it also cancels answers still under
    // way. If request 4 is pending and the row is redrawn as 5, the answer to 4 finds 5 here and
    // is dropped.
    uint64_t request = ++pictureRequest_;
    // The placeholder goes up first, so the previous member's picture does not linger while the
    // new one loads or when there is none.
    showPicture(nullptr);
    if (item && item->user() && directory_) {
        std::weak_ptr<ConferenceParticipantRowView> weak =
            std::static_pointer_cast<ConferenceParticipantRowView>(shared_from_this());
        directory_->headImage(*item->user(), [weak, request](plat::ImagePtr picture) {
            if (!picture) return;
            // The counter is compared on the main queue, not where the answer arrives, so a redraw
            // that happens in between is still noticed.
            plat::dispatchMain([weak, request, picture] {
                auto self = weak.lock();
                if (self && self->pictureRequest_ == request) self->showPicture(picture);
            });
        });
    }
    // Names are shown as plain text: markup in a directory name stays as typed.
    name_ = item && item->user() ? item->user()->getName() : std::string();
    if (!status_) {
        // The callback holds a bare this: a field must not call it after the row is gone, nor
        // before status_ is set, since fitStatusField goes through status_.
        auto changed = [this] { fitStatusField(); };
        status_ = statusMaker_ ? statusMaker_(changed) : nullptr;
        if (!status_) status_ = plainConferenceStatusField(changed);
    }
    // Position alone decides the label: row 1 gets the creator's text and other rows the member's,
    // whatever the item holds.
    status_->setName(LocalizedStringTable::lookup(row() == 1 ? "Conference.Creator" : "Conference.Member"));
    setNeedsDisplay(true);
}

std::string ConferenceParticipantRowView::statusText() const {
    return status_ ? status_->field().stringValue() : std::string();
}

// The field fits its text, within the row's text column.
void ConferenceParticipantRowView::fitStatusField() {
    OVTextField& field = status_->field();
    field.sizeToFit();
    // A frame 300 wide leaves 194, so a text 250 wide is cut to 194. A frame narrower than kTextX
    // gives 0 instead of a negative width.
    const double room = std::max(0.0, frame().size.width - kTextX);
    field.setFrame(plat::Rect(kTextX, kStatusY, std::min(room, field.frame().width()), field.frame().height()));
    setNeedsDisplay(true);
}

void ConferenceParticipantRowView::drawRect(const plat::Rect& dirty) {
    OVRowView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    const double width = frame().size.width;
    context->fillRect(plat::Rect(40, 0, width - 80, 1), plat::Color::rgb255(230, 230, 230));
    // The avatar is unset until the first redrawRow, and a zero dimension would be a divisor in
    // avatarRect.
    if (avatar_ && avatar_->size().width > 0 && avatar_->size().height > 0)
        avatar_->drawInRect(*context, avatarRect(*avatar_));
    drawLine(*context, name_, kNameY, width - kTextX, nameFont(), plat::Color::black());
    if (status_) drawHeldView(*context, status_->field());
    // Over the texts, as the buttons' own views would be.
    for (const auto* button : {switchVideo_.get(), mute_.get(), kick_.get(), reinvite_.get()})
        button->drawInRow(*context);
}

void ConferenceParticipantRowView::mouseDown(const plat::Event& e) {
    // An earlier press is forgotten first, so the coming release reaches a button only if this
    // press hit one.
    pressedButton_.reset();
    const plat::Point at = convertPointFromWindow(e.locationInWindow);
    for (auto* button : {switchVideo_.get(), mute_.get(), kick_.get(), reinvite_.get()}) {
        if (!button->isDrawnByRowAt(at)) continue;
        // The row's widget keeps the mouse until the release: both go to the button.
        auto keep = shared_from_this();
        std::shared_ptr<OVImageButton> pressed = button->view();
        pressedButton_ = pressed;
        pressed->mouseDown(e);
        return;
    }
    OVRowView::mouseDown(e);
}

void ConferenceParticipantRowView::mouseUp(const plat::Event& e) {
    // Moving empties the member before the button is told, so a further release without a new
    // press goes to the base class.
    if (auto pressed = std::move(pressedButton_)) {
        pressed->mouseUp(e);
        return;
    }
    OVRowView::mouseUp(e);
}

}  // namespace lumoro
