#pragma once
// An X server of its own for a test that needs a real window: Xvfb picks a
// free display number itself (-displayfd, so parallel runs cannot collide)
// and is ready once it has told it. It runs with -noreset: otherwise the
// server starts afresh whenever its last client leaves, and a keymap set
// before the window connects would be gone again. Stopped with its process
// group at the end.
//
//   testsupport::Xvfb x;
//   ASSERT_TRUE(x.start()) << x.error();
//   runCommand(x.env() + "xdotool ...");

#include <string>

#include "testsupport/Peer.h"

namespace testsupport {

class Xvfb : public Peer {
public:
    struct Options {
        std::string screen = "640x480x24";
    };

    Xvfb() : Xvfb(Options{}) {}
    explicit Xvfb(Options options) : options_(std::move(options)) {}

    static bool available();

    bool start();

    // ":<number>".
    const std::string& display() const { return display_; }
    // "DISPLAY=:<number> ", to put before a shell command.
    std::string env() const { return "DISPLAY=" + display_ + " "; }

private:
    Options options_;
    std::string display_;
};

}  // namespace testsupport
