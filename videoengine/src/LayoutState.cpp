/*
 * Keeps one process-wide layout state that is never destroyed, and hands out its hook as a copy
 * made under the lock, so it can be run unlocked.
 */
#include "videoengine/LayoutState.h"

namespace lumoro::videoengine {

LayoutState& LayoutState::shared()
{
    static LayoutState* state = new LayoutState();
    return *state;
}

void LayoutState::setOnLayoutApplied(std::function<void(int mode)> hook)
{
    std::lock_guard guard(lock_);
    onLayoutApplied_ = std::move(hook);
}

std::function<void(int mode)> LayoutState::onLayoutApplied() const
{
    std::lock_guard guard(lock_);
    return onLayoutApplied_;
}

}  // namespace lumoro::videoengine
