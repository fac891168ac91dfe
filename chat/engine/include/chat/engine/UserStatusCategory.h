#pragma once
// One time for a user's online status: what the last-seen texts and
// member orderings rest on.

#include <cstdint>

#include "schema/Schema.h"

namespace lumoro {

// -1 for the empty status; otherwise `expires` when set (an online status),
// else `was_online`.
int32_t lastSeenTime(const SVUserStatus& status);

}  // namespace lumoro
