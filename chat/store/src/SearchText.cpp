/*
 * Matches text without regard to case and offers the match to SQL as a function. Plain ASCII pairs
 * are compared byte by byte; other pairs are folded by ICU first.
 */
#include "SearchText.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string_view>

namespace lumoro {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char foldedAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Full case folding changes nothing in ASCII but A-Z, so two ASCII texts
// compare as ICU would fold them, without converting either.
bool asciiContains(std::string_view text, std::string_view pattern) {
    auto same = [](char a, char b) { return foldedAscii(a) == foldedAscii(b); };
    return std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), same) != text.end();
}

}  // namespace

// Both sides must be ASCII for the short way, as folding can turn other letters into ASCII: the
// pattern "STRASSE" finds "Straße" because ß folds to "ss".
bool searchTextMatches(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return false;
    if (isAscii(pattern) && isAscii(text)) return asciiContains(text, pattern);
    auto utf8 = [](std::string_view piece) { return icu::StringPiece(piece.data(), int32_t(piece.size())); };
    auto foldedPattern = icu::UnicodeString::fromUTF8(utf8(pattern)).foldCase(U_FOLD_CASE_DEFAULT);
    // An empty pattern would be found at index 0 of every text.
    if (foldedPattern.isEmpty()) return false;
    auto foldedText = icu::UnicodeString::fromUTF8(utf8(text)).foldCase(U_FOLD_CASE_DEFAULT);
    return foldedText.indexOf(foldedPattern) >= 0;
}

bool registerSearchText(SqlConnection& db) {
    return db.createFunction(kSearchTextFunction, 2, [](std::span<const SqlArgument> arguments) -> SqlValue {
        // In a "where" clause NULL counts as no match, so such rows drop out of the search.
        if (!arguments[0].isText() || arguments[1].isNull()) return SqlNull{};
        return int64_t{searchTextMatches(arguments[0].textView(), arguments[1].textView()) ? 1 : 0};
    });
}

}  // namespace lumoro
