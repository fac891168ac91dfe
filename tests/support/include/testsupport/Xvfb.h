#pragma once
// An X server of its own for a test that needs a real window: Xvfb picks a
// free display number itself (-displayfd, so parallel runs cannot collide)
// and is ready once it has told it. It runs with -noreset: otherwise the
// server starts afresh whenever its last client leaves, and a keymap set
// before the window connects would be gone again. Stopped with its process
// group at the end.
//
//   testsupport::Xvfb x;
//   ASSERT_TRUE(x.start(1280, 800)) << x.error();
//   setenv("DISPLAY", x.display().c_str(), 1);     // or: runCommand(x.env() + "xdotool ...")
//   x.screenshot(dir / "screen.png");

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/Peer.h"

namespace testsupport {

class Xvfb : public Peer {
public:
    Xvfb() = default;

    static bool available();

    bool start(int width = 1280, int height = 800);

    // ":<number>" once started.
    const std::string& display() const { return display_; }
    // "DISPLAY=:<number> LC_ALL=C.UTF-8 ", to put before a shell command. The
    // locale is UTF-8 whatever the run's is: in the C locale a fresh machine
    // gives, xdotool refuses every letter beyond ASCII it is asked to type.
    std::string env() const { return "DISPLAY=" + display_ + " LC_ALL=C.UTF-8 "; }
    // What a Qt program on this display is started with: the display, the
    // xcb platform and a session bus address nothing listens on. With no
    // address at all the bus library launches a bus of its own for the
    // window's accessibility bridge, and the first window waits for it
    // (for minutes on a loaded machine). `more` comes after them.
    std::vector<std::string> qtEnvironment(const std::vector<std::string>& more = {}) const;
    // The same, "NAME=value " each, to put before a shell command.
    std::string qtEnv() const;
    // The whole screen as a PNG (ImageMagick's import).
    bool screenshot(const std::filesystem::path& file);

private:
    std::string display_;
};

}  // namespace testsupport
