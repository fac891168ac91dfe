#include "foundation/images/LinkFinder.h"

#include <algorithm>

namespace lumoro {
namespace {

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0x00A0 ||
           c == 0x2028 || c == 0x2029 || c == 0x3000;
}
bool isAsciiAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Letters of internationalised host names count as name characters too.
bool isNameChar(char16_t c) { return isAsciiAlpha(c) || isAsciiDigit(c) || c == u'-' || c >= 0x00C0; }
bool isLeadingPunct(char16_t c) { return c == u'(' || c == u'[' || c == u'{' || c == u'<' || c == u'"' || c == u'\''; }
bool isTrailingPunct(char16_t c) {
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' ||
           c == u']' || c == u'}' || c == u'>' || c == u'"' || c == u'\'';
}

// Length of a host ("label.label.tld") at the start of `s`, 0 when none:
// at least two labels, the last of two or more letters.
std::size_t hostLength(const std::u16string& s, std::size_t from) {
    std::size_t i = from, labels = 0, lastLabelStart = from;
    bool lastAllLetters = false;
    while (true) {
        std::size_t start = i;
        bool letters = true;
        while (i < s.size() && isNameChar(s[i])) {
            if (!isAsciiAlpha(s[i]) && s[i] < 0x00C0) letters = false;
            ++i;
        }
        if (i == start || s[start] == u'-' || s[i - 1] == u'-') {
            i = start;
            if (labels > 0) --i;  // give back the dot that led nowhere
            break;
        }
        ++labels;
        lastLabelStart = start;
        lastAllLetters = letters && (i - start) >= 2;
        if (i < s.size() && s[i] == u'.' && i + 1 < s.size() && isNameChar(s[i + 1])) {
            ++i;
            continue;
        }
        break;
    }
    (void)lastLabelStart;
    return labels >= 2 && lastAllLetters ? i - from : 0;
}

bool hasScheme(const std::u16string& token, std::size_t* schemeEnd) {
    if (token.empty() || !isAsciiAlpha(token[0])) return false;
    std::size_t i = 1;
    while (i < token.size() && (isAsciiAlpha(token[i]) || isAsciiDigit(token[i]) || token[i] == u'+' ||
                                token[i] == u'.' || token[i] == u'-'))
        ++i;
    if (token.compare(i, 3, u"://") != 0 || i + 3 >= token.size()) return false;
    *schemeEnd = i + 3;
    return true;
}

// "mailto:" in any case, as schemes are.
bool startsWithMailto(const std::u16string& token) {
    static constexpr char16_t kMailto[] = u"mailto:";
    if (token.size() < 7) return false;
    for (std::size_t i = 0; i < 7; ++i) {
        const char16_t c = token[i];
        if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != kMailto[i]) return false;
    }
    return true;
}

bool isEmailLocalChar(char16_t c) {
    return isAsciiAlpha(c) || isAsciiDigit(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}

// Classifies one trimmed token; fills the URL and the length of the link
// within the token (a bare host keeps only host, port and path).
bool classify(const std::u16string& token, std::string& url, std::size_t& length) {
    std::size_t schemeEnd = 0;
    const std::string text = plat::AttributedString::toUtf8(token);
    if (hasScheme(token, &schemeEnd)) {
        url = text;
        length = token.size();
        return true;
    }
    // An address written with its "mailto:" is taken as it is.
    const std::size_t from = startsWithMailto(token) ? 7 : 0;
    if (auto at = token.find(u'@', from); at != std::u16string::npos && at > from) {
        bool localOk =
            std::all_of(token.begin() + std::ptrdiff_t(from), token.begin() + std::ptrdiff_t(at), isEmailLocalChar);
        if (localOk && hostLength(token, at + 1) == token.size() - at - 1) {
            url = from > 0 ? text : "mailto:" + text;
            length = token.size();
            return true;
        }
        return false;
    }
    std::size_t host = hostLength(token, 0);
    if (host == 0) return false;
    std::size_t end = host;
    if (end < token.size() && token[end] == u':') {
        std::size_t port = end + 1;
        while (port < token.size() && isAsciiDigit(token[port])) ++port;
        if (port > end + 1) end = port;
    }
    if (end < token.size() && token[end] != u'/' && token[end] != u'?' && token[end] != u'#') return false;
    url = "http://" + text;
    length = token.size();
    return true;
}

}  // namespace

std::vector<LinkMatch> locationsOfLinks(const std::u16string& text) {
    std::vector<LinkMatch> matches;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        std::size_t end = i;
        while (start < end && isLeadingPunct(text[start])) ++start;
        while (end > start && isTrailingPunct(text[end - 1])) {
            // Keep a closing bracket that closes one opened inside the link.
            if (text[end - 1] == u')' &&
                std::count(text.begin() + std::ptrdiff_t(start), text.begin() + std::ptrdiff_t(end), u'(') >=
                    std::count(text.begin() + std::ptrdiff_t(start), text.begin() + std::ptrdiff_t(end), u')'))
                break;
            --end;
        }
        if (end <= start) continue;
        std::string url;
        std::size_t length = 0;
        if (classify(text.substr(start, end - start), url, length))
            matches.push_back({{int64_t(start), int64_t(length)}, url});
    }
    return matches;
}

std::vector<LinkMatch> locationsOfLinks(const std::string& utf8) {
    return locationsOfLinks(plat::AttributedString::fromUtf8(utf8));
}

std::vector<std::string> arrayOfLinks(const std::u16string& text, const std::vector<LinkMatch>& matches) {
    std::vector<std::string> links;
    links.reserve(matches.size());
    for (const auto& match : matches) {
        const auto& r = match.range;
        if (r.location < 0 || r.length < 0 || r.end() > int64_t(text.size())) {
            links.emplace_back();
            continue;
        }
        links.push_back(plat::AttributedString::toUtf8(text.substr(std::size_t(r.location), std::size_t(r.length))));
    }
    return links;
}

bool isValidUrlText(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F) return false;
        if (c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' || c == '|' ||
            c == '}')
            return false;
    }
    return true;
}

}  // namespace lumoro
