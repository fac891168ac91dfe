/*
 * Sorts a request by the site its headers point to. judgeSite looks at navigation marks first,
 * then at requests that name no site, and only then compares the named origin with the service's
 * own address and the allowed list. Configured entries and request headers both go through
 * originOf, so plain string equality is enough to compare them. The list comes in as a parameter
 * and nothing is kept between calls.
 */
#include "ControlSiteCheck.h"

#include <algorithm>
#include <cctype>

#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"

namespace lumoro::control {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be where char is signed.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Scheme, host and port must all match: with ownPort 8080, localhost on 8080 over http passes, but
// over https or on 8081 it does not.
bool isOwnOrigin(const std::string& origin, int ownPort) {
    const std::string port = ":" + std::to_string(ownPort);
    return origin == "http://127.0.0.1" + port || origin == "http://localhost" + port;
}

void addOrigins(const std::string& text, std::vector<std::string>& into) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of(" ,\t\n", start);
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Two separators in a row, as in ", ", give an empty item; originOf answers empty for it,
        // as for text without a scheme, and it is dropped.
        if (std::string origin = originOf(item); !origin.empty()) into.push_back(std::move(origin));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// The browser marks what it loads as a page: a request carrying any of these
// is one, whoever started it.
bool isNavigation(const SiteHeaders& headers) {
    return lowercase(headers.fetchMode) == "navigate" || lowercase(headers.fetchDest) == "document" ||
           !headers.fetchUser.empty();
}

// The text becomes the verdict's site, so the log shows which headers marked the request; absent
// ones are left out.
std::string navigationMarks(const SiteHeaders& headers) {
    std::string marks;
    auto add = [&marks](const char* name, const std::string& value) {
        if (value.empty()) return;
        if (!marks.empty()) marks += ", ";
        marks += std::string(name) + ": " + value;
    };
    add("Sec-Fetch-Site", headers.fetchSite);
    add("Sec-Fetch-Mode", headers.fetchMode);
    add("Sec-Fetch-Dest", headers.fetchDest);
    add("Sec-Fetch-User", headers.fetchUser);
    return marks;
}

}  // namespace

std::string originOf(const std::string& url) {
    const size_t schemeEnd = url.find("://");
    // "null" and a bare host name have no "://" and end here.
    if (schemeEnd == std::string::npos || schemeEnd == 0) return {};
    const std::string scheme = lowercase(url.substr(0, schemeEnd));
    const size_t hostStart = schemeEnd + 3;
    // The host is cut off before '@' is looked for, so an '@' in a path or query is not taken for
    // the end of credentials.
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string host = lowercase(url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart));
    // Credentials before the host are no part of the site.
    if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    if (host.empty()) return {};
    const std::string defaultPort = scheme == "https" ? ":443" : scheme == "http" ? ":80" : "";
    // The size check keeps the compare position from wrapping below zero. With https,
    // "crm.example.com:443" loses its last four characters, while ":8443" stays.
    if (!defaultPort.empty() && host.size() > defaultPort.size() &&
        host.compare(host.size() - defaultPort.size(), defaultPort.size(), defaultPort) == 0)
        host.resize(host.size() - defaultPort.size());
    return scheme + "://" + host;
}

// Without a store, or with a value that is neither text nor a list, the result is empty and no
// site is allowed. A list's items are split like a single text, so one item may hold several
// origins.
std::vector<std::string> allowedOrigins(const plat::UserDefaults* defaults) {
    std::vector<std::string> origins;
    if (!defaults) return origins;
    const plat::Value value = defaults->value(kAllowedOriginsKey);
    if (value.is_string()) addOrigins(value.get<std::string>(), origins);
    if (value.is_array())
        for (const plat::Value& item : value)
            if (item.is_string()) addOrigins(item.get<std::string>(), origins);
    return origins;
}

SiteVerdict judgeSite(const SiteHeaders& headers, const std::vector<std::string>& allowed, int ownPort) {
    if (isNavigation(headers)) return {SiteVerdict::Kind::Navigation, navigationMarks(headers)};
    const bool named = !headers.origin.empty() || !headers.referer.empty();
    if (!named) {
        const std::string fetchSite = lowercase(headers.fetchSite);
        if (fetchSite.empty()) return {SiteVerdict::Kind::NoSite, {}};
        // Not a navigation (that was refused above): the interface's own page.
        if (fetchSite == "same-origin" || fetchSite == "none") return {SiteVerdict::Kind::OwnSite, {}};
        // A page's request whose page the browser keeps to itself.
        return {SiteVerdict::Kind::Refused, "a site not named (Sec-Fetch-Site: " + headers.fetchSite + ")"};
    }
    // "Origin" when the browser sends it: a page cannot change it, while it
    // can leave "Referer" out. "null" (a sandboxed or local page) names no site.
    const std::string site = originOf(headers.origin.empty() ? headers.referer : headers.origin);
    // The raw header text is kept here, since there is no origin to show in the log.
    if (site.empty()) return {SiteVerdict::Kind::Refused, headers.origin.empty() ? headers.referer : headers.origin};
    if (isOwnOrigin(site, ownPort)) return {SiteVerdict::Kind::OwnSite, site};
    if (std::find(allowed.begin(), allowed.end(), site) != allowed.end()) return {SiteVerdict::Kind::AllowedSite, site};
    return {SiteVerdict::Kind::Refused, site};
}

}  // namespace lumoro::control
