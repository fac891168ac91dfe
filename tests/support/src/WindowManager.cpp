/*
 * Runs openbox on a given display with a generated configuration, and lets tests ask for the
 * window order, close windows and activate them. start() writes the configuration, launches the
 * program and waits until it has claimed the screen; the other calls use the display remembered
 * there. Window ids may come in hex or decimal, so they are brought to one form before they are
 * compared or handed to a tool.
 */
#include "testsupport/WindowManager.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>

namespace testsupport {

namespace {

// Focus goes to new windows and to a clicked one, which also comes to the
// front; the title bar's buttons and Alt+F4 close, Alt+Tab goes round.
constexpr char kBindings[] = R"(
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="A-Tab"><action name="NextWindow"/></keybind>
  </keyboard>
  <mouse>
    <context name="Frame"><mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind></context>
    <context name="Client"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
    <context name="Iconify"><mousebind button="Left" action="Click"><action name="Iconify"/></mousebind></context>
  </mouse>
)";

// Frames that draw nothing: no title bar, no border.
constexpr char kNoFrames[] = R"(
  <theme><keepBorder>no</keepBorder></theme>
  <applications><application class="*"><decor>no</decor></application></applications>
)";

// Puts the fragments inside one root element. Frames::None adds the rules that remove borders and
// title bars, and the bindings stay the same in both cases.
std::string rc(WindowManager::Frames frames) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">)") +
           kBindings + (frames == WindowManager::Frames::None ? kNoFrames : "") + "</openbox_config>\n";
}

std::string decimal(const std::string& id) {
    try {
        // Base 0 reads the prefix, so "0x10" and "16" both give "16". Text that is not a number
        // gives an empty string.
        return std::to_string(std::stoul(id, nullptr, 0));
    } catch (const std::exception&) {
        return {};
    }
}

// wmctrl takes an id in hex.
std::string hexadecimal(const std::string& id) {
    const std::string number = decimal(id);
    // An unreadable id turns into window 0, so the command line still has an id in its place.
    if (number.empty()) return "0";
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::stoul(number));
    return text;
}

}  // namespace

bool WindowManager::available() {
    // All of these are needed: openbox itself, xprop to read the root window, wmctrl to close and
    // xdotool to activate.
    for (const char* program : {"openbox", "xprop", "wmctrl", "xdotool"})
        if (ChildProcess::find(program).empty()) return false;
    return true;
}

bool WindowManager::start(const std::string& display, Frames frames) {
    // A running manager is left as it is, so a different display or frame choice takes effect only
    // after stop().
    if (running()) return true;
    display_ = display;
    const auto file = folder_ / "rc.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // openbox reads it.
    std::ofstream(file) << rc(frames);
    ProcessSpec spec;
    spec.argv = {"openbox", "--config-file", file.string()};
    // Folders of its own keep openbox from picking up the user's settings or leaving files among
    // them.
    spec.environment = {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                        "XDG_CACHE_HOME=" + (folder_ / "cache").string(),
                        "XDG_DATA_HOME=" + (folder_ / "data").string()};
    spec.logFile = folder_ / "openbox.log";
    if (!process_.start(spec, error_)) return false;
    // A started process is not enough: windows opened too early would have no manager. A window
    // manager sets this root property once it is in charge, and xprop then prints a window id.
    const bool claimed = process_.waitUntil([&] {
        return runCommand("DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").output.find(
                   "window id") != std::string::npos;
    }, 30);
    if (claimed) return true;
    // The log goes into the error text before stop() ends the process.
    error_ = "openbox did not claim the screen:\n" + log();
    stop();
    return false;
}

// The property lists windows from bottom to top, so a later entry lies in front. The ids come back
// in decimal.
std::vector<std::string> WindowManager::stacking() const {
    const std::string listed =
        runCommand("DISPLAY=" + display_ + " xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null").output;
    std::vector<std::string> ids;
    const std::regex hex("0x[0-9a-fA-F]+");
    for (auto it = std::sregex_iterator(listed.begin(), listed.end(), hex); it != std::sregex_iterator(); ++it)
        ids.push_back(decimal(it->str()));
    return ids;
}

bool WindowManager::isAbove(const std::string& upper, const std::string& lower) const {
    const auto ids = stacking();
    const auto top = std::find(ids.begin(), ids.end(), decimal(upper));
    const auto below = std::find(ids.begin(), ids.end(), decimal(lower));
    // Both windows must be listed; an unknown one makes the answer false whichever side it is on.
    // With the order 5, 9, 7, window 7 is above 5 and 9.
    return top != ids.end() && below != ids.end() && top > below;
}

bool WindowManager::close(const std::string& id) const {
    // Success means the request was sent. The program closes its window in its own time, so a test
    // has to wait for it to go.
    return runCommand("DISPLAY=" + display_ + " wmctrl -i -c " + hexadecimal(id) + " 2>&1").status == 0;
}

bool WindowManager::activate(const std::string& id) const {
    // As a pager or task bar asks (xdotool's request): a program's own request may be refused focus.
    return runCommand("DISPLAY=" + display_ + " xdotool windowactivate " + decimal(id) + " 2>&1").status == 0;
}

}  // namespace testsupport
