#pragma once
// What the conference screens need of the application around them: the
// right pane of the main window (push the creation screen or the member
// picker, open a conversation, go back), the main window's back-or-close,
// the left pane's popover state, the view the meeting-key popover is shown
// against, and alerts and questions as sheets on the main window. The application shell
// implements it; tests use a recording one.

#include <functional>
#include <memory>
#include <string>

namespace plat {
class View;
}

namespace lumoro {

class ComposeAction;
class TL_conversation;

class ConferenceShell {
public:
    virtual ~ConferenceShell() = default;

    // Pushes the conference creation screen with that action, animated; does
    // nothing when it is already the current screen with that same action.
    virtual void showComposeCreateConference(const std::shared_ptr<ComposeAction>& action) = 0;
    // Pushes the member picker with that action (unless it already shows it).
    virtual void showComposeWithAction(const std::shared_ptr<ComposeAction>& action) = 0;
    // Opens the conversation of the dialog in the right pane (for a
    // conference dialog the conference view).
    virtual void showMessagesFromDialog(const std::shared_ptr<TL_conversation>& dialog, const void* sender) = 0;
    // The right pane's view, which the meeting-key popover is shown against;
    // none while there is no main window.
    virtual plat::View* rightPaneView() = 0;
    // An informational alert with one button, as a sheet on the main window
    // (conferenceAlert() is the usual form).
    virtual void alert(const std::string& title, const std::string& text) = 0;

    // A question with "Conference.OK" and "Conference.Cancel" as a sheet on
    // the main window; `answer` gets true for OK. The default is
    // conferenceConfirm().
    virtual void confirm(const std::string& title, const std::string& text, std::function<void(bool ok)> answer);
    // The right pane goes back one screen (no-op by default).
    virtual void navigationGoBack() {}
    // The main window goes back one step: an open popover or sheet closes,
    // else the right pane's modal view hides, else its screen goes back.
    virtual void backOrClose() {}
    // Whether the left pane's popover is open now.
    virtual bool leftPanePopoverShown() { return false; }
};

// The alert the shell shows by default: informational, one "Conference.OK"
// button, a sheet on the main window (or modal without one).
void conferenceAlert(const std::string& title, const std::string& text);
// The question the shell asks by default: the application's icon, OK first.
void conferenceConfirm(const std::string& title, const std::string& text, std::function<void(bool ok)> answer);

}  // namespace lumoro
