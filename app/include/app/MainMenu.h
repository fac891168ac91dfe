#pragma once
// The main menu: the application menu (About, Preferences, Log Out, Quit),
// File (new conversations, contacts import), View (own profile, media,
// clearing a conversation, Back) and Help (a question to support). Each
// item carries its command as its represented object (a std::string); the
// menu-command controller runs and validates the commands, Quit goes to
// `quit`.

#include <functional>
#include <string>

#include "platform/ui/Menu.h"

namespace lumoro {

class SorvantaFirstController;

plat::MenuPtr makeMainMenu(SorvantaFirstController& controller, std::function<void()> quit);
// The command an item of the main menu carries, or empty.
std::string commandOf(const plat::MenuItem& item);

}  // namespace lumoro
