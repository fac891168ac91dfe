#pragma once
// Which web site, if any, a control-interface request comes from. A page
// the user opens can make the browser send requests to 127.0.0.1 (a form,
// an image, a script tag); the browser names the page's site in "Origin"
// or "Referer", or at least says in "Sec-Fetch-Site" that the request is
// cross-site. Only the sites the user allowed ("control.allowedOrigins")
// may drive the interface, and only they get JSONP replies, which a page
// can read. A request naming no site (a native CRM, curl) goes on, with
// plain replies. A navigation (a link clicked in a mail or chat program, an
// address typed, a form sent) is a page the user opened, never a CRM's
// request, whichever site the browser says it comes from: it is refused.

#include <string>
#include <vector>

#include "service/control/ControlSettings.h"

namespace plat {
class UserDefaults;
}

namespace lumoro::control {

struct SiteHeaders {
    std::string origin;
    std::string referer;
    std::string fetchSite;  // "Sec-Fetch-Site"
    std::string fetchMode;  // "Sec-Fetch-Mode"
    std::string fetchDest;  // "Sec-Fetch-Dest"
    std::string fetchUser;  // "Sec-Fetch-User"
};

struct SiteVerdict {
    enum class Kind {
        NoSite,       // nothing names a site: a program of the user's own
        OwnSite,      // the interface's own origin or page
        AllowedSite,  // a site in the allowed list
        Refused,      // another site, or one the browser does not name
        Navigation,   // a page the browser opens (refused)
    };
    Kind kind = Kind::NoSite;
    std::string site;  // the origin named, for the log

    bool refused() const { return kind == Kind::Refused || kind == Kind::Navigation; }
    bool mayUseJsonp() const { return kind == Kind::AllowedSite; }
};

// "https://crm.example.com" out of an origin or a URL, lowercased, without
// the scheme's own port; empty when it names no scheme and host.
std::string originOf(const std::string& url);

std::vector<std::string> allowedOrigins(const plat::UserDefaults* defaults);

SiteVerdict judgeSite(const SiteHeaders& headers, const std::vector<std::string>& allowed, int ownPort);

}  // namespace lumoro::control
