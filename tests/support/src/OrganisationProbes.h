#pragma once
// The probe the organisation holds: which operation's reply goes out in a
// wrong shape, and how.
#include <mutex>
#include <optional>

#include "testsupport/OrganisationService.h"

namespace testsupport {

struct OrganisationService::Probes {
    mutable std::mutex mutex;
    std::optional<ReplyProbe> probe;
};

}  // namespace testsupport
