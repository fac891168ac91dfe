#pragma once
// What the organisation service keeps of its users beyond the file store:
// the secondary SIP accounts and whether personal uploads are refused.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testsupport/OrganisationService.h"

namespace testsupport {

struct OrganisationService::UserRecords {
    mutable std::mutex mutex;
    std::vector<plat::Value> secondaries;
    int nextAccountId = 1;
    std::map<std::string, UploadedFile> personalFiles;  // by "<phone>/<file name>"
    std::map<std::string, std::string> uploadTimes;     // by the same key
    std::atomic<bool> refuseUploads{false};
};

}  // namespace testsupport
