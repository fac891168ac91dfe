// The store's two text utilities: the three-part query text of a group post
// and the pretty-printed JSON writer used by the messaging requests.

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {

std::optional<plat::Value> sqlBase::stringToDictionary(const std::string& text) {
    // "lumoro_id=<v>&group_uuid=<v>&message=<v>": the key names are not
    // compared, only their lengths (with the "=") are dropped.
    static constexpr struct {
        const char* key;
        size_t prefix;
    } kParts[] = {{"lumoro_id", 10}, {"group_uuid", 11}, {"message", 8}};
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t amp = text.find('&', start);
        parts.push_back(text.substr(start, amp == std::string::npos ? std::string::npos : amp - start));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    if (parts.size() < 3) return std::nullopt;
    plat::Value dictionary = plat::Value::object();
    for (size_t i = 0; i < 3; ++i) {
        if (parts[i].size() < kParts[i].prefix) return std::nullopt;
        dictionary[kParts[i].key] = parts[i].substr(kParts[i].prefix);
    }
    return dictionary;
}

std::optional<std::string> sqlBase::DataTOjsonString(const plat::Value& value) {
    try {
        return plat::writeJson(value, 2);
    } catch (const std::exception& error) {
        LUM_LOG_ERROR("Got an error: %s", error.what());
        return std::nullopt;
    }
}

}  // namespace lumoro
