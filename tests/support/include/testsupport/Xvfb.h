#pragma once
// An Xvfb X server on a display number it picks itself (-displayfd), so
// parallel test programs never collide. Stopped when the object goes.
//
//   testsupport::Xvfb xvfb;
//   ASSERT_TRUE(xvfb.start(1280, 800)) << xvfb.error();
//   setenv("DISPLAY", xvfb.display().c_str(), 1);
//   xvfb.screenshot(dir / "screen.png");

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testsupport {

class Xvfb {
public:
    Xvfb() = default;
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    static bool available();
    // True when the program is on PATH.
    static bool hasTool(const std::string& program);
    bool start(int width = 1280, int height = 800);
    void stop();
    bool running() const { return pid_ > 0; }
    // ":<n>" once started.
    const std::string& display() const { return display_; }
    // "DISPLAY=:<n> ", to put before a shell command.
    std::string env() const { return "DISPLAY=" + display_ + " "; }
    const std::string& error() const { return error_; }
    // The whole screen as a PNG (ImageMagick's import).
    bool screenshot(const std::filesystem::path& file) const;

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

}  // namespace testsupport
