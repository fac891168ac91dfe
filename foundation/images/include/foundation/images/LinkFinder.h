#pragma once
// Finds the web links in chat text as the platform's link detector does:
// addresses with a scheme ("https://host/path"), addresses that begin with a
// host name and have none ("www.host.org/page", "host.com"), and e-mail
// addresses. Ranges count UTF-16 code units, as attributed texts do.

#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"

namespace lumoro {

struct LinkMatch {
    plat::TextRange range;
    std::string url;  // the detected URL: the text, "http://" + host form, or "mailto:" + address
    bool operator==(const LinkMatch&) const = default;
};

// The matches in text order.
std::vector<LinkMatch> locationsOfLinks(const std::u16string& text);
std::vector<LinkMatch> locationsOfLinks(const std::string& utf8);

// For each match, the receiver's substring at its range (UTF-8); a match
// that reaches past the end of the text gives an empty text.
std::vector<std::string> arrayOfLinks(const std::u16string& text, const std::vector<LinkMatch>& matches);

// Whether `text` is acceptable as a URL exactly as written (ASCII, no spaces
// or characters URLs must escape). A text without a scheme is accepted as a
// relative URL.
bool isValidUrlText(const std::string& text);

}  // namespace lumoro
