#pragma once
// The borderless window both windows of the menu popover are made of.
#include <memory>

#include "platform/ui/BorderlessWindow.h"

namespace lumoro {

class OVMenuPopover;

class OVMenuPopoverWindow : public plat::BorderlessWindow {
public:
    explicit OVMenuPopoverWindow(plat::Rect frame) : plat::BorderlessWindow(frame) {}
    bool canBeKey() const { return canBecomeKey(); }
    void setCanBeKey(bool flag) { setCanBecomeKey(flag); }
    // The owning popover, not owned.
    std::shared_ptr<OVMenuPopover> popover() const { return popover_.lock(); }
    void setPopover(std::weak_ptr<OVMenuPopover> popover) { popover_ = std::move(popover); }

private:
    std::weak_ptr<OVMenuPopover> popover_;
};

}  // namespace lumoro
