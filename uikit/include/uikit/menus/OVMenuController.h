#pragma once
// The screen of a kit menu: one row per item of the menu, first item on
// top, 6 points free above the first row and below the last. The rows are
// made once, when the view is first loaded.
#include <memory>

#include "platform/ui/Menu.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class OVMenuPopover;

class OVMenuController : public OVViewController {
public:
    static constexpr double kMargin = 6;

    explicit OVMenuController(plat::MenuPtr menu);
    static std::shared_ptr<OVMenuController> makeForMenu(plat::MenuPtr menu);

    const plat::MenuPtr& menu() const { return menu_; }
    // The popover showing this menu; not owned (the popover owns the controller).
    std::shared_ptr<OVMenuPopover> menuPopover() const { return menuPopover_.lock(); }
    void setMenuPopover(std::weak_ptr<OVMenuPopover> popover) { menuPopover_ = std::move(popover); }

    void loadView() override;
    // Closes the popover at once; it does not fade from then on.
    void close();

private:
    plat::MenuPtr menu_;
    std::weak_ptr<OVMenuPopover> menuPopover_;
};

}  // namespace lumoro
