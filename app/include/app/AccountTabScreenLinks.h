#pragma once
// The account tab's ways into the rest of the program: the settings window
// on the page a row asks for, a screen shown as a sheet of the main window
// (a window of its own when the main window already carries one), and the
// open dialog choosing any number of files.

namespace lumoro {

struct AccountTabLinks;

void addAccountTabScreenLinks(AccountTabLinks& links);

}  // namespace lumoro
