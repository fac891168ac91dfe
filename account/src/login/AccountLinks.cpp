#include "account/login/AccountLinks.h"

#include "ReplyReading.h"
#include "platform/core/Log.h"

namespace lumoro {

std::shared_ptr<const DirectoryUserRecord> AccountLinks::makeDirectoryUser(const plat::Value& user) {
    return std::make_shared<UserObjectDirectoryRecord>(user);
}

void AccountLinks::openMeetingCallWindow(const std::string& host, int32_t callId, const std::string& meetingKey) {
    LUM_LOG_INFO("No call screen opens the meeting %s with %s (call %d)", meetingKey.c_str(), host.c_str(), callId);
}

std::string UserObjectDirectoryRecord::lumUserId() const { return reply::text(user_, "userid"); }

}  // namespace lumoro
