#include "chat/engine/MessageSender.h"

#include <openssl/rand.h>

#include <cstring>
#include <random>

#include "chat/engine/LocalIdCounter.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {
LocalIdCounter& fakeMessageIds() {
    static auto* counter = new LocalIdCounter(plat::UserDefaults::standard());
    return *counter;
}
LocalIdCounter& secretServiceIds() {
    static auto* counter = new LocalIdCounter(plat::UserDefaults::standard(), LocalIdCounter::kBlockSize,
                                              LocalIdCounter::kSecretRange);
    return *counter;
}
}  // namespace

int32_t MessageSender::getFakeMessageId() { return fakeMessageIds().next(); }

int32_t MessageSender::getFutureMessageId() { return secretServiceIds().next(); }

void MessageSender::prepareFakeMessageIds() { fakeMessageIds().prepare(); }

namespace {

// Random bytes drawn from the generator a few hundred at a time: each call
// into it costs microseconds, and a page of messages draws one id each.
struct RandomReserve {
    unsigned char bytes[512];
    size_t used = sizeof bytes;

    void refill() {
        if (RAND_bytes(bytes, sizeof bytes) != 1) {
            LUM_LOG_ERROR("the system random source failed; drawing random ids from the device");
            std::random_device device;
            for (auto& byte : bytes) byte = static_cast<unsigned char>(device());
        }
        used = 0;
    }
};

}  // namespace

int64_t rand_long() {
    thread_local RandomReserve reserve;
    if (reserve.used + sizeof(int64_t) > sizeof reserve.bytes) reserve.refill();
    int64_t value;
    std::memcpy(&value, reserve.bytes + reserve.used, sizeof value);
    // Each value is handed out once.
    std::memset(reserve.bytes + reserve.used, 0, sizeof value);
    reserve.used += sizeof value;
    return value;
}

}  // namespace lumoro
