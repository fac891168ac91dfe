#pragma once
// What the call items of a one-to-one service conversation ask of the call
// screens: a voice, video or monitor call to the peer, the desktop-share
// picker, and a video call without the running-call test. The call screens
// ask to close the user's own open meeting first and show a call that could
// not be placed; they set the conversation's connection banner through
// `banner` once a call is on its way. Main thread only.

#include <functional>
#include <string>
#include "foundation/UnsetLinks.h"

namespace lumoro {

struct ConversationCallPeer {
    std::string number;  // the peer's directory id, which is dialled
    std::string name;    // the name the call window shows
    std::function<void(int state)> banner;
};

class ConversationCalls {
public:
    virtual ~ConversationCalls() = default;
    virtual void voiceCall(const ConversationCallPeer& peer) = 0;
    virtual void videoCall(const ConversationCallPeer& peer) = 0;
    virtual void makeVideoCall(const ConversationCallPeer& peer) = 0;
    virtual void monitorCall(const ConversationCallPeer& peer) = 0;
    virtual void desktopShare(const ConversationCallPeer& peer) = 0;
    // The links these call items leave unset.
    virtual UnsetLinks missing() const { return {}; }
};

}  // namespace lumoro
