#pragma once
// What the user is told when the organisation's TLS proxy is not used: its
// certificate was refused (not the right server, or not from a trusted CA),
// or the secure transport could not be opened. No proxy in clear stands in
// for it, so the phone stays signed out until it is mended.

#include <string>

namespace lumoro {

class phoneCallCenter;

namespace proxy_trust {

// An alert on the main window and a log line naming the proxy ("host:port")
// and why; a refusal already told is not shown again. Main thread.
void tell(phoneCallCenter& center, const std::string& proxy, const std::string& why);
// A registration went through: a later refusal is told again.
void forget(phoneCallCenter& center);

}  // namespace proxy_trust
}  // namespace lumoro
