#pragma once
// The user-defaults keys of the meeting feature, which the call screens, the
// dial pad, the conversation screen, the incoming-call handling, the joins by
// key and the control interface read as well, and the two resolution tables
// of the meeting panel.

#include <optional>
#include <string>

namespace lumoro::meeting_defaults {

// The last meeting key (after a create that found keys: the account's keys, comma-joined).
inline constexpr char kMeetingKey[] = "meetingkey";
// The key of the meeting last joined or started.
inline constexpr char kMeetingKeyNumber[] = "meetingkeynumber";
// "1" while a meeting the user started from the panel runs.
inline constexpr char kStartMeetingKey[] = "StartMeetingKey";
inline constexpr char kJoinHost[] = "join_host";
inline constexpr char kOriginHost[] = "origin_host";

// The local setting that holds the start resolution ("QVGA(320x240)", ...).
inline constexpr char kVideoResolutionSetting[] = "Video Resolution";

struct CaptureSize {
    int width = 640;
    int height = 480;
    bool operator==(const CaptureSize&) const = default;
};

// The capture size of a join reply's "resolution" ("QVGA", "VGA", "720p",
// "1080p"); 640 x 480 for anything else or none.
CaptureSize captureSizeForResolution(const std::optional<std::string>& resolution);

// The resolution a start request carries for the "Video Resolution"
// setting: "QVGA", "VGA", "720p" or "1080p"; "VGA" when the setting is unset
// or holds no known value.
std::string startResolutionForSetting(const std::optional<std::string>& setting);

}  // namespace lumoro::meeting_defaults
