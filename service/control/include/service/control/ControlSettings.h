#pragma once
// The control interface's settings in the user defaults.

namespace lumoro::control {

// The web sites allowed to drive the interface from a page and to get JSONP
// replies: origins ("https://crm.example.com": scheme, host, and a port
// other than the scheme's own), as an array of texts or one text of them
// separated by spaces or commas. Empty by default: no site is allowed.
inline constexpr const char* kAllowedOriginsKey = "control.allowedOrigins";

}  // namespace lumoro::control
