#pragma once
// The one-to-one road of a text: the wire message from the own id to the
// peer, handed to the telephony service, which stores it as sending and
// marks the row sent (2) or failed (4) when the instant-messaging service
// answers. When there is no telephony service or its user agent is not set
// up, the row is stored here, failed, so the text is neither lost nor
// shown as sent. Used by the conversation screen and by replies to desktop
// notices (which go to that sender whatever conversation is open).
//
// Main thread.

#include <cstdint>
#include <string>

#include "store/lumMessage.h"

namespace lumoro {

class phoneCallCenter;
class sqlBase;

struct OneToOneText {
    // The stored row (0 when none could be written) and its state then:
    // 1 sending, 2 sent, 4 failed.
    int32_t rowId = 0;
    int32_t state = 4;

    // A text message from `own` to `peer` ("from_uuid", "to_uuid").
    static lumMessage message(const std::string& text, const std::string& own, const std::string& peer);
    // Sends the wire text `json` of `message` to `peer`; `localUuid` and
    // `remoteUuid` key the conversation in the store; `messageType` is the
    // stored kind (0 text, 1 voice).
    static OneToOneText send(phoneCallCenter* telephony, sqlBase& store, const std::string& own,
                             const std::string& peer, const std::string& localUuid, const std::string& remoteUuid,
                             const std::string& json, const lumMessage& message, int32_t messageType = 0);
};

}  // namespace lumoro
