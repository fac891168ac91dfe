#pragma once
// The card helper's settings: the legacy picture host of received cards'
// fallback downloads and of QR pictures, a registered default a user or a
// test may override.

#include <string>

namespace lumoro::bizcard_settings {

inline constexpr const char* kLegacyImageRoot = "bizcard.legacyImageRoot";

// Registers the built-in value on the standard user defaults (idempotent).
void registerDefaults();
// The legacy image root, ending in "/".
std::string legacyImageRoot();

}  // namespace lumoro::bizcard_settings
