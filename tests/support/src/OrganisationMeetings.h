#pragma once
// The organisation's meeting keys and the meetings running on them.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testsupport/OrganisationService.h"
#include "testsupport/VideoEnginePeer.h"

namespace testsupport {

struct OrganisationService::Meetings {
    struct Meeting {
        std::string owner, desc, priority, number, resolution;
        bool running = false;
        std::set<std::string> joined;
        std::unique_ptr<VideoEnginePeer> engine;
    };
    mutable std::mutex mutex;
    std::map<std::string, Meeting> byKey;
    int nextRoom = 7101;
    MeetingBridge bridge;
    bool refuseUnknownKeys = false;
    std::vector<std::string> guests;
    size_t nextGuest = 0;

    bool startEngine(const std::string& key, Meeting& meeting, const OrganisationRegistrar& registrar) const;
    // A new key of the owner's (or `made`, when free), in a room of its own.
    std::string add(const std::string& owner, const std::string& desc, const std::string& priority,
                    std::string made = {});
    Meeting* find(const std::optional<std::string>& key);
};

}  // namespace testsupport
