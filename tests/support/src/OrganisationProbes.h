#pragma once
// The probe the organisation holds: which operation's reply goes out in a
// wrong shape, and how.
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "testsupport/OrganisationService.h"

namespace testsupport {

struct OrganisationService::Probes {
    mutable std::mutex mutex;
    std::optional<ReplyProbe> probe;
    std::set<std::string> refusedTokens;  // by the phone of their user
};

}  // namespace testsupport
