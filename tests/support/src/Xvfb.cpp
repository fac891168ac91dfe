/*
 * Runs a virtual X server for tests that need real windows, hands out the environment that sends
 * Qt programs to it, and takes screenshots. start() has to succeed first, because the display name
 * it stores is used by everything else.
 */
#include "testsupport/Xvfb.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <system_error>

namespace testsupport {

bool Xvfb::available() { return !ChildProcess::find("Xvfb").empty(); }

bool Xvfb::start(int width, int height) {
    if (running()) return true;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    ProcessSpec spec;
    // With -displayfd the server picks a free display and writes its number to descriptor 3, so
    // parallel runs do not clash. -noreset keeps it from resetting when the last client leaves.
    spec.argv = {"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", screen, "-nolisten", "tcp"};
    spec.logFile = folder_ / "xvfb.log";
    const std::string number = process_.startReadingLine(spec, 20, error_);
    if (number.empty()) {
        // If the process did start, its log tells more than the launch error, which is otherwise
        // left in place.
        if (process_.pid() > 0) error_ = "Xvfb did not report a display:\n" + log();
        stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

std::vector<std::string> Xvfb::qtEnvironment(const std::vector<std::string>& more) const {
    // Qt must be told to use xcb because makeSandbox sets the offscreen platform. The bus address
    // leads nowhere, which keeps programs off the user's session bus.
    std::vector<std::string> environment = {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb",
                                            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/no-session-bus"};
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
}

std::string Xvfb::qtEnv() const {
    std::string words;
    // The space after each entry lets a command follow directly, as in "DISPLAY=:99 ... program".
    for (const std::string& entry : qtEnvironment()) words += entry + " ";
    return words;
}

bool Xvfb::screenshot(const std::filesystem::path& file) {
    if (!running()) return false;
    // Tests running side by side may take shots of one name: each writes its own file and
    // puts it in place whole, so no reader sees a half-written picture and no writer fails.
    static std::atomic<unsigned> taken{0};
    // For shot.png in process 42 the first name is .shot-42-1.png. The extension stays last
    // because import takes the picture format from it, and the same folder lets rename replace the
    // target in one step.
    const std::filesystem::path part = file.parent_path() / ("." + file.stem().string() + "-" +
                                                              std::to_string(::getpid()) + "-" +
                                                              std::to_string(++taken) + file.extension().string());
    const auto result = runCommand("import -display " + display_ + " -window root '" + part.string() + "' 2>&1");
    std::error_code error;
    if (result.status == 0) std::filesystem::rename(part, file, error);
    if (result.status != 0 || error) {
        // Printed before the removal, which overwrites error.
        std::fprintf(stderr, "screenshot %s failed: %s%s\n", file.c_str(), result.output.c_str(), error.message().c_str());
        std::filesystem::remove(part, error);
        return false;
    }
    return true;
}

}  // namespace testsupport
