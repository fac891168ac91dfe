#pragma once
// The agent's availability in the toolbar: the status button opens a menu
// of three entries in a menu popover; choosing one posts the value to the
// status service, and the dot and the button's title then show what the
// service answered (not what was chosen). The same display update runs on
// the plain read made when the status control is built. A reply that is no
// JSON object, a "status" that is no text and a failed or timed-out request
// leave the display as it was and are logged once each.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "platform/ui/Menu.h"
#include "service/RestError.h"

namespace lumoro {

class AgentStatusButton;
class BTRImageView;
class OVMenuPopover;
class lumRestfulAPI;

class AgentStatusMenu {
public:
    // The value each entry sends, in menu order.
    static constexpr const char* kAvailable = "1";
    static constexpr const char* kOnBreak = "2";
    static constexpr const char* kLoggedOut = "3";

    explicit AgentStatusMenu(lumRestfulAPI& api);
    ~AgentStatusMenu();
    AgentStatusMenu(const AgentStatusMenu&) = delete;
    AgentStatusMenu& operator=(const AgentStatusMenu&) = delete;

    // A new menu of the three entries, each sending its value.
    plat::MenuPtr attachMenu();
    // The status control's newest button and dot; the button becomes the
    // popover's hover view.
    void setStatusControl(std::shared_ptr<AgentStatusButton> button, std::shared_ptr<BTRImageView> dot);
    // Opens the menu next to the status button, unless it is open already.
    void showUserStatus();
    // The read of the current status at sign-in; a status service that
    // still holds the last session's "Logged Out" is told "Available".
    void requestCurrentStatus();
    // Posts the entry's value; the reply goes to the display update, and the
    // availability it names becomes the control interface's agent status
    // ("IDLE" for "Available", "Stop" for "On Break", "Logout" for "Logged
    // Out", the words "/idle" and "/rest" set; another text changes none).
    void chooseStatus(const std::string& value);
    // The dot and title from a status-service reply; the status shown, or
    // none when the display was left as it was.
    std::optional<std::string> updateDisplay(const plat::Value& reply, const std::optional<RestError>& error);

    const std::shared_ptr<OVMenuPopover>& menuPopover() const { return menuPopover_; }
    const std::shared_ptr<AgentStatusButton>& userstatusToolbarItem() const { return button_; }
    const std::shared_ptr<BTRImageView>& imageStatus() const { return dot_; }
    // The named image the dot shows now ("" while blank).
    const std::string& imageStatusName() const { return dotName_; }

private:
    // Posts the value; the reply goes to the display update.
    void postStatus(const std::string& value);

    lumRestfulAPI& api_;
    std::shared_ptr<OVMenuPopover> menuPopover_;
    std::shared_ptr<AgentStatusButton> button_;
    std::shared_ptr<BTRImageView> dot_;
    std::string dotName_;
    // Replies reach the menu only while it exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
