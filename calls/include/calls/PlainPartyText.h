#pragma once
// A caller's name or number as the prompt and the history show it: one line
// of plain text. Control characters (C0, C1, line and paragraph separators)
// and the direction overrides, embeddings and isolates are dropped, so a
// name cannot reorder or break the line around it; markup characters stay
// as they are and are drawn literally. Text longer than `maxChars` code
// points is cut and ends in an ellipsis. Invalid UTF-8 bytes become U+FFFD.

#include <cstddef>
#include <string>

namespace lumoro {

inline constexpr size_t kPartyTextMaxChars = 40;

std::string plainPartyText(const std::string& text, size_t maxChars = kPartyTextMaxChars);

}  // namespace lumoro
