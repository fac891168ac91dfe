#pragma once
// What the telephony service needs of the subsystems above it, kept narrow so
// it stays below them: the screens and the application shell (prompts and
// alerts), the business-card utilities and the company directory, and the
// login chain's provisioning request. Each may be left unset: prompts and
// alerts are then only logged, no card or directory entry is known, and no
// provisioning is fetched. Every operation is called on the main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

// How the incoming-call prompt is set up.
struct IncomingCallPrompt {
    std::string remoteNumber;
    std::string callId;        // the engine's call id as text
    int32_t hasVideo = 0;      // the engine's video indicator
    bool hasMeetingKey = false;
    // False for a call that joins the user's own open meeting: the prompt is
    // prepared but not shown.
    bool show = true;
};

// The three buttons of the question whether to close the open meeting.
enum class MeetingCloseChoice { Confirm, Alternate, Cancel };

class TelephonyScreens {
public:
    virtual ~TelephonyScreens() = default;
    virtual void showIncomingCallPrompt(const IncomingCallPrompt& prompt) = 0;
    // The conference of an invitation as the service sent it, with "lumoro_id"
    // naming the inviter; the screen decodes it and opens the prompt.
    virtual void showConferenceInvitation(const plat::Value& conference) = 0;
    // The modal question while the user's own meeting is open.
    virtual void askToCloseMeeting(std::function<void(MeetingCloseChoice)> answer) = 0;
    // An informational alert with one OK button, as a sheet on the main window.
    virtual void alertMsgWithTitle(const std::string& title, const std::string& content) = 0;
    // Another session of the account signed in (shown before the logout).
    virtual void showForcedLogoutAlert() = 0;
    // The unread total on the dock tile and the left column (0: no badge).
    virtual void showUnreadTotal(int32_t total) = 0;
    // The links these screens leave unset.
    virtual UnsetLinks missing() const { return {}; }
};

class TelephonyDirectory {
public:
    virtual ~TelephonyDirectory() = default;
    // The card UUID the local card inbox holds for the user; "" when none.
    virtual std::string bizcardUuidForUser(const std::string& userId) = 0;
    // The display name of the directory user reached under the number, or
    // none when the directory has no user for it.
    virtual std::optional<std::string> displayNameForNumber(const std::string& number) = 0;
    // The UUID of this login session (sent in the login notice).
    virtual std::string loginUuid() = 0;
};

class SipProvisioningSource {
public:
    virtual ~SipProvisioningSource() = default;
    // Fetches the SIP provisioning again with the access token; on success the
    // login chain hands it back through setUpWithUserInfo / setUpWithSipInfo.
    virtual void postGetSipAsync(const std::string& accessToken) = 0;
};

}  // namespace lumoro
