#pragma once
// The content screen of the meeting-key popover. The opener makes it with
// the frame (0, 0, 320, 100), which sizes the panel, wraps it in a popover,
// sets `popover`, calls `clear` and shows the popover. The panel is made
// when the popover first asks for the view, so a fresh panel shows the key
// stored under "meetingkey".

#include <memory>

#include "conference/links/ConferenceLinks.h"
#include "conference/meeting/MeetingKeyView.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class ShowMeetingKeyViewController : public OVViewController {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 100;

    ShowMeetingKeyViewController(plat::Rect frame, ConferenceLinks links);

    void loadView() override;
    // Empties the panel's field; nothing before the panel is made.
    void clear();
    // Closes the hosting popover.
    void close();

    const std::shared_ptr<MeetingKeyView>& meetingKeyView() const { return meetingKeyView_; }

private:
    ConferenceLinks links_;
    std::shared_ptr<MeetingKeyView> meetingKeyView_;
};

}  // namespace lumoro
