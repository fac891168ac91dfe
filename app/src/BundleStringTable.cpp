/*
 * Reads a JSON object of texts into a table and installs the bundle's one for lookups by key.
 */
#include "app/BundleStringTable.h"

#include <fstream>
#include <sstream>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"

namespace lumoro {

std::shared_ptr<BundleStringTable> BundleStringTable::load(const std::filesystem::path& file) {
    auto table = std::make_shared<BundleStringTable>();
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Parsing is told not to throw. A missing file reads as empty text, which is no object either,
    // so both cases return an empty table, never null.
    const plat::Value value = plat::Value::parse(text.str(), nullptr, false);
    if (!value.is_object()) {
        LUM_LOG_ERROR("the string table %s is missing or unreadable", file.c_str());
        return table;
    }
    // Entries that are not strings are skipped without spoiling the rest.
    for (const auto& [key, entry] : value.items())
        if (entry.is_string()) table->texts_[key] = entry.get<std::string>();
    return table;
}

void BundleStringTable::installFromBundle() {
    install(load(plat::bundle::resourcePath("Localizable", "json")));
}

// No value means an unknown key; a key stored with an empty text still returns that text.
std::optional<std::string> BundleStringTable::text(const std::string& key) const {
    auto it = texts_.find(key);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

}  // namespace lumoro
