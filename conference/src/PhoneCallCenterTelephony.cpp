#include "conference/links/PhoneCallCenterTelephony.h"

#include "telephony/phoneCallCenter.h"

namespace lumoro {

PhoneCallCenterTelephony::PhoneCallCenterTelephony() : center_(&phoneCallCenter::sharePhoneCallCenter()) {}

PhoneCallCenterTelephony::PhoneCallCenterTelephony(std::shared_ptr<phoneCallCenter> center)
    : owned_(std::move(center)), center_(owned_.get()) {}

int32_t PhoneCallCenterTelephony::call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                                       const std::string& confNumber) {
    return center_->call(number, hasVideo, hasHeader, hasMonitor, confNumber);
}

void PhoneCallCenterTelephony::videoSetSettings(int width, int height, int frameRate, int bitRate) {
    center_->videoSetSettings(width, height, frameRate, bitRate);
}

void PhoneCallCenterTelephony::set_display_layout_mode(int32_t mode) { center_->set_display_layout_mode(mode); }

}  // namespace lumoro
