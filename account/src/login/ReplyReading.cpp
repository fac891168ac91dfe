#include "ReplyReading.h"

#include <cstdlib>

#include "service/LogRedactor.h"

namespace lumoro::reply {
namespace {

const plat::Value& nullValue() {
    static const plat::Value none;
    return none;
}

const plat::Value* member(const plat::Value& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

bool isSecretKey(const std::string& key) {
    for (const char* word : {"password", "passwd", "token", "secret"}) {
        std::string ending(word);
        if (key.size() >= ending.size() && key.compare(key.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    }
    return false;
}

// Every text under a secret-sounding key, at any depth, goes to the redactor.
void rememberSecrets(const plat::Value& value) {
    if (value.is_object()) {
        for (const auto& [key, inner] : value.items()) {
            if (inner.is_string() && isSecretKey(key)) redact::addSecret(inner.get<std::string>());
            else rememberSecrets(inner);
        }
    } else if (value.is_array()) {
        for (const auto& inner : value) rememberSecrets(inner);
    }
}

}  // namespace

std::string text(const plat::Value& object, const char* key) {
    const plat::Value* value = member(object, key);
    if (!value) return {};
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_integer()) return std::to_string(value->get<int64_t>());
    if (value->is_number()) return plat::writeJson(*value);
    return {};
}

std::optional<int64_t> integer(const plat::Value& object, const char* key) {
    const plat::Value* value = member(object, key);
    if (!value) return std::nullopt;
    if (value->is_number_integer()) return value->get<int64_t>();
    if (value->is_number()) return static_cast<int64_t>(value->get<double>());
    if (value->is_string()) {
        const std::string& digits = value->get<std::string>();
        char* end = nullptr;
        long long parsed = std::strtoll(digits.c_str(), &end, 10);
        if (end == digits.c_str()) return std::nullopt;
        return parsed;
    }
    return std::nullopt;
}

const plat::Value& object(const plat::Value& object, const char* key) {
    const plat::Value* value = member(object, key);
    return value && value->is_object() ? *value : nullValue();
}

const plat::Value& array(const plat::Value& object, const char* key) {
    const plat::Value* value = member(object, key);
    return value && value->is_array() ? *value : nullValue();
}

std::string accessToken(const plat::Value& reply) {
    const plat::Value* value = member(reply, "access_token");
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

bool responseIsOk(const plat::Value& reply) { return text(object(reply, "response"), "status") == "ok"; }

bool statusIsOk(const plat::Value& reply) { return text(reply, "status") == "ok"; }

std::string forLog(const plat::Value& reply) {
    rememberSecrets(reply);
    if (reply.is_null()) return "(null)";
    return redact::clean(plat::writeJson(reply));
}

}  // namespace lumoro::reply
