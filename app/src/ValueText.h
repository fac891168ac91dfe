#pragma once
// Reading fields of service replies and user infos: a text as itself, a
// number or other value as its JSON text, a missing or null field as empty.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Value.h"

namespace lumoro::detail {

inline std::string textOf(const plat::Value& record, const char* key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : plat::writeJson(*it);
}

inline int64_t integerOf(const plat::Value& record, const char* key) {
    if (!record.is_object()) return 0;
    auto it = record.find(key);
    if (it == record.end()) return 0;
    if (it->is_number()) return it->get<int64_t>();
    if (it->is_string()) return std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
    return 0;
}

}  // namespace lumoro::detail
