#pragma once
// The call screens as the shell sees them: a call window asked for by the
// shell (the control interface's calls, a launch link's meeting) is the call
// screens' own window, presented as the dial pad presents its calls; the
// toolbar's dial-pad popover hosts their dial pad, made anew for every
// opening. A meeting joined from the meeting-key panel gets the same window,
// raised to the panel's window level. The windows keep themselves until
// their screens finish (`CallWindow::openWindows`). Main thread only.

#include "app/neighbours/ShellCallScreens.h"
#include "calls/CallScreenLinks.h"
#include "conference/links/MeetingCallScreens.h"

namespace lumoro {

class MonitoringTelephony;
class OVModalWindow;

class CallScreensShellAdapter final : public ShellCallScreens, public MeetingCallScreens {
public:
    explicit CallScreensShellAdapter(CallScreenContext context, CallScreenLinks links = CallScreenLinks::unlinked())
        : context_(context), links_(std::move(links)) {}

    void openCallWindow(const CallWindowSetup& setup) override;
    void openCallWindow(const MeetingCallWindowRequest& request) override;
    OVViewControllerPtr toolbarScreen(ToolbarPopoverKind kind, plat::Rect frame) override;

    // The "Desktop Share" picker of a call to come (the dial pad's and the conversation's).
    void pickDesktopShare(const std::string& number);

private:
    // The "Select Camera" window of a video call on a machine with two or more cameras.
    void chooseCamera(const std::string& number);
    // The directory user of the number a picker calls, for its call window.
    std::optional<CallParty> calleeOf(const std::string& number) const;

    CallScreenContext context_;
    CallScreenLinks links_;
    std::shared_ptr<MonitoringTelephony> monitoring_;
    std::shared_ptr<OVModalWindow> cameraChooser_;
    std::shared_ptr<OVModalWindow> sharePicker_;
};

}  // namespace lumoro
