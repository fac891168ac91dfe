#pragma once
// The conference screens' directory on the card helper: a member id's
// directory user (by user id or extension) and that user's picture, fetched
// once and kept in the helper's picture folder.

#include "conference/links/ConferenceDirectory.h"

namespace lumoro {

class businessCardUtils;

class BizcardConferenceDirectory : public ConferenceDirectory {
public:
    explicit BizcardConferenceDirectory(businessCardUtils& cards) : cards_(cards) {}
    std::optional<ConferenceDirectoryUser> userWithId(const std::string& id) override;
    // None for a user without a picture; the cached one at once, else once fetched.
    void headImage(const ConferenceDirectoryUser& user, std::function<void(plat::ImagePtr)> completion) override;

private:
    businessCardUtils& cards_;
};

}  // namespace lumoro
