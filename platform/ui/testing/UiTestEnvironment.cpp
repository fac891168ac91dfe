#include "uitest/UiTestEnvironment.h"

#include "platform/ui/Application.h"

namespace uitest {

plat::Application& application() { return *plat::Application::shared(); }

bool pumpUntil(const std::function<bool()>& condition, double seconds) {
    return application().runUntil(condition, seconds);
}

void pumpFor(double seconds) { application().runFor(seconds); }

}  // namespace uitest
