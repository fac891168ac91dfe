#pragma once
// The account tab's ways into the rest of the program: the settings window
// on the page a row asks for, a screen shown as a sheet of the main window
// (a window of its own when the main window already carries one), and the
// open dialog choosing any number of files.

namespace plat {
class Window;
}  // namespace plat

namespace lumoro {

struct AccountTabLinks;

void addAccountTabScreenLinks(AccountTabLinks& links);
// Closes the sheet shown in `window` (Escape there), as its screen's own
// close does; false for any other window.
bool closeAccountTabSheetIn(const plat::Window* window);

}  // namespace lumoro
