/*
 * Keeps the agent's status as one process-wide text; writes and reads take the same mutex, and a
 * reader gets a copy.
 */
#include "service/control/ResponseAgentStatus.h"

namespace lumoro {

ResponseAgentStatus& ResponseAgentStatus::shareInstance() {
    static ResponseAgentStatus status;
    return status;
}

void ResponseAgentStatus::updateCurrentStatus(const std::string& status) {
    std::lock_guard lock(mutex_);
    current_ = status;
}

std::string ResponseAgentStatus::getCurrentStatus() const {
    std::lock_guard lock(mutex_);
    return current_;
}

}  // namespace lumoro
