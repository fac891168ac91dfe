#pragma once
// The call screens' directory on the card helper: the directory user reached
// under a number (its id, an extension or a phone) and that user's picture
// from the helper's picture cache, fetched once when it is not cached.

#include "bizcard/businessCardUtils.h"
#include "calls/CallScreenLinks.h"

namespace lumoro {

class BizcardCallScreenDirectory : public CallScreenDirectory {
public:
    explicit BizcardCallScreenDirectory(businessCardUtils& cards) : cards_(cards) {}
    std::optional<CallParty> userWithNumber(const std::string& number) override;
    void fetchPicture(const CallParty& user, std::function<void(plat::ImagePtr)> completion) override;

private:
    businessCardUtils& cards_;
};

}  // namespace lumoro
