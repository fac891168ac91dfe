#pragma once
// The readers of a card dictionary's fields (a card file, a card-service
// answer, a template list), for the card records' forms.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "store/SqlValue.h"

namespace lumoro::cardfields {

// The field's text (a number as its decimal text); absent when the key is
// missing, null or of another kind.
inline std::optional<std::string> textOf(const plat::Value& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? std::nullopt : textFromValue(*found);
}

// A number, or a text of digits; 0 otherwise.
inline int32_t integerOf(const plat::Value& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return 0;
    if (found->is_number()) return found->get<int32_t>();
    if (found->is_string()) {
        try {
            return static_cast<int32_t>(std::stol(found->get<std::string>()));
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

}  // namespace lumoro::cardfields
