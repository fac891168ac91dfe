#pragma once
// Names the telephony service posts on the default notification centre
// (NotificationCenter::defaultCenter(), delivered on the posting thread, most
// of them on the SIP stack's thread: handlers move to the main queue before
// they touch views), and the push channel's names it observes there. The
// call-state and message names of the event bus are in
// foundation/NotificationNames.h.

#include "foundation/PushChannelNames.h"

namespace lumoro {

// User info: the call record's fields (CallRecord::userInfoFor).
inline constexpr char CHANECALLSTATE[] = "CHANECALLSTATE";
// User info: "callstate", "statuscode", "statusmsg".
inline constexpr char CONFCHANGECALLSTATE[] = "CONFCHANGECALLSTATE";
// User info: the members of the "message" object of a monitor-call message (type 27).
inline constexpr char MONITORCALLSTATE[] = "MONITORCALLSTATE";
// User info: the members of the JSON object in a remote-control message's
// content (type 202: "handle_type", "handle_info"); none when it is not JSON.
inline constexpr char REMOTECONTROLHANDLE[] = "REMOTECONTROLHANDLE";
// User info: "callid", "hangup_type".
inline constexpr char JOINMEETINGAGAIN[] = "JOINMEETINGAGAIN";
// User info: "call_id".
inline constexpr char TIMEOUTENDPHONE[] = "TIMEOUTENDPHONE";
// No user info: the window manager closed the camera preview's window, which ended the preview.
inline constexpr char ONVIFPREVIEWCLOSED[] = "ONVIFPREVIEWCLOSED";
// User info: "userid", "userstatus".
inline constexpr char ACTIVITYSTATUSNOTE[] = "ACTIVITYSTATUSNOTE";
// User info: "account" (the secondary account's number, 1 to 5), "code" (its
// registrar's answer, or the stack's 408 / 503 when none came).
inline constexpr char SECONDARYREGISTRATION[] = "SECONDARYREGISTRATION";
// The primary account's registration, posted whenever it changes hands:
// user info "state", one of kRegistrationRegistering (a set-up or restart
// under way), kRegistrationRegistered (the registrar holds a binding) and
// kRegistrationUnregistered (refused, unreachable, lost or torn down).
inline constexpr char SIPREGISTRATIONSTATE[] = "SIPREGISTRATIONSTATE";
inline constexpr char kRegistrationRegistering[] = "registering";
inline constexpr char kRegistrationRegistered[] = "registered";
inline constexpr char kRegistrationUnregistered[] = "unregistered";
// User info: "unencrypted" (1 while SIP runs in clear in place of the listed
// TLS proxy, else 0): see phoneCallCenter::sipRunsUnencrypted. Posted on the main thread.
inline constexpr char SIPENCRYPTIONCHANGED[] = "SIPENCRYPTIONCHANGED";
// User info: "status" (2 delivered, 4 failed), "id", "contact", "calllid". Posted on the main thread.
inline constexpr char ONMESSAGESTATUS[] = "ONMESSAGESTATUS";
// User info: the members of a pushed message's JSON content (an array under "content").
inline constexpr char DRAWPICTUREGROUPCHAT[] = "DRAWPICTUREGROUPCHAT";

// The push channel's names it observes (kWebSocketDidOpenNote,
// kWebSocketdidReceiveMessageNote) are in foundation/PushChannelNames.h.

// The user-info key of a payload that is not a dictionary of its own.
inline constexpr char kContentObjectKey[] = "content";

}  // namespace lumoro
