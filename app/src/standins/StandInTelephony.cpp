/*
 * Takes the telephony requests without a service behind them: each is logged and has no other
 * effect. Requests that return a result report failure, so callers do not go on as if a call or
 * registration existed.
 */
#include "app/standins/StandInTelephony.h"

#include "platform/core/Log.h"

namespace lumoro {

// kCallFailed stands where a call id would be returned, and the three flags make no difference to
// it.
int32_t StandInTelephony::call(const std::string& number, bool, bool, bool) {
    LUM_LOG_INFO("no call to %s: calls come with the telephony service", number.c_str());
    return kCallFailed;
}

int32_t StandInTelephony::callConference(const std::string& number, bool, bool, bool, const std::string&) {
    LUM_LOG_INFO("no conference call to %s: calls come with the telephony service", number.c_str());
    return kCallFailed;
}

void StandInTelephony::videoSetSettings(int width, int height, int, int) {
    LUM_LOG_INFO("capture size %dx%d noted; video comes with the telephony service", width, height);
}

void StandInTelephony::setUpWithSipInfo(const plat::Value&, const std::vector<lumMobileCodec>& codecs) {
    LUM_LOG_INFO("SIP account provisioned (%zu codecs); registration comes with the telephony service", codecs.size());
}

void StandInTelephony::sendMsgToPhone(const std::string& number, const std::string&, const std::string&,
                                      const std::string&, int32_t messageType) {
    LUM_LOG_INFO("no message of type %d to %s: messages come with the telephony service", messageType, number.c_str());
}

// False on every call, since no registration is ever made here.
bool StandInTelephony::checkRegisterAndKeepAlive() {
    LUM_LOG_INFO("no SIP user agent is set up");
    return false;
}

}  // namespace lumoro
