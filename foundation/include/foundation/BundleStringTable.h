#pragma once
// The bundle's string table: "Localizable.json" of the bundle resources, one
// object of key to text. `shared()` is the bundle's own table, read once on
// first use; `installFromBundle()` installs it for the whole application.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/LocalizedStringTable.h"

namespace lumoro {

class BundleStringTable : public LocalizedStringTable {
public:
    // The table of that file; empty (logged) when it is missing or unreadable.
    static std::shared_ptr<BundleStringTable> load(const std::filesystem::path& file);
    // The bundle's table, read once.
    static const BundleStringTable& shared();
    // Installs the bundle's table for the whole application.
    static void installFromBundle();
    // Starts reading the bundle's table on the global queue, so that it is
    // read while the start makes the application object; the first
    // `shared()` or `installFromBundle()` waits for it.
    static void prefetchFromBundle();

    std::optional<std::string> text(const std::string& key) const override;

private:
    std::map<std::string, std::string> texts_;
};

}  // namespace lumoro
