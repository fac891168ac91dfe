#pragma once
// The application's localised string table as the shared utilities see it:
// a lookup by key. The table itself is a bundle resource read by the
// application layer, which installs it here at start-up; until then, and for
// keys the table lacks, a lookup answers the key itself.

#include <memory>
#include <optional>
#include <string>

namespace lumoro {

class LocalizedStringTable {
public:
    virtual ~LocalizedStringTable() = default;
    virtual std::optional<std::string> text(const std::string& key) const = 0;

    static void install(std::shared_ptr<const LocalizedStringTable> table);
    static std::shared_ptr<const LocalizedStringTable> installed();
    // The text of `key` in the installed table, or the key itself.
    static std::string lookup(const std::string& key);
    // The same against a given table (null: the key itself).
    static std::string lookup(const LocalizedStringTable* table, const std::string& key);
};

}  // namespace lumoro
