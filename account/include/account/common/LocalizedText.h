#pragma once
// The texts of the login and sign-up screens by string key: the installed
// string table first, then the bundle's "Localizable.json" (an object of
// key to text, read once), then the key itself.

#include <optional>
#include <string>

#include "foundation/LocalizedStringTable.h"

namespace lumoro {

class BundleStringTable : public LocalizedStringTable {
public:
    static const BundleStringTable& shared();
    std::optional<std::string> text(const std::string& key) const override;
};

std::string localizedText(const std::string& key);

}  // namespace lumoro
