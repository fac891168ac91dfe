#pragma once
// Small helpers shared by the schema tests.

#include <string>

#include "schema/Schema.h"

namespace schematest {

inline std::string hex(const lumoro::Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

inline lumoro::Bytes unhex(const std::string& text) {
    lumoro::Bytes bytes;
    int pending = -1;
    for (char c : text) {
        if (c == ' ') continue;
        const int value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (pending < 0) {
            pending = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(pending * 16 + value));
            pending = -1;
        }
    }
    return bytes;
}

inline lumoro::TLClassStore& store() { return lumoro::TLClassStore::sharedManager(); }

// The blob of an object, or "none" when the registry refuses it.
inline std::string blob(const std::shared_ptr<lumoro::TLObject>& object) {
    auto bytes = store().serialize(object);
    return bytes ? hex(*bytes) : "none";
}

}  // namespace schematest
