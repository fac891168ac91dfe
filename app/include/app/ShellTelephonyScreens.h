#pragma once
// The telephony service's screens besides the incoming-call prompt: a
// conference invitation shows the prompt's conference form (accepting stores
// the conference locally and at the service, opens its conversation and
// moves it to the top of the lists; declining stores nothing), the question
// whether to close the user's open meeting, informational alerts and the
// forced-logout alert as sheets on the main window, and the unread total on
// the left pane's badge and the desktop's launcher entry. One invitation per
// conference is shown at a time. Main thread only.

#include <memory>
#include <vector>

#include "calls/CallScreenLinks.h"
#include "telephony/TelephonyLinks.h"

namespace plat {
class LauncherBadge;
}

namespace lumoro {

class BlockAlert;
class ConfirmIncomingCallViewController;
class lumConference;

class ShellTelephonyScreens : public TelephonyScreens {
public:
    ShellTelephonyScreens(CallScreenContext context, CallScreenLinks links,
                          std::shared_ptr<plat::LauncherBadge> launcherBadge);

    // The call screens show incoming calls themselves; this one only logs.
    void showIncomingCallPrompt(const IncomingCallPrompt& prompt) override;
    void showConferenceInvitation(const plat::Value& conference) override;
    void askToCloseMeeting(std::function<void(MeetingCloseChoice)> answer) override;
    void alertMsgWithTitle(const std::string& title, const std::string& content) override;
    void showForcedLogoutAlert() override;
    void showUnreadTotal(int32_t total) override;

    // The invitations not yet answered, oldest first.
    std::vector<std::shared_ptr<ConfirmIncomingCallViewController>> openInvitations();

private:
    void accept(const std::shared_ptr<lumConference>& conference);
    static void showAlert(std::shared_ptr<BlockAlert> alert);

    CallScreenContext context_;
    CallScreenLinks links_;
    std::shared_ptr<plat::LauncherBadge> launcherBadge_;
    struct Invitation {
        std::string groupUuid;
        std::shared_ptr<ConfirmIncomingCallViewController> prompt;
    };
    std::vector<Invitation> invitations_;
};

}  // namespace lumoro
