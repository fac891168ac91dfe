#include "app/LinkParsing.h"

#include <cctype>
#include <vector>

namespace lumoro::links {

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// RFC 3986: unreserved, reserved and "%".
bool isUrlCharacter(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    return kAllowed.find(c) != std::string_view::npos;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

bool hasOwnScheme(std::string_view text) {
    const std::string_view scheme = kScheme;
    if (text.size() <= scheme.size() || text[scheme.size()] != ':') return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
    return true;
}

}  // namespace

bool isUrlText(std::string_view text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isUrlCharacter(text[i])) return false;
        if (text[i] == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return false;
    }
    return true;
}

std::string refusal(std::string_view text) {
    if (text.size() > kMaxLinkLength) return "longer than " + std::to_string(kMaxLinkLength) + " characters";
    if (!isUrlText(text)) return "not a well-formed URL";
    if (!hasOwnScheme(text)) return "not a sorvanta link";
    return {};
}

std::optional<std::string> meetingKey(std::string_view text) {
    const auto pieces = split(text, '?');
    if (pieces.size() < 2) return std::nullopt;
    const std::string_view query = pieces[1];
    if (query.size() < kMeetingKeyOffset + kMeetingKeyLength) return std::nullopt;
    return std::string(query.substr(kMeetingKeyOffset, kMeetingKeyLength));
}

std::map<std::string, std::string> parameters(std::string_view text) {
    std::map<std::string, std::string> table;
    const size_t question = text.find('?');
    if (question == std::string_view::npos) return table;
    for (std::string_view piece : split(text.substr(question + 1), '&')) {
        const auto parts = split(piece, '=');
        if (parts.size() >= 2) table[std::string(parts[0])] = std::string(parts[1]);
    }
    return table;
}

std::optional<RunningLink> runningLink(std::string_view text) {
    const size_t question = text.find('?');
    if (question == std::string_view::npos || question <= kMethodPosition + 1) return std::nullopt;
    return RunningLink{std::string(text.substr(kMethodPosition, question - kMethodPosition)), parameters(text)};
}

}  // namespace lumoro::links
