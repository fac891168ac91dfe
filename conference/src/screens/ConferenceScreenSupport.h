#pragma once
// Pieces the conference screens share: the five-state image buttons, the
// invitation and presence-notice texts, sending one of them to a member,
// the numbers a conference call dials, and replies read defensively.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "conference/links/ConferenceShell.h"
#include "conference/lumConference.h"
#include "platform/core/Value.h"
#include "platform/ui/Image.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVTextField.h"

namespace lumoro::conference_screens {

// A button showing `normal` in its normal state and `others` in the hovered,
// pressed, selected and selected-and-hovered ones; `action` runs when the
// mouse button goes down inside it.
std::shared_ptr<OVImageButton> imageButton(plat::Rect frame, plat::ImagePtr normal, plat::ImagePtr others,
                                           std::function<void()> action);
void setImages(OVImageButton& button, plat::ImagePtr normal, plat::ImagePtr others);
// A label without border, bezel or background.
std::shared_ptr<OVTextField> plainLabel();

// The signed-in user's number (the session's call id).
std::string ownNumber();

// The type-10 conference invitation, as JSON text.
std::string inviteText(const lumConference& conference);
// A type-11 presence notice ("presencechange" with "join", "leave" or "removeall").
std::string noticeText(const std::string& groupUuid, const std::string& value);

inline constexpr int32_t kInviteType = 10;
inline constexpr int32_t kNoticeType = 11;
inline constexpr int32_t kInviteStoredType = 12;

// Sends the text to the member through the telephony service, addressed to
// the member's id (an empty address would reach nobody).
void sendToMember(const std::string& memberId, const std::string& text, int32_t storedType);

// "<dial-in>#<code>": the host code for the owner, the guest code otherwise.
std::string conferenceNumber(const lumConference& conference, bool isHost);
// The PBX's dial-out destination of a member: the dial-in number less its
// first character, "x" and the guest code; "00" in front unless the account
// root is the production one.
std::string dialOutDestination(const lumConference& conference, const std::string& accountRoot);
// Blanks, no-break spaces, hyphens and parentheses removed.
std::string RemoveSpecialCharacter(const std::string& text);

// What deleting a conference does once the owner has confirmed. `conference`
// answers the conference to delete, or none when its screen is gone; the web
// deletion's reply goes to `webDeleteArrived`; `callEnded` runs when the
// service has ended the conference's call; `afterRequests` right after both
// requests left.
struct ConferenceDeletion {
    std::function<const lumConference*()> conference;
    std::function<void(const plat::Value& reply, bool failed)> webDeleteArrived;
    std::function<void()> callEnded;
    std::function<void()> afterRequests;
};
// Asks the shell's question, then deletes the conference on the web and ends
// its call on the service.
void confirmConferenceDeletion(ConferenceShell& shell, ConferenceDeletion deletion);

// The reply's "status" (top level or in "response") is "ok".
bool replyOk(const plat::Value& reply);
// The reply as text for the log.
std::string logText(const plat::Value& reply);

}  // namespace lumoro::conference_screens
