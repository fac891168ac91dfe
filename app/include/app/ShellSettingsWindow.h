#pragma once
// The settings window as the shell makes it with the main window: over the
// process's settings archive, its questions as sheets on the main window,
// its logout the delegate's (not forced), and its cache clearing the chat
// store's recent emoji and unsent input texts.

#include <memory>

#include "account/tab/SettingsWindowController.h"

namespace lumoro {

class SettingsArchiver;

// What tells the account's other sessions to sign out, set once the
// process's account services exist.
void setOtherSessionsEnder(std::function<bool()> ender);
SettingsWindowController::Links shellSettingsWindowLinks();
std::shared_ptr<SettingsWindowController> makeShellSettingsWindow(SettingsArchiver& archive);

}  // namespace lumoro
