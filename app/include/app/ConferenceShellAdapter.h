#pragma once
// The conference screens' way into the shell: the right pane's member
// picker and conference creation screen, the conversation screen for a new
// conference, the right pane the meeting-key popover hangs from, alerts and
// questions as sheets on the main window, going back in the right pane, the
// main window's back-or-close and the left pane's popover state.
// Without a main window a request is logged.

#include "conference/links/ConferenceShell.h"

namespace lumoro {

class ConferenceShellAdapter final : public ConferenceShell {
public:
    void showComposeCreateConference(const std::shared_ptr<ComposeAction>& action) override;
    void showComposeWithAction(const std::shared_ptr<ComposeAction>& action) override;
    void showMessagesFromDialog(const std::shared_ptr<TL_conversation>& dialog, const void* sender) override;
    plat::View* rightPaneView() override;
    void alert(const std::string& title, const std::string& text) override { conferenceAlert(title, text); }
    void navigationGoBack() override;
    // The menu-command controller's step back, as the Escape key takes it.
    void backOrClose() override;
    bool leftPanePopoverShown() override;
};

}  // namespace lumoro
