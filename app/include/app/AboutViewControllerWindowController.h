#pragma once
// The About window: the application's icon and name and the version line
// ("Version %@" with the version). Made on the first about action and shown
// again by later ones; it takes key presses and does nothing with them.

#include <memory>

#include "platform/ui/TextField.h"
#include "platform/ui/WindowController.h"

namespace lumoro {

class AboutViewControllerWindowController : public plat::WindowController {
public:
    static constexpr plat::Size kSize{320, 220};

    // The text field showing the version, once the window is loaded.
    plat::TextField* version() const { return version_.get(); }
    // The localised "Version %@" filled with the version.
    static std::string versionText();

protected:
    std::unique_ptr<plat::Window> loadWindow() override;
    void windowDidLoad() override;

private:
    std::shared_ptr<plat::TextField> version_;
};

}  // namespace lumoro
