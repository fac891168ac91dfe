#pragma once
// Hands an address to the desktop: a web page opens in the user's default
// browser. Only http and https addresses are handed on. A local file opens in
// the desktop's default application for its type (xdg-open), or is shown
// selected in the file manager.

#include <functional>
#include <string>

namespace plat::workspace {

// False for an address that is not http(s) or that the desktop refused.
bool openURL(const std::string& url);

// Replaces what openURL does with `opener` (nothing: the desktop again);
// tests record the address instead of starting a browser.
void setURLOpener(std::function<bool(const std::string&)> opener);

// Opens a link clicked in the program with the desktop's opener (xdg-open,
// found on the PATH, with the link as its one argument, no shell between).
// Only http, https and mailto links are handed on, percent-encoded; any
// other scheme, a link with control characters or one that does not parse
// is refused with a log line. `inBackground`: the opener gets no activation
// token of ours, so the desktop keeps this program in front. False when
// refused or when the opener could not be started.
bool openLink(const std::string& link, bool inBackground);

// Opens an existing regular file with its default application: xdg-open
// (found on the PATH) gets the path as its one argument, no shell between.
// False for a missing file or when the opener could not be started.
bool openFile(const std::string& path);

// Replaces what openFile does (nothing: xdg-open again).
void setFileOpener(std::function<bool(const std::string&)> opener);

// Shows an existing file selected in the desktop's file manager: one
// org.freedesktop.FileManager1 ShowItems call with the file's file:// URI on
// the session bus (the one DBUS_SESSION_BUS_ADDRESS names when called; the
// bus starts the file manager when none runs). Without a session bus to ask,
// the file's folder opens instead, as openFile opens a file (the file opener,
// else xdg-open with the folder's absolute path). False for a missing path or
// when neither could be asked.
bool showItemInFileManager(const std::string& path);

}  // namespace plat::workspace
