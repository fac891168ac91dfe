#include "SearchText.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace lumoro {

bool searchTextMatches(const std::string& text, const std::string& pattern) {
    if (pattern.empty()) return false;
    auto foldedPattern = icu::UnicodeString::fromUTF8(pattern).foldCase(U_FOLD_CASE_DEFAULT);
    if (foldedPattern.isEmpty()) return false;
    auto foldedText = icu::UnicodeString::fromUTF8(text).foldCase(U_FOLD_CASE_DEFAULT);
    return foldedText.indexOf(foldedPattern) >= 0;
}

bool registerSearchText(SqlConnection& db) {
    return db.createFunction(kSearchTextFunction, 2, [](std::span<const SqlArgument> arguments) -> SqlValue {
        if (!arguments[0].isText() || arguments[1].isNull()) return SqlNull{};
        return int64_t{searchTextMatches(arguments[0].text(), arguments[1].text()) ? 1 : 0};
    });
}

}  // namespace lumoro
