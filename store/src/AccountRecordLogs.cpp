// The diagnostic lines of the account, SIP and card records. Passwords and
// tokens never reach them.

#include "platform/core/Log.h"
#include "store/lumBizcardRecord.h"
#include "store/lumSipInfo.h"
#include "store/lumUserInfo.h"

namespace lumoro {
namespace {

std::string shown(const std::optional<std::string>& text) { return text ? *text : "(null)"; }

}  // namespace

std::string lumUserInfo::contentText() const {
    return "lumUserInfoContent: ID=" + std::to_string(ID) + ", userName=" + userName +
           ", userAgentStatus=" + std::to_string(userAgentStatus) + ", userLoginTime=" + std::to_string(userLoginTime) +
           ", userCurrentCallID=" + userCurrentCallID + ", lastCallSuccessNumber=" + lastCallSuccessNumber;
}

void lumUserInfo::logContent() const { LUM_LOG_RAW(plat::log::Level::Info, "%s", contentText().c_str()); }

std::string lumSipInfo::contentText() const {
    return "lumSipInfo: ID=" + std::to_string(ID) + ", name=" + shown(name) + ", sipPhone=" + shown(sipPhone) +
           ", sipRealm=" + shown(sipRealm) + ", sipAuthid=" + shown(sipAuthid) + ", sipUsername=" + shown(sipUsername) +
           ", sipProxiessHost1=" + shown(sipProxiessHost1) + ", sipProxiesTransport1=" + shown(sipProxiesTransport1) +
           ", sipProxiesPort1=" + shown(sipProxiesPort1) + ", sipProxiessHost2=" + shown(sipProxiessHost2) +
           ", sipProxiesTransport2=" + shown(sipProxiesTransport2) + ", sipProxiesPort2=" + shown(sipProxiesPort2);
}

void lumSipInfo::logContent() const { LUM_LOG_RAW(plat::log::Level::Info, "%s", contentText().c_str()); }

std::string lumBizcardRecord::contentText() const {
    return "lumBizcardRecord: ID=" + std::to_string(ID) + ", userid=" + std::to_string(userid) +
           ", orgUUID=" + shown(orgUUID) + ", uuid=" + shown(uuid) + ", abrecrodId=" + std::to_string(abrecrodId) +
           ", type=" + std::to_string(type) + ", company=" + shown(company) +
           ", updateTime=" + std::to_string(updateTime) + ", displayName=" + shown(displayName) +
           ", firstname=" + shown(firstname) + ", middlename=" + shown(middlename) + ", lastname=" + shown(lastname) +
           ", suffix=" + shown(suffix) + ", department=" + shown(department) + ", jobTitle=" + shown(jobTitle) +
           ", image=" + shown(image) + ", headImage=" + shown(headImage) + ", templateFile=" + shown(templateFile) +
           ", bizcardFile=" + shown(bizcardFile) + ", userBGFile=" + shown(userBGFile);
}

void lumBizcardRecord::logContent() const { LUM_LOG_RAW(plat::log::Level::Info, "%s", contentText().c_str()); }

}  // namespace lumoro
