#pragma once
// The conversation's call items on the call screens: the same actions as
// the dial pad's (the shared OutgoingCallActions), towards the peer of the
// conversation. The voice and monitor windows show the peer, the video
// window the company directory's record of the number; the desktop share
// opens the call screens' picker. A call that could not be placed shows an
// alert and opens no window. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calls/CallScreenLinks.h"
#include "calls/OutgoingCallActions.h"
#include "chat/ui/conversation/ConversationCalls.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class ConversationCallScreens final : public ConversationCalls {
public:
    struct Links {
        // The company directory's record of a number, for the video window.
        std::function<std::optional<CallParty>(const std::string& number)> directoryParty;
        std::function<void(const std::string& number)> shareDesktop;
        // Asks to close the open meeting (unset: the three-button alert).
        std::function<void(std::function<void(MeetingCloseChoice)>)> askToCloseMeeting;
        // Tells that a call could not be placed (unset: an alert).
        std::function<void(const std::string& number)> showFailure;
        std::shared_ptr<CallWindowEnvironment> environment;

        UnsetLinks missing() const;
    };

    ConversationCallScreens(CallScreenContext context, CallScreenLinks callLinks, Links links);

    void voiceCall(const ConversationCallPeer& peer) override;
    void videoCall(const ConversationCallPeer& peer) override;
    void makeVideoCall(const ConversationCallPeer& peer) override;
    void monitorCall(const ConversationCallPeer& peer) override;
    void desktopShare(const ConversationCallPeer& peer) override;
    UnsetLinks missing() const override;

    // The window of the last call placed, or none.
    std::shared_ptr<CallWindow> lastCallWindow() const;

private:
    // The actions for one item: their hooks hold this peer.
    std::shared_ptr<OutgoingCallActions> actionsFor(const ConversationCallPeer& peer);

    CallScreenContext context_;
    CallScreenLinks callLinks_;
    Links links_;
    std::shared_ptr<OutgoingCallActions> actions_;
};

}  // namespace lumoro
