// A secret-chat payload from outside, opened as received messages are
// (SecretPayload::open: fingerprint, message key and length checked) under
// a fixed shared key. The first byte picks the road: even, the rest is a
// received payload, and what opens must be its stated length plus the word;
// odd, the rest is sealed, must open to itself, and once one of its bits is
// flipped must either stop opening or still give the same data (the fill
// is not covered by the message key: a flip in the last block opens when
// the data bytes it scrambles happen to come out the same).
#include <cstdint>
#include <cstdlib>

#include "chat/engine/SecretPayload.h"

namespace {

const lumoro::Bytes& sharedKey() {
    static const lumoro::Bytes key = [] {
        lumoro::Bytes bytes(256);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        return bytes;
    }();
    return key;
}

uint32_t statedLength(const lumoro::Bytes& plain) {
    return uint32_t{plain[0]} | uint32_t{plain[1]} << 8 | uint32_t{plain[2]} << 16 | uint32_t{plain[3]} << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const lumoro::ByteView rest(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        auto plain = lumoro::SecretPayload::open(sharedKey(), rest);
        if (plain && (plain->size() < 4 || statedLength(*plain) != plain->size() - 4)) std::abort();
        return 0;
    }
    auto sealed = lumoro::SecretPayload::seal(sharedKey(), rest);
    if (!sealed) std::abort();
    auto opened = lumoro::SecretPayload::open(sharedKey(), *sealed);
    if (!opened || lumoro::Bytes(opened->begin() + 4, opened->end()) != lumoro::Bytes(rest.begin(), rest.end())) std::abort();
    const size_t at = rest.empty() ? 0 : rest[0] % sealed->size();
    (*sealed)[at] ^= static_cast<uint8_t>(1u << (data[0] >> 5));
    if (auto again = lumoro::SecretPayload::open(sharedKey(), *sealed); again && *again != *opened) std::abort();
    return 0;
}
