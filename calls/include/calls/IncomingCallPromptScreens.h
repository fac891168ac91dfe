#pragma once
// The telephony service's screens as the call screens provide them: an
// incoming call opens the incoming-call prompt (the caller's directory user,
// or the number itself, its video offer and meeting flag), shown in front
// unless the call joins the user's own open meeting. The service's other
// screens (conference invitations, the open-meeting question, alerts, the
// forced logout, the unread total) go to `others`, the application shell's,
// and are only logged while that is unset. The prompts are kept until they
// close. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "calls/CallScreenLinks.h"
#include "calls/CallWindow.h"
#include "telephony/TelephonyLinks.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class ConfirmIncomingCallViewController;

class IncomingCallPromptScreens : public TelephonyScreens {
public:
    IncomingCallPromptScreens(CallScreenContext context, CallScreenLinks links = CallScreenLinks::unlinked(),
                              std::shared_ptr<TelephonyScreens> others = {},
                              std::shared_ptr<CallWindowEnvironment> environment = {});

    void showIncomingCallPrompt(const IncomingCallPrompt& prompt) override;
    void showConferenceInvitation(const plat::Value& conference) override;
    void askToCloseMeeting(std::function<void(MeetingCloseChoice)> answer) override;
    void alertMsgWithTitle(const std::string& title, const std::string& content) override;
    void showForcedLogoutAlert() override;
    void showUnreadTotal(int32_t total) override;

    // Runs with each prompt once it is made (and shown, when it is shown).
    void setPromptOpenedHandler(std::function<void(ConfirmIncomingCallViewController&)> handler) {
        opened_ = std::move(handler);
    }
    UnsetLinks missing() const override;
    // The prompts not yet closed, oldest first.
    std::vector<std::shared_ptr<ConfirmIncomingCallViewController>> openPrompts();

private:
    CallScreenContext context_;
    CallScreenLinks links_;
    std::shared_ptr<TelephonyScreens> others_;
    std::shared_ptr<CallWindowEnvironment> environment_;
    std::function<void(ConfirmIncomingCallViewController&)> opened_;
    std::vector<std::shared_ptr<ConfirmIncomingCallViewController>> prompts_;
};

}  // namespace lumoro
