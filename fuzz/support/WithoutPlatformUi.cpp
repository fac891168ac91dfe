// The two functions of the platform UI that the telephony service calls, for
// a fuzz target that links the service without the toolkit: a call's video
// view put into its window, and the desktop's standard notices. The message
// intake reaches neither (its target hands the service notices of its own
// and no call has a view), so reaching one is a finding.
#include <cstdio>
#include <cstdlib>

#include "platform/ui/DesktopNotifications.h"
#include "platform/ui/View.h"

namespace plat {

namespace {
[[noreturn]] void reachedTheToolkit(const char* what) {
    std::fprintf(stderr, "the fuzzed code reached the platform UI (%s), which this target leaves out\n", what);
    std::abort();
}
}  // namespace

void View::addSubview(const ViewPtr&) { reachedTheToolkit("View::addSubview"); }

std::shared_ptr<DesktopNotifications> DesktopNotifications::standard() {
    reachedTheToolkit("DesktopNotifications::standard");
}

}  // namespace plat
