#pragma once
// Where a process's resident memory lies, mapping by mapping
// (/proc/<pid>/smaps): the heap of the main arena, anonymous mappings (other
// threads' arenas, large allocations, stacks of threads), the shared memory
// of a database's write-ahead log, and every other file by its name. Two
// readings side by side show which kind of mapping grew.

#include <sys/types.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace benchsupport {

// kB resident by kind of mapping: "[heap]", "[anon]", "[stack]", or the
// file's base name (libraries, fonts, "<db>-shm").
inline std::map<std::string, double> residentKilobytesByMapping(pid_t pid) {
    std::map<std::string, double> kinds;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string kind;
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind("Rss:", 0) == 0) {
            kinds[kind] += std::stod(line.substr(4));
            continue;
        }
        // A mapping's first line: "start-end perms offset dev inode [name]".
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, name;
        if (!(fields >> range >> perms >> offset >> device >> inode) || range.find('-') == std::string::npos ||
            line.find(':') < range.size())
            continue;
        std::getline(fields >> std::ws, name);
        if (name.empty()) kind = "[anon]";
        else if (name[0] == '[') kind = name.rfind("[stack", 0) == 0 ? "[stack]" : name;
        else kind = name.substr(name.rfind('/') + 1);
    }
    return kinds;
}

// The kinds whose resident memory moved by at least `least` kB from
// `before` to `after`, largest move first: "[heap] +812, [anon] +264".
inline std::string mappingGrowth(const std::map<std::string, double>& before,
                                 const std::map<std::string, double>& after, double least = 8) {
    std::multimap<double, std::string, std::greater<>> moves;
    for (const auto& [kind, kb] : after) {
        const auto was = before.find(kind);
        const double moved = kb - (was == before.end() ? 0 : was->second);
        if (moved >= least || moved <= -least) moves.emplace(moved < 0 ? -moved : moved, kind);
    }
    std::string text;
    for (const auto& [size, kind] : moves) {
        const auto was = before.find(kind);
        const double moved = after.at(kind) - (was == before.end() ? 0 : was->second);
        text += (text.empty() ? "" : ", ") + kind + (moved > 0 ? " +" : " ") + std::to_string(long(moved));
    }
    return text.empty() ? "nothing moved" : text;
}

}  // namespace benchsupport
