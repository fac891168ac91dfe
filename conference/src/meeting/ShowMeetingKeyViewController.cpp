/*
 * Hosts the meeting key panel: loadView creates it to fill the controller's view, and close shuts
 * the popover around it, if there is one.
 */
#include "conference/meeting/ShowMeetingKeyViewController.h"

#include "uikit/menus/OVPopover.h"

namespace lumoro {

ShowMeetingKeyViewController::ShowMeetingKeyViewController(plat::Rect frame, ConferenceLinks links)
    : OVViewController(frame), links_(std::move(links)) {}

void ShowMeetingKeyViewController::loadView() {
    OVViewController::loadView();
    meetingKeyView_ = OVView::make<MeetingKeyView>(view()->bounds(), links_);
    meetingKeyView_->setController(std::static_pointer_cast<ShowMeetingKeyViewController>(shared_from_this()));
    view()->addSubview(meetingKeyView_);
}

void ShowMeetingKeyViewController::clear() {
    // The panel does not exist before loadView has run, so an earlier call does nothing.
    if (meetingKeyView_) meetingKeyView_->clear();
}

void ShowMeetingKeyViewController::close() {
    if (auto shown = popover()) shown->close();
}

}  // namespace lumoro
