#include "chat/engine/MessageSender.h"

#include <openssl/rand.h>

#include <cstring>
#include <random>

#include "chat/engine/LocalIdCounter.h"
#include "platform/core/Log.h"

namespace lumoro {

int32_t MessageSender::getFakeMessageId() {
    static auto* counter = new LocalIdCounter(plat::UserDefaults::standard());
    return counter->next();
}

int64_t rand_long() {
    unsigned char bytes[sizeof(int64_t)];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        LUM_LOG_ERROR("the system random source failed; drawing a random id from the device");
        std::random_device device;
        for (auto& byte : bytes) byte = static_cast<unsigned char>(device());
    }
    int64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace lumoro
