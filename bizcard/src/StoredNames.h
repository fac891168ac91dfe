#pragma once
// A file name as the card store keeps it: absent texts are stored as "(null)".

#include <optional>
#include <string>

namespace lumoro::storednames {

// Set, not empty and not the store's "(null)".
inline bool namesFile(const std::optional<std::string>& name) {
    return name && !name->empty() && *name != "(null)";
}

}  // namespace lumoro::storednames
