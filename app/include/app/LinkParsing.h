#pragma once
// Reading the application's links ("sorvanta://..."). A link comes from
// another program and is untrusted: text that is too long, not a URL, badly
// escaped or of another scheme is refused before anything reads it.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lumoro::links {

inline constexpr size_t kMaxLinkLength = 4096;
inline constexpr const char* kScheme = "sorvanta";
inline constexpr const char* kCardImportPrefix = "sorvanta://import?card=";
// Where the method name starts: the length of "sorvanta://".
inline constexpr size_t kMethodPosition = 11;
inline constexpr size_t kMeetingKeyOffset = 4;
inline constexpr size_t kMeetingKeyLength = 9;

// Why a link text is refused, or empty when it is acceptable.
std::string refusal(std::string_view text);
// Every character is one a URL may hold and every "%" starts a valid escape.
bool isUrlText(std::string_view text);

// The meeting key of a launch link: the 9 characters after the first 4 of
// the text between its first and second "?"; none when that text is shorter.
std::optional<std::string> meetingKey(std::string_view text);

struct RunningLink {
    std::string method;
    std::map<std::string, std::string> parameters;  // taken literally, no decoding
};

// The query of a link: the text after the first "?" split at every "&",
// each piece split at every "="; a piece with two or more parts gives its
// first part as the name and its second as the value; a later name wins.
std::map<std::string, std::string> parameters(std::string_view text);
// The method and parameters of a running-time link; none when the link has no
// "?" or its first "?" stands at position 12 or earlier.
std::optional<RunningLink> runningLink(std::string_view text);

}  // namespace lumoro::links
