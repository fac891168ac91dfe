#pragma once
// The emoji picker's built-in lists: the default recent list and the lists
// of tabs 2 to 6, each one string of entries separated by single spaces.

#include <array>

namespace lumoro {

const std::array<const char*, 6>& emojiTables();

}  // namespace lumoro
