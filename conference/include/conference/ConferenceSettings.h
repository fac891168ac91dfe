#pragma once
// Settings of the conference screens, read from the conference context's
// user defaults so an installation or a test can set them.

#include <string>

namespace lumoro::conference_settings {

// The service's primary production account-API root. Members are dialled
// out with "00" in front while the client talks to any other root. Unset:
// the built-in main account-API root of the service connection.
inline constexpr const char* kProductionAccountRoot = "conference.productionAccountRoot";
// The conference dial-in number the detail screen's header shows ("+" and digits).
inline constexpr const char* kDialInNumber = "conference.dialInNumber";
inline constexpr const char* kDefaultDialInNumber = "+18005550142";

std::string productionAccountRoot();
std::string dialInNumber();

}  // namespace lumoro::conference_settings
