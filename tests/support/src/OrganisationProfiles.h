#pragma once
// What the organisation keeps of what its users posted about themselves.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testsupport/OrganisationService.h"

namespace testsupport {

struct OrganisationService::Profiles {
    mutable std::mutex mutex;
    std::map<std::string, plat::Value> byPhone;  // the posted fields
};

}  // namespace testsupport
