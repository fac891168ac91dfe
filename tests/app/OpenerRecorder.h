#pragma once
// A recorder in place of the desktop's opener: an "xdg-open" script in a
// folder of the run's HOME that writes each call's arguments as one line, and
// the PATH entry that puts it before the system's.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ProcessFixture.h"

namespace apptest {

struct OpenerRecorder {
    explicit OpenerRecorder(const Home& home) : bin(home.dir / "bin"), file(home.dir / "opened.txt") {
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << file.string() << "'\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    // "PATH=<bin>:<the test's PATH>", for AppRun's extra environment.
    std::string pathEntry() const {
        const char* path = std::getenv("PATH");
        return "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin");
    }
    // What reached the opener so far, a line per call.
    std::string opened() const {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path bin, file;
};

}  // namespace apptest
