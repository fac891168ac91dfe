#pragma once
// Plain value types the stack hands to its callers and callbacks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sipengine/stack/CallMediaHandler.h"

namespace lumoro::stack {

enum class Transport { Udp, Tcp, Tls };

// One SIP header as name and value (value without the trailing CRLF).
struct Header {
    std::string name;
    std::string value;
};
using HeaderList = std::vector<Header>;

// The value of the first header named `name` (case-insensitive), or empty.
std::string findHeader(const HeaderList& headers, const std::string& name);

enum class InviteState {
    Null = 0,
    Calling = 1,
    Incoming = 2,
    Early = 3,
    Connecting = 4,
    Confirmed = 5,
    Disconnected = 6,
};
const char* inviteStateName(InviteState state);

struct CallInfo {
    int id = -1;
    int accountId = -1;
    bool incoming = false;
    InviteState state = InviteState::Null;
    int lastStatus = 0;
    std::string lastStatusText;
    std::string sipCallId;
    std::string localUri;
    std::string remoteUri;
    std::string remoteContact;
    bool localHold = false;
    bool remoteHold = false;
    std::vector<MediaLineInfo> media;
};

// What a call-state callback receives. Kind State is a real state change;
// kind User carries a SIP INFO content handed up during a call, with
// `userName` "PICTURE_ORIENT" (value "landscape"/"portrait") or "INFO" (value
// the body with line breaks turned into blanks).
struct CallEvent {
    enum class Kind { State, User };
    Kind kind = Kind::State;
    InviteState state = InviteState::Null;
    int statusCode = 0;
    std::string reason;
    HeaderList headers;  // headers of the message that caused the change, if any
    std::string userName;
    std::string userValue;
};

struct IncomingCall {
    int callId = -1;
    int accountId = -1;
    std::string fromUri;
    std::string toUri;
    std::string sipCallId;
    HeaderList headers;  // every header of the INVITE, in order
    std::string remoteSdp;
    int videoLinesOffered = 0;
};

struct RegistrationInfo {
    int accountId = -1;
    bool renew = true;       // false for an unregistration
    int statusCode = 0;      // final SIP status, or 408/503 for transport failures
    std::string reason;
    uint32_t expires = 0;    // granted expiry from the 2xx
    std::vector<std::string> contacts;  // Contact values of the 2xx
    int error = 0;           // errno from libre when no response arrived
    // Why the TLS server was refused, when that is why no response arrived
    // (statusCode 503): its certificate, or a handshake it did not finish
    // once it had taken the connection (an old protocol version, an answer
    // that is not TLS); empty otherwise, and for a server that could not be
    // reached at all.
    std::string tlsRefusal;
};

struct PagerMessage {
    int accountId = -1;
    std::string fromUri;
    std::string toUri;
    std::string contact;
    std::string contentType;
    std::string body;
};

// The answer to a received MESSAGE: 200 takes it; any other final status
// refuses it, a 415 naming in "Accept" the body types that are read, a 503
// saying in "Retry-After" when to send again.
struct PagerReply {
    int statusCode = 200;
    std::string reason = "OK";
    std::string accept;
    int retryAfterSeconds = 0;  // 0: no Retry-After
};

struct PagerStatus {
    int accountId = -1;
    std::string toUri;
    std::string body;
    int statusCode = 0;
    std::string reason;
    uint64_t token = 0;  // the caller's value given to sendPager
};

enum class BuddyStatus { Unknown, Online, Offline };

struct BuddyState {
    int buddyId = -1;
    std::string uri;
    BuddyStatus status = BuddyStatus::Unknown;
    std::string note;
    bool subscriptionActive = false;
    int lastStatus = 0;
    std::string lastReason;  // reason phrase of the response or NOTIFY that ended the subscription
};

struct TransferStatus {
    int callId = -1;
    int statusCode = 0;   // from the sipfrag of the NOTIFY, or the REFER's own failure
    std::string reason;
    bool final = false;
};

}  // namespace lumoro::stack
