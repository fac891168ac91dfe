#pragma once
// The conference screens' telephony link over the telephony service: each
// operation goes to `phoneCallCenter` as it is.

#include <memory>

#include "conference/links/ConferenceTelephony.h"

namespace lumoro {

class phoneCallCenter;

class PhoneCallCenterTelephony : public ConferenceTelephony {
public:
    // Over the process's shared service.
    PhoneCallCenterTelephony();
    // Over a service of the caller's, kept alive by this link.
    explicit PhoneCallCenterTelephony(std::shared_ptr<phoneCallCenter> center);

    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                 const std::string& confNumber) override;
    void videoSetSettings(int width, int height, int frameRate, int bitRate) override;
    void set_display_layout_mode(int32_t mode) override;

private:
    std::shared_ptr<phoneCallCenter> owned_;
    phoneCallCenter* center_;
};

}  // namespace lumoro
