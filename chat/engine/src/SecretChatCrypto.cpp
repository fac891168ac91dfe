/*
 * Holds the process-wide secret chat cipher behind a mutex. current returns its own shared
 * pointer, so a caller can finish with the old object after install has replaced it. Before the
 * first install the result is null.
 */
#include "chat/engine/SecretChatCrypto.h"

#include <mutex>

namespace lumoro {

namespace {
std::mutex& cryptoMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<SecretChatCrypto>& installed() {
    static auto* held = new std::shared_ptr<SecretChatCrypto>();
    return *held;
}
}  // namespace

void SecretChatCrypto::install(std::shared_ptr<SecretChatCrypto> crypto) {
    std::lock_guard lock(cryptoMutex());
    installed() = std::move(crypto);
}

std::shared_ptr<SecretChatCrypto> SecretChatCrypto::current() {
    std::lock_guard lock(cryptoMutex());
    return installed();
}

}  // namespace lumoro
