/*
 * Splits a session description into its session-level part and its media lines, then answers
 * questions about them. SdpText::parse walks the text once, and the attributes stay views into a
 * single shared copy of it, which the description and its media lines hold on to. The lookups run
 * later over those stored attributes and compare them as text on each call. Lines that cannot be
 * read are skipped, so parsing reports no failure: a text with nothing usable gives an SdpText
 * without media lines.
 */
#include "sipengine/stack/SdpText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace lumoro::stack {

namespace {

// The first word of `text` and what follows it, without copying.
std::string_view firstWord(std::string_view text, std::string_view* rest) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    // The rest keeps its leading blank, which the next call skips. Since text is a view passed by
    // value, a caller may use one variable as both text and rest to walk along a line.
    if (rest) *rest = text.substr(end);
    return text.substr(pos, end - pos);
}

// The port of an m-line as atoi reads it: the leading number, 0 when there is none.
int portOf(std::string_view word) {
    // from_chars, unlike atoi, does not accept a leading plus sign.
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    int value = 0;
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), value);
    // Reading stops at the first character that is no digit, so "9000/2" gives 9000. A number too
    // large for int gives 0, which callers take for a closed line.
    return result.ec == std::errc() ? value : 0;
}

// A bare flag such as "sendonly" and an absent attribute both give an empty string; only found
// tells them apart. The first match wins.
std::string attributeIn(const std::vector<std::string_view>& attributes, const std::string& name, bool* found) {
    for (const std::string_view attribute : attributes) {
        if (attribute == name) {
            if (found) *found = true;
            return {};
        }
        // The colon must follow the name directly: "ice-pwd:x" gives "x" for "ice-pwd" but does
        // not match "ice". The size test comes first to keep the index in range.
        if (attribute.size() > name.size() && attribute.compare(0, name.size(), name) == 0 &&
            attribute[name.size()] == ':') {
            if (found) *found = true;
            return std::string(attribute.substr(name.size() + 1));
        }
    }
    if (found) *found = false;
    return {};
}

}  // namespace

std::string SdpMediaLine::attribute(const std::string& name, bool* found) const {
    return attributeIn(attributes, name, found);
}

// The case of the parameter name does not matter: with "fmtp:96
// profile-level-id=42e01f;packetization-mode=1", payload type 96 and "Packetization-Mode" give
// "1". Parts without an equals sign, such as "0-15", are passed over, and an absent parameter
// gives an empty string.
std::string SdpMediaLine::formatParameter(const std::string& payloadType, std::string_view name) const {
    auto sameName = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        }
        return true;
    };
    for (const std::string_view attribute : attributes) {
        if (attribute.substr(0, 5) != "fmtp:") continue;
        std::string_view parameters;
        if (firstWord(attribute.substr(5), &parameters) != payloadType) continue;
        while (!parameters.empty()) {
            const size_t end = std::min(parameters.find(';'), parameters.size());
            std::string_view parameter = parameters.substr(0, end);
            // The last parameter has no semicolon behind it; the bound keeps remove_prefix from
            // running past the end.
            parameters.remove_prefix(std::min(end + 1, parameters.size()));
            while (!parameter.empty() && (parameter.front() == ' ' || parameter.front() == '\t')) parameter.remove_prefix(1);
            while (!parameter.empty() && (parameter.back() == ' ' || parameter.back() == '\t')) parameter.remove_suffix(1);
            const size_t equals = parameter.find('=');
            if (equals != std::string_view::npos && sameName(parameter.substr(0, equals), name))
                return std::string(parameter.substr(equals + 1));
        }
    }
    return {};
}

// An rtpmap wins over the static table below. "rtpmap:96 H264/90000" gives "H264": the clock rate
// is cut off and the case is kept.
std::string SdpMediaLine::encodingOf(const std::string& payloadType) const {
    for (const std::string_view attribute : attributes) {
        if (attribute.substr(0, 7) != "rtpmap:") continue;
        std::string_view rest;
        if (firstWord(attribute.substr(7), &rest) != payloadType) continue;
        const std::string_view encoding = firstWord(rest, nullptr);
        if (!encoding.empty()) return std::string(encoding.substr(0, encoding.find('/')));
    }
    // Static payload types that may come without an rtpmap.
    if (payloadType == "0") return "PCMU";
    if (payloadType == "8") return "PCMA";
    if (payloadType == "9") return "G722";
    if (payloadType == "3") return "GSM";
    return {};
}

std::string SdpMediaLine::direction() const {
    // When a line carries several directions, this order decides, not their order in the text.
    for (const char* dir : {"sendrecv", "sendonly", "recvonly", "inactive"}) {
        bool found = false;
        attribute(dir, &found);
        if (found) return dir;
    }
    return "sendrecv";
}

SdpText SdpText::parse(const std::string& text) {
    SdpText sdp;
    // The views must point into this shared copy, not into the caller's text, so that they stay
    // valid when the SdpText is copied or moved.
    sdp.source_ = std::make_shared<const std::string>(text);
    sdp.media.reserve(4);
    std::string_view rest(*sdp.source_);
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() < 2 || line[1] != '=') continue;
        const char kind = line[0];
        const std::string_view value = line.substr(2);
        if (kind == 'm') {
            std::string_view words;
            const std::string_view type = firstWord(value, &words);
            const std::string_view port = firstWord(words, &words);
            const std::string_view proto = firstWord(words, &words);
            if (proto.empty()) continue;
            SdpMediaLine media;
            // Lets a media line copied out of the SdpText keep the text behind its attributes
            // alive.
            media.source_ = sdp.source_;
            media.type = type;
            media.port = portOf(port);
            media.proto = proto;
            media.formats.reserve(8);
            for (std::string_view format = firstWord(words, &words); !format.empty(); format = firstWord(words, &words))
                media.formats.emplace_back(format);
            media.attributes.reserve(8);
            sdp.media.push_back(std::move(media));
        } else if (kind == 'a') {
            // Position decides the owner: attributes ahead of the first media line belong to the
            // session, later ones to the latest media line.
            if (sdp.media.empty()) sdp.sessionAttributes.emplace_back(value);
            else sdp.media.back().attributes.emplace_back(value);
        } else if (kind == 'c') {
            std::string_view words;
            firstWord(value, &words);  // network type
            firstWord(words, &words);  // address type
            const std::string_view address = firstWord(words, nullptr);
            if (address.empty()) continue;
            if (sdp.media.empty()) sdp.connectionAddress = address;
            else sdp.media.back().connectionAddress = address;
        }
    }
    return sdp;
}

std::string SdpText::sessionAttribute(const std::string& name, bool* found) const {
    return attributeIn(sessionAttributes, name, found);
}

// Each credential is looked up on its own, first on the media line and then at session level, so
// one may come from either place. Both must be present.
bool SdpText::usesIce(const SdpMediaLine& line) const {
    bool ufrag = false;
    bool pwd = false;
    line.attribute("ice-ufrag", &ufrag);
    if (!ufrag) sessionAttribute("ice-ufrag", &ufrag);
    line.attribute("ice-pwd", &pwd);
    if (!pwd) sessionAttribute("ice-pwd", &pwd);
    return ufrag && pwd;
}

// Closed lines, those with port 0, are counted too.
int SdpText::countOf(const std::string& type) const {
    int count = 0;
    for (const auto& line : media) count += line.type == type ? 1 : 0;
    return count;
}

}  // namespace lumoro::stack
