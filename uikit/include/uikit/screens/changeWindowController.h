#pragma once
// The call screen's small layout-switch window; its title is the localised
// "Layout". The call screen fills the window's content with its own actions.
#include <memory>

#include "platform/ui/WindowController.h"

namespace lumoro {

class changeWindowController : public plat::WindowController {
protected:
    std::unique_ptr<plat::Window> loadWindow() override;
    void windowDidLoad() override;
};

}  // namespace lumoro
