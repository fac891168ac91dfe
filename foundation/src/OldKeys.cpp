/*
 * Builds an object that maps each listed key to null; a key listed twice yields one entry.
 */
#include "foundation/OldKeys.h"

namespace lumoro {

std::vector<std::string> sharedKeySetForKeysNew(const std::vector<std::string>& keys) { return keys; }

plat::Value dictionaryWithSharedKeySetNew(const std::vector<std::string>& keySet) {
    plat::Value dictionary = plat::Value::object();
    for (const auto& key : keySet) dictionary[key] = nullptr;
    return dictionary;
}

}  // namespace lumoro
