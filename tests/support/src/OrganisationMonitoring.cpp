// The monitoring boxes a user may control: the accounts listed for the
// asking user ("getRemoteControlAccount") and the restart commands sent to
// them ("remoteControlOmbrix"), kept in order.
#include "OrganisationMonitoring.h"

#include <algorithm>

namespace testsupport {

namespace {

constexpr const char* kMonitorRoot = "/new/rest/app/token/monitor/";

}  // namespace


std::unique_ptr<OrganisationService::MonitoringRecords> OrganisationService::makeMonitoringRecords() {
    return std::make_unique<MonitoringRecords>();
}

// Replaces the whole list; commands already recorded stay, even for accounts no longer on it.
void OrganisationService::setMonitoringAccounts(std::vector<std::string> accounts) {
    std::lock_guard lock(monitoring_->mutex);
    monitoring_->accounts = std::move(accounts);
}

// Hands out a copy made under the lock, so requests arriving later do not alter what the caller
// holds.
std::vector<OrganisationService::RemoteControlCommand> OrganisationService::remoteControlCommands() const {
    std::lock_guard lock(monitoring_->mutex);
    return monitoring_->commands;
}

std::optional<Reply> OrganisationService::answerMonitoring(const std::string& path, const RecordedRequest& request,
                                                           const OrganisationUser& user) const {
    // Anything but a POST below the monitoring root gets no answer here, and neither does an
    // unknown operation.
    if (path.rfind(kMonitorRoot, 0) != 0 || request.method != "POST") return std::nullopt;
    const std::string operation = path.substr(std::string(kMonitorRoot).size());
    std::lock_guard lock(monitoring_->mutex);
    // A reference into the shared records, good only while the lock above is held.
    const auto& accounts = monitoring_->accounts;
    if (operation == "getRemoteControlAccount")
        return Reply::json({{"code", "1"}, {"results", {{"lumoro_ids", plat::Value(accounts)}}}});
    if (operation != "remoteControlOmbrix") return std::nullopt;
    const std::string account = request.field("lumoro_id").value_or("");
    const std::string type = request.field("type").value_or("");
    // The type is checked before the account, so a request wrong in both gets code "3". A missing
    // type reads as "" and is refused here too.
    if (type != "restart_app" && type != "restart_system") return Reply::json({{"code", "3"}, {"message", "wrong type"}});
    if (std::find(accounts.begin(), accounts.end(), account) == accounts.end())
        return Reply::json({{"code", "4"}, {"message", "no monitoring box is known for this account"}});
    // Reached only by accepted commands; refused ones leave no record. Each entry also names the
    // user who asked.
    monitoring_->commands.push_back({user.phone, account, type});
    return Reply::json({{"code", "1"}, {"message", "done"}});
}

}  // namespace testsupport
