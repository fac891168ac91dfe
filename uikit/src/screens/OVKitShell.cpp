#include "uikit/screens/OVKitShell.h"

namespace lumoro {

namespace {
std::shared_ptr<OVKitShell>& slot() {
    static std::shared_ptr<OVKitShell> shell;
    return shell;
}
}  // namespace

void setKitShell(std::shared_ptr<OVKitShell> shell) { slot() = std::move(shell); }
OVKitShell* kitShell() { return slot().get(); }

}  // namespace lumoro
