#pragma once
// The action button of the queue and project detail windows and the menu
// it shows in a kit popover below itself: made once, marked selected while
// shown, unmarked when it closes; a second click while shown changes nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Menu.h"
#include "platform/ui/PushButton.h"

namespace lumoro {

class OVMenuPopover;

class CallCenterActionMenu {
public:
    struct Action {
        std::string titleKey, image;
        std::function<void()> run;
    };
    CallCenterActionMenu(plat::Point origin, std::vector<Action> actions);
    ~CallCenterActionMenu();

    const std::shared_ptr<plat::PushButton>& button() const { return button_; }
    const plat::MenuPtr& menu() const { return menu_; }
    // The button's click.
    void showComposeMenu();
    bool isSelected() const { return selected_; }
    bool isShown() const;
    // Runs the item at `index` as choosing it in the menu does.
    void choose(size_t index);

private:
    std::shared_ptr<plat::PushButton> button_;
    plat::MenuPtr menu_;
    std::vector<std::function<void()>> runs_;
    std::shared_ptr<OVMenuPopover> popover_;
    bool selected_ = false;
};

}  // namespace lumoro
