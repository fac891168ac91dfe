#pragma once
// The four call actions a user starts towards one number, shared by the dial
// pad and the conversation screen: "Voice Call", "Video Call", "Monitor Call"
// and "Desktop Share". Each first asks to close the user's own open meeting
// ("StartMeetingKey" "1"), stopping it through the service on Confirm and
// going on only once the service said "ok". Without an open meeting a voice
// call may first settle peer-to-peer audio from the peer's client
// parameters, and a video call during a running video call joins it as a
// further leg (`ADDMUTILVIDEOCALL`) while fewer than five sessions exist.
// A placed call opens its call window; a call the engine refuses (and the
// telephony service does not try again) opens none and is reported to the
// owner instead. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calls/CallScreenLinks.h"
#include "calls/CallWindow.h"
#include "telephony/TelephonyLinks.h"

namespace lumoro {

class OutgoingCallActions : public std::enable_shared_from_this<OutgoingCallActions> {
public:
    enum class Kind { Voice, Video, Monitor };

    static constexpr size_t kMostLiveCalls = 5;
    static constexpr int kManyCameras = 6;

    // Where the owners differ.
    struct Rules {
        // The dial pad forgets the meeting whatever the stop's answer; the
        // conversation only after an "ok".
        bool forgetMeetingOnAnyStopReply = false;
        // The dial pad turns peer-to-peer audio off for a number it does not
        // consider and after a failed parameter fetch; the conversation
        // leaves the engine's setting alone unless an "ok" reply decides.
        bool peerToPeerOffUnlessAllowed = false;
    };

    // What the owner adds; each may be left unset.
    struct Hooks {
        // Asks whether to close the open meeting (unset: a three-button alert).
        std::function<void(std::function<void(MeetingCloseChoice)>)> askToCloseMeeting;
        // The number whose client parameters decide peer-to-peer audio, and
        // that is then called (unset: the number itself).
        std::function<std::string(const std::string& number)> peerToPeerNumber;
        // The user record the call window shows (unset: none).
        std::function<std::optional<CallParty>(Kind kind, const std::string& number)> party;
        // A video call without a running one (unset: videoCallWithCameras).
        std::function<void(const std::string& number)> makeVideoCall;
        // The desktop-share picker, which places its call itself (unset: logged).
        std::function<void(const std::string& number)> shareDesktop;
        // The id a placement gave (negative when refused), a retry's
        // accepted id, and the moment before the window of a call that goes
        // ahead opens.
        std::function<void(Kind kind, const std::string& number, int32_t callId)> placed;
        std::function<void(const std::string& number, int32_t callId)> retried;
        std::function<void(Kind kind, const std::string& number)> opening;
        // A call that could not be placed (no window is open for it).
        std::function<void(const std::string& number)> failed;
        // The connection banner: 3 while the call connects, then 5 (voice) or 6 (video).
        std::function<void(int state)> banner;
        // The call windows' timers and main screen (unset: the standard ones).
        std::shared_ptr<CallWindowEnvironment> environment;
    };

    static std::shared_ptr<OutgoingCallActions> make(CallScreenContext context, CallScreenLinks links, Rules rules,
                                                     Hooks hooks);

    // ---- The four actions ----
    void voiceCall(const std::string& number);
    void videoCall(const std::string& number);
    void monitorCall(const std::string& number);
    void desktopShare(const std::string& number);
    // A video call with no running one: with six cameras or more the first
    // device is chosen, then the call is placed.
    void videoCallWithCameras(const std::string& number);

    // ---- Steps ----
    // True when the user's own meeting is open; the question is then asked
    // and `afterClosing` runs once the service confirmed the stop.
    bool meetingStillOpen(std::function<void()> afterClosing);
    // Voice: peer-to-peer audio as the peer's parameters say, then the call
    // (on a later turn of the main queue after a fetch).
    void settlePeerToPeerAndCall(std::string number);
    // The further leg of a running video call; its id, or none at five
    // sessions or when the engine refused it.
    std::optional<int32_t> addToRunningVideoCall(const std::string& number);
    // Places the call and opens its window.
    void place(Kind kind, const std::string& number);

    // The window of the last call placed, or none.
    const std::shared_ptr<CallWindow>& lastCallWindow() const { return lastCallWindow_; }

    OutgoingCallActions(CallScreenContext context, CallScreenLinks links, Rules rules, Hooks hooks);

private:
    void closeMeeting(std::function<void()> afterClosing);
    void takeRetriedCall(Kind kind, const std::string& number, int32_t callId,
                         const std::shared_ptr<CallWindow>& window);
    void reportFailure(const std::string& number);

    CallScreenContext context_;
    CallScreenLinks links_;
    Rules rules_;
    Hooks hooks_;
    std::shared_ptr<CallWindow> lastCallWindow_;
};

// Peer-to-peer audio as the peer's client parameters allow it: on when the
// last parameter set of the platform the peer signed in on last names
// "audio_support_p2p" at all; off for any other reply.
bool peerAllowsPeerToPeer(const plat::Value& reply);

}  // namespace lumoro
