#pragma once
// The presence icon of a directory user's row: only the first mobile client
// and the first desk phone count, the mobile one first.

#include <string>

namespace lumoro {

class lumUserEndpoint;

// "icon_mobile_online", "icon_hardphone_online" or "icon_offline" (also
// for a user without an endpoint).
std::string presenceIconName(const lumUserEndpoint* endpoint);

}  // namespace lumoro
