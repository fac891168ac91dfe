#include "account/login/LoginSessionIdentity.h"

#include <openssl/rand.h>

#include <cstdio>
#include <mutex>

namespace lumoro::login_session {
namespace {

std::mutex& sessionMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& current() {
    static std::string value;
    return value;
}

// A random (version 4) UUID in lower-case hexadecimal.
std::string randomUuid() {
    unsigned char bytes[16] = {};
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        for (auto& byte : bytes) byte = static_cast<unsigned char>(std::rand());
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}  // namespace

std::string uuid() {
    std::lock_guard guard(sessionMutex());
    return current();
}

std::string renew() {
    std::string fresh = randomUuid();
    std::lock_guard guard(sessionMutex());
    current() = fresh;
    return fresh;
}

}  // namespace lumoro::login_session
