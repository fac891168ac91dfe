#pragma once
// The application's localised string table: "Localizable.json" of the
// bundle resources, one object of texts by key.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "foundation/LocalizedStringTable.h"

namespace lumoro {

class BundleStringTable : public LocalizedStringTable {
public:
    // The table of that file; empty (logged) when it is missing or unreadable.
    static std::shared_ptr<BundleStringTable> load(const std::filesystem::path& file);
    // Loads the bundle's table and installs it for the whole application.
    static void installFromBundle();

    std::optional<std::string> text(const std::string& key) const override;

private:
    std::map<std::string, std::string> texts_;
};

}  // namespace lumoro
