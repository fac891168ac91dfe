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

#include "testsupport/Peer.h"

namespace testsupport {

class Xvfb : public Peer {
public:
    Xvfb() = default;

    static bool available();

    bool start(int width = 1280, int height = 800);

    // ":<number>" once started.
    const std::string& display() const { return display_; }
    // "DISPLAY=:<number> ", to put before a shell command.
    std::string env() const { return "DISPLAY=" + display_ + " "; }
    // The whole screen as a PNG (ImageMagick's import).
    bool screenshot(const std::filesystem::path& file);

private:
    std::string display_;
};

}  // namespace testsupport
