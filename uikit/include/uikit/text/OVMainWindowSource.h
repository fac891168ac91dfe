#pragma once
// What the kit's text inputs need of the application shell: its main window
// (the one the application delegate keeps). The application installs a
// source; without one there is no main window and the calls that need it do
// nothing.

#include <functional>

namespace plat {
class Window;
}

namespace lumoro {

using MainWindowSource = std::function<plat::Window*()>;

void setMainWindowSource(MainWindowSource source);
plat::Window* applicationMainWindow();

}  // namespace lumoro
