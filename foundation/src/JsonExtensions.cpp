/*
 * Converts between JSON text and plat::Value, answering absent or empty text with nullopt before
 * the reader is called.
 */
#include "foundation/JsonExtensions.h"

namespace lumoro {

std::optional<plat::Value> dictionaryWithJsonString(std::optional<std::string_view> text) {
    if (!text || text->empty()) return std::nullopt;
    return plat::readJson(*text);
}

std::string jsonString(const plat::Value& dictionary) {
    return plat::writeJson(dictionary, 2);
}

}  // namespace lumoro
