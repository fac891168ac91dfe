#pragma once
// The X display with virtual cameras and the kamailio that the call suites
// start once for all their tests, and stop again in the reverse order.

#include <string>

#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "sipengine/video/CameraCatalog.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

namespace enginetest {

// "" once both run, "skip" where either is not installed, else what failed.
inline std::string startDisplayAndProxy(testsupport::Xvfb*& xvfb, testsupport::Kamailio*& kamailio,
                                        plat::Value cameras)
{
    if (!testsupport::Xvfb::available() || !testsupport::Kamailio::available()) return "skip";
    xvfb = new testsupport::Xvfb();
    if (!xvfb->start(1024, 768)) return xvfb->error();
    ::setenv("DISPLAY", xvfb->display().c_str(), 1);
    plat::UserDefaults::standard().set(video::kVirtualCamerasKey, std::move(cameras));
    kamailio = new testsupport::Kamailio();
    if (!kamailio->start()) return kamailio->error();
    return "";
}

// Video windows closed on the SIP stack's thread are freed on the main
// queue; what that queue holds runs while the display is still there.
inline void runWhatTheMainQueueHolds()
{
    bool reached = false;
    plat::dispatchMain([&reached] { reached = true; });
    testsupport::pumpUntil([&reached] { return reached; }, 10);
}

inline void stopDisplayAndProxy(testsupport::Xvfb*& xvfb, testsupport::Kamailio*& kamailio)
{
    runWhatTheMainQueueHolds();
    delete kamailio;
    kamailio = nullptr;
    plat::UserDefaults::standard().remove(video::kVirtualCamerasKey);
    ::unsetenv("DISPLAY");
    delete xvfb;
    xvfb = nullptr;
}

}  // namespace enginetest
