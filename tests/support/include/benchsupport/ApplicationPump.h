#pragma once
// The test support's waits (`testsupport::pumpUntil` and the rest) run the
// benchmark's application loop, which holds the main queue.
#include <functional>

#include "platform/ui/Application.h"
#include "testsupport/TestEnvironment.h"

namespace benchsupport {

inline void pumpThroughApplication(plat::Application& app) {
    testsupport::setMainLoopPump([&app](const std::function<bool()>& condition, double seconds) {
        return app.runUntil(condition, seconds);
    });
}

}  // namespace benchsupport
