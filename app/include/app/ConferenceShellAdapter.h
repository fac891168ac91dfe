#pragma once
// The conference screens' way into the shell: the right pane the
// meeting-key popover hangs from, alerts and questions as sheets on the main
// window, going back in the right pane. The creation screen, the member
// picker and conference conversations are not joined to the panes yet:
// asking for them is logged.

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
};

}  // namespace lumoro
