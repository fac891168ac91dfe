#pragma once
// `Message_State` values of own one-to-one messages in the local store.

#include <cstdint>

namespace lumoro {

inline constexpr int32_t kStoredWaiting = 1;  // posted, its answer not yet in
inline constexpr int32_t kStoredSent = 2;
inline constexpr int32_t kStoredFailed = 4;  // the service refused it

}  // namespace lumoro
