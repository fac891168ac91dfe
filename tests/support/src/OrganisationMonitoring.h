#pragma once
// What the organisation keeps of its monitoring boxes: the accounts users may
// control and the restarts sent to them.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testsupport/OrganisationService.h"

namespace testsupport {

struct OrganisationService::MonitoringRecords {
    mutable std::mutex mutex;
    std::vector<std::string> accounts;
    std::vector<RemoteControlCommand> commands;
};

}  // namespace testsupport
