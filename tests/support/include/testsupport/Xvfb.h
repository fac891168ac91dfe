#pragma once
// An X server of its own for tests that need real windows (screenshots,
// xdotool input). Xvfb picks a free display number itself (-displayfd), so
// parallel runs never share one; the server stops with the object.
//
//   testsupport::Xvfb x;
//   ASSERT_TRUE(x.start()) << x.error();
//   setenv("DISPLAY", x.display().c_str(), 1);   // or x.env() + "command"
//   x.screenshot(path);

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testsupport {

class Xvfb {
public:
    struct Options {
        int width = 1280;
        int height = 800;
    };

    Xvfb();
    explicit Xvfb(Options options);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // True when Xvfb is installed.
    static bool available();
    // True when the program is on PATH.
    static bool hasTool(const std::string& program);

    bool start();
    void stop();
    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    // ":<n>"
    const std::string& display() const { return display_; }
    // "DISPLAY=:<n> ", to put before a shell command.
    std::string env() const { return "DISPLAY=" + display_ + " "; }
    // The whole screen as a PNG (ImageMagick's import); false when it failed.
    bool screenshot(const std::filesystem::path& file) const;

private:
    Options options_;
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

}  // namespace testsupport
