#pragma once
// The call screens' directory on the card helper: the directory user reached
// under a number (its id, an extension or a phone) and that user's picture
// from the helper's picture cache, fetched once when it is not cached; a
// business card's head image from the card folder, fetched from the file
// store when the folder lacks it.

#include "bizcard/businessCardUtils.h"
#include "calls/CallScreenLinks.h"

namespace lumoro {

class BizcardCallScreenDirectory : public CallScreenDirectory {
public:
    explicit BizcardCallScreenDirectory(businessCardUtils& cards) : cards_(cards) {}
    std::optional<CallParty> userWithNumber(const std::string& number) override;
    void fetchPicture(const CallParty& user, std::function<void(plat::ImagePtr)> completion) override;
    plat::ImagePtr cardHeadImage(const lumBizcardRecord& card, std::function<void(plat::ImagePtr)> landed) override;

private:
    businessCardUtils& cards_;
};

}  // namespace lumoro
