#include "conference/detail/ConferenceMemberButton.h"

#include "../screens/ConferenceScreenSupport.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

ConferenceMemberButton::ConferenceMemberButton(plat::View& row, plat::Rect frame, plat::ImagePtr normal,
                                               plat::ImagePtr others, std::function<void()> action)
    : row_(row), frame_(frame), normal_(std::move(normal)), others_(std::move(others)), action_(std::move(action)) {
    using namespace plat::TrackingOption;
    tracking_ = std::make_shared<plat::TrackingArea>(frame_, MouseEnteredAndExited | ActiveAlways, this);
    row_.addTrackingArea(tracking_);
}

ConferenceMemberButton::~ConferenceMemberButton() {
    if (tracking_) row_.removeTrackingArea(tracking_);
}

void ConferenceMemberButton::setImages(plat::ImagePtr normal, plat::ImagePtr others) {
    if (view_) {
        conference_screens::setImages(*view_, normal, others);
    } else if (normal != normal_) {
        row_.setNeedsDisplayInRect(frame_);
    }
    normal_ = std::move(normal);
    others_ = std::move(others);
}

void ConferenceMemberButton::setHidden(bool hidden) {
    if (view_) view_->setHidden(hidden);
    else if (hidden != hidden_) row_.setNeedsDisplayInRect(frame_);
    hidden_ = hidden;
}

const std::shared_ptr<OVImageButton>& ConferenceMemberButton::view() {
    if (view_) return view_;
    view_ = conference_screens::imageButton(frame_, normal_, others_, action_);
    view_->setHidden(hidden_);
    row_.addSubview(view_);
    // The view draws the image from now on: the row draws the place again without it.
    row_.setNeedsDisplayInRect(frame_);
    row_.removeTrackingArea(tracking_);
    tracking_.reset();
    return view_;
}

bool ConferenceMemberButton::isDrawnByRowAt(plat::Point inRow) const {
    return !view_ && !hidden_ && frame_.contains(inRow);
}

void ConferenceMemberButton::drawInRow(plat::GraphicsContext& context) const {
    if (view_ || hidden_ || !normal_) return;
    normal_->drawInRect(context, frame_);
}

void ConferenceMemberButton::mouseEntered(const plat::Event&) {
    // The view is made inside the row's tracking pass, which goes on into the
    // row's subviews: the new view hears of the mouse at once and shows its hover.
    if (!hidden_) view();
}

}  // namespace lumoro
