#pragma once
// The session-bus launchers and daemons started for an X display: those
// whose environment names it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

inline std::vector<std::string> busProcessesOn(const std::string& display) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream command(entry.path() / "comm");
        std::string name;
        if (!std::getline(command, name) || (name != "dbus-launch" && name != "dbus-daemon")) continue;
        std::ifstream environ(entry.path() / "environ");
        std::stringstream text;
        text << environ.rdbuf();
        std::istringstream entries(text.str());
        for (std::string variable; std::getline(entries, variable, '\0');)
            if (variable == "DISPLAY=" + display) found.push_back(name + " " + entry.path().filename().string());
    }
    return found;
}

// The buses started for a display since this was made: those already there
// (left by other programs on a display of the same number) are not counted.
class BusesStartedOn {
public:
    explicit BusesStartedOn(std::string display) : display_(std::move(display)), before_(busProcessesOn(display_)) {}
    std::vector<std::string> now() const {
        std::vector<std::string> started;
        for (const std::string& bus : busProcessesOn(display_))
            if (std::find(before_.begin(), before_.end(), bus) == before_.end()) started.push_back(bus);
        return started;
    }

private:
    std::string display_;
    std::vector<std::string> before_;
};

}  // namespace apptest
