#pragma once
// What the organisation keeps of its call centre for the run: each agent's
// status and transfer switch per queue, the ring groups, the auto-call phone
// books and whether automatic calling is on for each agent.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/OrganisationService.h"

namespace testsupport {

struct OrganisationService::CallCenterRecords {
    mutable std::mutex mutex;
    std::map<std::string, std::string> queueStatuses;  // by "<phone>/<queue id>"
    std::map<std::string, std::string> forcedTransfers;  // by "<phone>/<queue id>": "0" or "1"
    std::vector<plat::Value> ringGroups;
    int nextRingGroupId = 32;
    int nextRingNumber = 6002;
    plat::Value phoneBooks = plat::Value::array();
    std::map<std::string, std::string> autoCallStates;  // by phone: "open" or "close"
};

}  // namespace testsupport
