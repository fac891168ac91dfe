#pragma once
// A screen that answers menu commands of its own ("newMessage:",
// "clearChatHistory:", "backOrClose:", ...). The menu-command controller
// hands such a command to the current screen when the screen answers it.

#include <any>
#include <string>

namespace lumoro {

class MenuCommandResponder {
public:
    virtual ~MenuCommandResponder() = default;
    virtual bool respondsToCommand(const std::string& command) const = 0;
    virtual void performCommand(const std::string& command, std::any sender) = 0;
};

}  // namespace lumoro
