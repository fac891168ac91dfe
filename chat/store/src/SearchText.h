#pragma once
// The SQL function "searchText"(text, pattern): 1 when the pattern occurs in
// the text without regard to case (ICU full case folding), 0 when it does not
// or is empty, NULL when the text is not of SQLite's text type (or the
// pattern is NULL).

#include <string>
#include <string_view>

#include "store/SqlConnection.h"

namespace lumoro {

inline constexpr const char* kSearchTextFunction = "searchText";

bool searchTextMatches(std::string_view text, std::string_view pattern);
bool registerSearchText(SqlConnection& db);

}  // namespace lumoro
