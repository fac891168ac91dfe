#pragma once
// A window manager on a test's X display, as a user's desktop has one:
// openbox with an rc of our own. It reparents every window into a frame,
// hands the keyboard focus over to new and clicked windows, stacks them and
// closes them as its close button and Alt+F4 do (WM_DELETE_WINDOW). It is
// ready once it has claimed the screen (the root's _NET_SUPPORTING_WM_CHECK).
// With `Frames::None` the frames draw nothing (no title bar, no border), so
// a client stands where it asked to and tests that check placement to the
// pixel keep their numbers; everything else stays the manager's.
//
//   testsupport::Xvfb x;  x.start();
//   testsupport::WindowManager wm;
//   ASSERT_TRUE(wm.start(x.display())) << wm.error();
//   wm.close(id);                      // as the title bar's close button does
//   EXPECT_TRUE(wm.isAbove(prompt, main));

#include <string>
#include <vector>

#include "testsupport/Peer.h"

namespace testsupport {

class WindowManager : public Peer {
public:
    enum class Frames { Drawn, None };

    WindowManager() = default;

    // openbox, and xprop, wmctrl and xdotool to read and drive it.
    static bool available();

    bool start(const std::string& display, Frames frames = Frames::Drawn);

    const std::string& display() const { return display_; }
    // The managed windows from the bottom of the stack to its top, as the
    // manager lists them (_NET_CLIENT_LIST_STACKING), in decimal as xdotool gives ids.
    std::vector<std::string> stacking() const;
    // True when both are managed and `upper` lies above `lower`.
    bool isAbove(const std::string& upper, const std::string& lower) const;
    // The manager's close of that window (WM_DELETE_WINDOW to the program):
    // what its close button and Alt+F4 do.
    bool close(const std::string& id) const;
    // Raises and focuses the window through the manager (_NET_ACTIVE_WINDOW).
    bool activate(const std::string& id) const;

private:
    std::string display_;
};

}  // namespace testsupport
