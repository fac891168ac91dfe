/*
 * Looks a key up in the installed table, then in the bundle's, and falls back to the key itself.
 */
#include "account/common/LocalizedText.h"

#include "foundation/BundleStringTable.h"

namespace lumoro {

std::string localizedText(const std::string& key) {
    if (auto installed = LocalizedStringTable::installed())
        if (auto text = installed->text(key)) return *text;
    return BundleStringTable::shared().text(key).value_or(key);
}

}  // namespace lumoro
