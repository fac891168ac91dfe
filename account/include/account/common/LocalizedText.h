#pragma once
// The texts of the login and sign-up screens by string key: the installed
// string table first, then the bundle's "Localizable.json" (an object of
// key to text, read once), then the key itself.

#include <optional>
#include <string>

#include "foundation/BundleStringTable.h"

namespace lumoro {

std::string localizedText(const std::string& key);

}  // namespace lumoro
