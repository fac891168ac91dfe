#pragma once
// Stand-ins for shared-key-set dictionaries: the key set is simply the array
// of keys, and a dictionary made from it holds every key from the start.

#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace lumoro {

// Answers its argument.
std::vector<std::string> sharedKeySetForKeysNew(const std::vector<std::string>& keys);
// A dictionary in which every key of the set maps to null.
plat::Value dictionaryWithSharedKeySetNew(const std::vector<std::string>& keySet);

}  // namespace lumoro
