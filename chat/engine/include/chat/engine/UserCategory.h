#pragma once
// What the chat model keeps on a user beyond its wire fields: its kind as a
// small code and when its status was last set in the cache.

#include <cstdint>
#include <memory>

#include "schema/Schema.h"

namespace lumoro {

namespace user_type {
inline constexpr int32_t kContact = 0;
inline constexpr int32_t kEmpty = 1;
inline constexpr int32_t kDeleted = 2;
inline constexpr int32_t kForeign = 3;
inline constexpr int32_t kSelf = 4;
inline constexpr int32_t kOther = 5;
}  // namespace user_type

// The stored code; when none is stored, `rebuildType` first.
int32_t type(const std::shared_ptr<SVUser>& user);
void setType(const std::shared_ptr<SVUser>& user, int32_t code);
// The code of the user's class (user_type), stored and returned.
int32_t rebuildType(const std::shared_ptr<SVUser>& user);

// Whole seconds since 1970 when the status was last set; 0 when never.
int32_t lastSeenUpdate(const std::shared_ptr<SVUser>& user);
void setLastSeenUpdate(const std::shared_ptr<SVUser>& user, int32_t time);

}  // namespace lumoro
