#include "OrganisationCallCenter.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace testsupport {

namespace {

constexpr const char* kCallCenterRoot = "/php/";

plat::Value callCenterDone() { return {{"status", "ok"}, {"code", "1"}}; }
plat::Value callCenterFailed(const std::string& code, const std::string& message) {
    return {{"status", "failed"}, {"code", code}, {"message", message}};
}

std::string queueText(const plat::Value& entry, const char* key) {
    const plat::Value value = entry.value(key, plat::Value());
    return value.is_string() ? value.get<std::string>() : value.is_number() ? plat::writeJson(value) : std::string();
}

std::vector<std::string> commaSeparated(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream parts(list);
    for (std::string item; std::getline(parts, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items;
}

const std::set<std::string> kAgentStatuses = {"Logged Out", "Available", "On Break", "Available (On Demand)"};

plat::Value supportLine(const std::string& member) {
    return {{"ring_group_id", "31"},     {"call_ring_number", "6001"}, {"call_ring_name", "Support line"},
            {"call_ring_timeout", "30"}, {"call_ring_strategy", "0"},  {"members", plat::Value::array({member})}};
}

}  // namespace

std::unique_ptr<OrganisationService::CallCenterRecords> OrganisationService::makeCallCenterRecords(
    const std::vector<OrganisationUser>& users) {
    auto records = std::make_unique<CallCenterRecords>();
    records->ringGroups.push_back(supportLine(users.empty() ? std::string() : users.front().phone));
    return records;
}

void OrganisationService::setAutoCallPhoneBooks(plat::Value datas) {
    std::lock_guard lock(callCenter_->mutex);
    callCenter_->phoneBooks = std::move(datas);
}

std::vector<plat::Value> OrganisationService::ringGroups() const {
    std::lock_guard lock(callCenter_->mutex);
    return callCenter_->ringGroups;
}

// The agent's queues as the service holds them: the projects' queues with
// the status and transfer switch this agent last posted for each.
plat::Value OrganisationService::queuesOf(const OrganisationUser& user) const {
    plat::Value projects = callQueueProjects();
    std::lock_guard lock(callCenter_->mutex);
    for (plat::Value& project : projects) {
        if (!project.is_object() || !project.value("call_queue", plat::Value()).is_array()) continue;
        for (plat::Value& queue : project["call_queue"]) {
            const std::string key = user.phone + "/" + queueText(queue, "queue_id");
            if (auto status = callCenter_->queueStatuses.find(key); status != callCenter_->queueStatuses.end())
                queue["status"] = status->second;
            if (auto forced = callCenter_->forcedTransfers.find(key); forced != callCenter_->forcedTransfers.end())
                queue["force_acfp"] = forced->second;
        }
    }
    return projects;
}

bool OrganisationService::hasQueue(const OrganisationUser& user, const std::string& queueId) const {
    for (const plat::Value& project : queuesOf(user))
        for (const plat::Value& queue : project.value("call_queue", plat::Value::array()))
            if (queueText(queue, "queue_id") == queueId) return true;
    return false;
}

std::optional<Reply> OrganisationService::answerCallCenter(const std::string& path, const RecordedRequest& request,
                                                           const OrganisationUser& user) const {
    if (path.rfind(kCallCenterRoot, 0) != 0) return std::nullopt;
    const std::string operation = path.substr(std::string(kCallCenterRoot).size());
    const std::string listed = "/" + user.phone + "/0";
    if (operation == "CallQueueList" + listed)
        return Reply::json({{"status", "ok"}, {"call_queue_lists", queuesOf(user)}});
    if (operation == "RingGroupList" + listed) {
        std::lock_guard lock(callCenter_->mutex);
        return Reply::json({{"status", "ok"}, {"ring_groups", plat::Value(callCenter_->ringGroups)}});
    }
    if (operation == "GetAutoCallPhonesList" + listed) {
        std::lock_guard lock(callCenter_->mutex);
        return Reply::json({{"status", "ok"}, {"code", "1"}, {"datas", callCenter_->phoneBooks}});
    }
    static const std::set<std::string> kChanges = {"UpdateCallQueueStatus", "ChangeQueueAcfpStatus", "CreateRingGroup",
                                                   "UpdateRingGroup",       "DeleteRingGroup",       "processAutoCallStatus"};
    if (!kChanges.count(operation) || request.method != "POST") return std::nullopt;
    if (request.field("lumoro_id") != user.phone) return Reply::json(callCenterFailed("508", "the access token is not this account's"));
    const std::string queueId = request.field("queue_id").value_or("");
    if (operation == "UpdateCallQueueStatus" || operation == "ChangeQueueAcfpStatus") {
        if (!hasQueue(user, queueId)) return Reply::json(callCenterFailed("3", "No queue has this id"));
        std::lock_guard lock(callCenter_->mutex);
        const std::string key = user.phone + "/" + queueId;
        if (operation == "ChangeQueueAcfpStatus") {
            const std::string forced = request.field("force_acfp").value_or("");
            if (forced != "0" && forced != "1") return Reply::json(callCenterFailed("3", "force_acfp is 0 or 1"));
            callCenter_->forcedTransfers[key] = forced;
            return Reply::json(callCenterDone());
        }
        const std::string status = request.field("status").value_or("");
        if (!kAgentStatuses.count(status)) return Reply::json(callCenterFailed("3", "No agent status has this name"));
        callCenter_->queueStatuses[key] = status;
        return Reply::json({{"status", "ok"}, {"code", "1"}, {"message", "the queue status is " + status}});
    }
    std::lock_guard lock(callCenter_->mutex);
    if (operation == "processAutoCallStatus") {
        const std::string type = request.field("type").value_or("");
        std::string& state = callCenter_->autoCallStates.try_emplace(user.phone, "close").first->second;
        if (type == "select") return Reply::json({{"status", "ok"}, {"code", "1"}, {"auto_call_status", state}});
        if (type != "open" && type != "close") return Reply::json(callCenterFailed("3", "type is select, open or close"));
        state = type;
        return Reply::json(callCenterDone());
    }
    auto& groups = callCenter_->ringGroups;
    const std::string groupId = request.field("ring_group_id").value_or("");
    auto found = std::find_if(groups.begin(), groups.end(),
                              [&](const plat::Value& group) { return queueText(group, "ring_group_id") == groupId; });
    if (operation == "DeleteRingGroup") {
        if (found == groups.end()) return Reply::json(callCenterFailed("3", "No ring group has this id"));
        groups.erase(found);
        return Reply::json(callCenterDone());
    }
    const std::string name = request.field("call_ring_name").value_or("");
    if (name.empty()) return Reply::json(callCenterFailed("512", "call_ring_name is required"));
    plat::Value members = plat::Value::array();
    for (const auto& member : commaSeparated(request.field("member_list").value_or(""))) members.push_back(member);
    if (operation == "UpdateRingGroup") {
        if (found == groups.end()) return Reply::json(callCenterFailed("3", "No ring group has this id"));
        (*found)["call_ring_name"] = name;
        (*found)["call_ring_strategy"] = request.field("call_ring_strategy").value_or("0");
        (*found)["members"] = members;
        return Reply::json(callCenterDone());
    }
    groups.push_back({{"ring_group_id", std::to_string(callCenter_->nextRingGroupId++)},
                      {"call_ring_number", std::to_string(callCenter_->nextRingNumber++)},
                      {"call_ring_name", name},
                      {"call_ring_timeout", "30"},
                      {"call_ring_strategy", request.field("call_ring_strategy").value_or("0")},
                      {"members", members}});
    return Reply::json(callCenterDone());
}

}  // namespace testsupport
