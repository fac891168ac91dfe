#pragma once
// The fixed first and last rows of the information panels' list, known by
// the hashes of the texts "header" and "bottom".

#include <functional>
#include <string>

#include "uikit/lists/OVRowItem.h"

namespace lumoro {

class ChatHeaderItem : public OVRowItem {
public:
    uint64_t hash() override { return std::hash<std::string>{}("header"); }
};

class ChatBottomItem : public OVRowItem {
public:
    uint64_t hash() override { return std::hash<std::string>{}("bottom"); }
};

}  // namespace lumoro
