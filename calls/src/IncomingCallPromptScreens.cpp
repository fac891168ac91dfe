#include "calls/IncomingCallPromptScreens.h"

#include <algorithm>

#include "calls/ConfirmIncomingCallViewController.h"
#include "platform/core/Log.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

IncomingCallPromptScreens::IncomingCallPromptScreens(CallScreenContext context, CallScreenLinks links,
                                                     std::shared_ptr<TelephonyScreens> others,
                                                     std::shared_ptr<CallWindowEnvironment> environment)
    : context_(context), links_(std::move(links)), others_(std::move(others)), environment_(std::move(environment)) {}

UnsetLinks IncomingCallPromptScreens::missing() const {
    UnsetLinks unset;
    noteUnset(unset, links_.missing());
    noteUnset(unset, "IncomingCallPromptScreens.others", others_);
    return unset;
}

std::vector<std::shared_ptr<ConfirmIncomingCallViewController>> IncomingCallPromptScreens::openPrompts() {
    std::erase_if(prompts_, [](const auto& prompt) { return prompt->isClosed(); });
    return prompts_;
}

void IncomingCallPromptScreens::showIncomingCallPrompt(const IncomingCallPrompt& prompt) {
    std::optional<CallParty> user;
    if (links_.directory) user = links_.directory->userWithNumber(prompt.remoteNumber);
    else logUnsetLink("CallScreenLinks.directory", "the caller's directory name");
    // A caller the directory does not know stands for itself.
    if (!user) user = CallParty{prompt.remoteNumber, prompt.remoteNumber, {}, true};
    ConfirmIncomingCallViewController::Setup setup{user, prompt.callId, prompt.hasVideo != 0, prompt.hasMeetingKey};
    auto controller = ConfirmIncomingCallViewController::make(std::move(setup), context_, links_, environment_);
    if (prompt.show) controller->show();
    openPrompts();
    prompts_.push_back(controller);
    if (opened_) opened_(*controller);
}

void IncomingCallPromptScreens::showConferenceInvitation(const plat::Value& conference) {
    if (others_) return others_->showConferenceInvitation(conference);
    logUnsetLink("IncomingCallPromptScreens.others", "the conference invitation");
}

void IncomingCallPromptScreens::askToCloseMeeting(std::function<void(MeetingCloseChoice)> answer) {
    if (others_) return others_->askToCloseMeeting(std::move(answer));
    logUnsetLink("IncomingCallPromptScreens.others", "the open-meeting question");
}

void IncomingCallPromptScreens::alertMsgWithTitle(const std::string& title, const std::string& content) {
    if (others_) return others_->alertMsgWithTitle(title, content);
    logUnsetLink("IncomingCallPromptScreens.others", "an alert");
}

void IncomingCallPromptScreens::showForcedLogoutAlert() {
    if (others_) return others_->showForcedLogoutAlert();
    logUnsetLink("IncomingCallPromptScreens.others", "the forced-logout alert");
}

void IncomingCallPromptScreens::showUnreadTotal(int32_t total) {
    if (others_) return others_->showUnreadTotal(total);
    logUnsetLink("IncomingCallPromptScreens.others", "the unread total " + std::to_string(total));
}

}  // namespace lumoro
