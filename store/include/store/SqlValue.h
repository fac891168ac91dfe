#pragma once
// Values bound to SQL statements. Every value reaches SQL as a bound
// parameter; an absent text is stored as the text "(null)", a SqlNull as NULL.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Value.h"

namespace lumoro {

// The text an absent value is stored as.
inline constexpr const char* kAbsentText = "(null)";

struct AbsentText {};
// SQL NULL itself, for the stores whose absent values are NULL.
struct SqlNull {};
using Blob = std::vector<uint8_t>;
using SqlValue = std::variant<AbsentText, int64_t, double, std::string, Blob, SqlNull>;
using SqlBinds = std::vector<SqlValue>;

// A text that may be absent: bound as itself, or as "(null)" when absent.
inline SqlValue sqlText(const std::optional<std::string>& text) {
    if (text) return *text;
    return AbsentText{};
}
inline SqlValue sqlText(const std::string& text) { return text; }
inline SqlValue sqlText(const char* text) {
    if (text) return std::string(text);
    return AbsentText{};
}
inline SqlValue sqlInt(int64_t value) { return value; }

// A complete statement with its bound values, built by the store itself.
struct SqlQuery {
    std::string sql;
    SqlBinds binds;
};

// A dictionary value read for a text column: a text as itself, a number as its
// decimal text, anything else (missing, null) as absent.
std::optional<std::string> textFromValue(const plat::Value& value);

// A stored "(null)" read back as empty text, for the readers that do so.
inline std::string withoutAbsentMarker(std::string text) {
    if (text == kAbsentText) return {};
    return text;
}

}  // namespace lumoro
