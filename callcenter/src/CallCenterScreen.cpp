/*
 * Closes a screen at most once and runs its close handler then.
 */
#include "callcenter/CallCenterScreen.h"

namespace lumoro {

void CallCenterScreen::close() {
    if (closed_) return;
    // Set before the handler runs, so a nested close() returns at once.
    closed_ = true;
    if (auto handler = std::exchange(closeHandler_, nullptr)) handler();
}

}  // namespace lumoro
