/*
 * Asks the X server about windows by running xwininfo, xprop and xdotool through runCommand and
 * picking numbers out of their text. A window id is checked by onlyDigits before it goes into a
 * command or back to the caller. A query that finds nothing usable gives an empty result and does
 * not throw.
 */
#include "testsupport/WindowGeometry.h"

#include <regex>
#include <sstream>

#include "testsupport/TestEnvironment.h"

namespace testsupport {

namespace {

std::optional<int> fieldOf(const std::string& report, const char* label) {
    std::smatch found;
    // The sign is optional because a window may lie left of or above the screen's origin. Matching
    // is by case, so "Width" does not find xwininfo's "Border width".
    if (!std::regex_search(report, found, std::regex(std::string(label) + ":\\s+(-?\\d+)"))) return std::nullopt;
    return std::stoi(found[1].str());
}

// Takes 0-9, a-f and x, so 41943043 and its hex form 0x2800003 both pass. Upper-case hex and empty
// text do not.
bool onlyDigits(const std::string& id) {
    return !id.empty() && id.find_first_not_of("0123456789abcdefx") == std::string::npos;
}

}  // namespace

std::optional<WindowGeometry> windowGeometryOf(const std::string& display, const std::string& id) {
    if (!onlyDigits(id)) return std::nullopt;
    const auto report = runCommand("DISPLAY=" + display + " xwininfo -id " + id + " 2>/dev/null");
    // A window that exists but is not shown has another map state and counts as having no
    // geometry.
    if (report.status != 0 || report.output.find("IsViewable") == std::string::npos) return std::nullopt;
    const auto x = fieldOf(report.output, "Absolute upper-left X");
    const auto y = fieldOf(report.output, "Absolute upper-left Y");
    const auto width = fieldOf(report.output, "Width");
    const auto height = fieldOf(report.output, "Height");
    if (!x || !y || !width || !height) return std::nullopt;
    return WindowGeometry{*x, *y, *width, *height};
}

std::optional<std::array<int, 4>> frameExtentsOf(const std::string& display, const std::string& id) {
    if (!onlyDigits(id)) return std::nullopt;
    const auto report = runCommand("DISPLAY=" + display + " xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null");
    std::smatch found;
    if (!std::regex_search(report.output, found, std::regex("= (\\d+), (\\d+), (\\d+), (\\d+)"))) return std::nullopt;
    // The window manager standard gives these as left, right, top, bottom, and that order is kept.
    return std::array<int, 4>{std::stoi(found[1].str()), std::stoi(found[2].str()), std::stoi(found[3].str()),
                              std::stoi(found[4].str())};
}

std::string focusedWindowOn(const std::string& display) {
    std::string id = runCommand("DISPLAY=" + display + " xdotool getwindowfocus 2>/dev/null").output;
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    // The line end had to go first, as onlyDigits would refuse it. Output that is not an id
    // becomes an empty string.
    return onlyDigits(id) ? id : std::string();
}

std::optional<WindowGeometry> focusedGeometryOn(const std::string& display) {
    const std::string id = focusedWindowOn(display);
    if (id.empty()) return std::nullopt;
    return windowGeometryOf(display, id);
}

std::vector<std::string> windowIdsFound(const std::string& display, const std::string& words) {
    constexpr int kTries = 10;
    CommandResult found;
    // A search that ends in an X error is run again at once, up to ten times. The last output is
    // used even if it still holds an error, and the filter below drops lines that are not ids.
    for (int attempt = 0; attempt < kTries; ++attempt) {
        found = runCommand("DISPLAY=" + display + " xdotool search " + words + " 2>&1");
        if (found.output.find("X Error of failed request") == std::string::npos) break;
    }
    std::vector<std::string> ids;
    std::istringstream lines(found.output);
    for (std::string line; std::getline(lines, line);)
        if (onlyDigits(line)) ids.push_back(line);
    return ids;
}

}  // namespace testsupport
