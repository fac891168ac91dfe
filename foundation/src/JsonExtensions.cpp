#include "foundation/JsonExtensions.h"

namespace lumoro {

std::optional<plat::Value> dictionaryWithJsonString(std::optional<std::string_view> text) {
    if (!text || text->empty()) return std::nullopt;
    plat::Value parsed = plat::Value::parse(text->begin(), text->end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

std::string jsonString(const plat::Value& dictionary) {
    return dictionary.dump(2, ' ', false, plat::Value::error_handler_t::replace);
}

}  // namespace lumoro
