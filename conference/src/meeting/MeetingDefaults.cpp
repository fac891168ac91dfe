/*
 * Translates resolution names by exact, case-sensitive lookup in two small tables, with a fallback
 * when nothing matches.
 */
#include "conference/meeting/MeetingDefaults.h"

#include <array>
#include <utility>

namespace lumoro::meeting_defaults {

CaptureSize captureSizeForResolution(const std::optional<std::string>& resolution) {
    static const std::array<std::pair<const char*, CaptureSize>, 4> sizes = {{
        {"QVGA", {320, 240}},
        {"VGA", {640, 480}},
        {"720p", {1280, 720}},
        {"1080p", {1920, 1080}},
    }};
    if (resolution)
        for (const auto& [name, size] : sizes)
            if (*resolution == name) return size;
    // Reached for a missing or unknown name; "vga" in small letters counts as unknown.
    return CaptureSize{};
}

std::string startResolutionForSetting(const std::optional<std::string>& setting) {
    static const std::array<std::pair<const char*, const char*>, 4> tokens = {{
        {"QVGA(320x240)", "QVGA"},
        {"VGA(640x480)", "VGA"},
        {"WXGA(1280x720)", "720p"},
        {"WUGA(1920x1080)", "1080p"},
    }};
    if (setting)
        for (const auto& [name, token] : tokens)
            if (*setting == name) return token;
    // A missing or unknown setting starts as VGA, while "WXGA(1280x720)" gives "720p", a name the
    // table above also knows.
    return "VGA";
}

}  // namespace lumoro::meeting_defaults
