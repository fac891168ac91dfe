#pragma once
// What the card rows ask of the card service, kept narrow so the store stays
// below the REST clients: the service side implements it and the store is
// handed one with setCardServiceLink. Replies run once, on the main thread.

#include <string>

#include "store/MessageLinks.h"

namespace lumoro {

class CardServiceLink {
public:
    virtual ~CardServiceLink() = default;
    // Makes the card with that UUID the user's default card in the card box.
    virtual void setMyboxDefault(const std::string& cardUuid, ServiceReply callback) = 0;
    // Reports a card received by `method` ("message") from `holderUserId`.
    virtual void receiveBizcard(const std::string& holderUserId, const std::string& method,
                                const std::string& filename, ServiceReply callback) = 0;
};

}  // namespace lumoro
