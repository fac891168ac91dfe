#include "app/ConversationCallScreens.h"

#include "foundation/LocalizedStringTable.h"
#include "foundation/StringUtils.h"
#include "platform/core/Log.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

namespace {
void alertCallFailed(const std::string& number) {
    std::string text = LocalizedStringTable::lookup("Call.RemoteCallFailed");
    if (const size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, number);
    auto alert = BlockAlert::alertWithMessageText(text, "", [](long) {});
    alert->addButtonWithTitle(LocalizedStringTable::lookup("Confirm"));
    alert->show();
}
}  // namespace

ConversationCallScreens::ConversationCallScreens(CallScreenContext context, CallScreenLinks callLinks, Links links)
    : context_(context), callLinks_(std::move(callLinks)), links_(std::move(links)) {}

UnsetLinks ConversationCallScreens::Links::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "ConversationCallScreens.Links.directoryParty", directoryParty);
    noteUnset(unset, "ConversationCallScreens.Links.shareDesktop", shareDesktop);
    return unset;
}

UnsetLinks ConversationCallScreens::missing() const {
    UnsetLinks unset = callLinks_.missing();
    noteUnset(unset, links_.missing());
    return unset;
}

std::shared_ptr<OutgoingCallActions> ConversationCallScreens::actionsFor(const ConversationCallPeer& peer) {
    OutgoingCallActions::Hooks hooks;
    hooks.askToCloseMeeting = links_.askToCloseMeeting;
    hooks.shareDesktop = links_.shareDesktop;
    hooks.environment = links_.environment;
    hooks.banner = peer.banner;
    CallParty shown{peer.number, peer.name, peer.name, false};
    hooks.party = [shown, directory = links_.directoryParty](OutgoingCallActions::Kind kind,
                                                              const std::string& number) -> std::optional<CallParty> {
        if (kind != OutgoingCallActions::Kind::Video) return shown;
        return directory ? directory(number) : std::nullopt;
    };
    hooks.failed = links_.showFailure ? links_.showFailure : alertCallFailed;
    // One set of actions at a time: an earlier item's pending steps (a
    // meeting question, a parameter fetch) end with it.
    actions_ = OutgoingCallActions::make(context_, callLinks_, OutgoingCallActions::Rules{}, std::move(hooks));
    return actions_;
}

void ConversationCallScreens::voiceCall(const ConversationCallPeer& peer) { actionsFor(peer)->voiceCall(peer.number); }

void ConversationCallScreens::videoCall(const ConversationCallPeer& peer) { actionsFor(peer)->videoCall(peer.number); }

void ConversationCallScreens::makeVideoCall(const ConversationCallPeer& peer) {
    actionsFor(peer)->videoCallWithCameras(peer.number);
}

void ConversationCallScreens::monitorCall(const ConversationCallPeer& peer) {
    actionsFor(peer)->monitorCall(peer.number);
}

void ConversationCallScreens::desktopShare(const ConversationCallPeer& peer) {
    actionsFor(peer)->desktopShare(peer.number);
}

std::shared_ptr<CallWindow> ConversationCallScreens::lastCallWindow() const {
    return actions_ ? actions_->lastCallWindow() : nullptr;
}

}  // namespace lumoro
