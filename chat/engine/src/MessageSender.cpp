/*
 * Creates outgoing messages with their local ids, builds the encrypted requests of secret chats
 * and supplies random numbers. New messages draw a fake id from a persistent counter and a random
 * id from rand_long. Service requests for secret chats are serialized, encrypted by the installed
 * SecretChatCrypto and only then wrapped in an API request; a failure on the way gives null
 * instead of a request.
 */
#include "chat/engine/MessageSender.h"

#include <openssl/rand.h>

#include <cstring>
#include <random>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/Crypto.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/LocalIdCounter.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/SecretChatCrypto.h"
#include "platform/core/Log.h"
#include "schema/TLClassStore.h"

namespace lumoro {

namespace {
LocalIdCounter& fakeMessageIds() {
    // Never deleted, so no destructor runs at exit while other code may still ask for ids.
    static auto* counter = new LocalIdCounter(plat::UserDefaults::standard());
    return *counter;
}
LocalIdCounter& secretServiceIds() {
    // A separate range under its own defaults key, so these ids advance independently of the fake
    // ids.
    static auto* counter = new LocalIdCounter(plat::UserDefaults::standard(), LocalIdCounter::kBlockSize,
                                              LocalIdCounter::kSecretRange);
    return *counter;
}
}  // namespace

int32_t MessageSender::getFakeMessageId() { return fakeMessageIds().next(); }

int32_t MessageSender::getFutureMessageId() { return secretServiceIds().next(); }

void MessageSender::prepareFakeMessageIds() { fakeMessageIds().prepare(); }

std::shared_ptr<TL_localMessage> MessageSender::createOutMessage(const std::string& text,
                                                                 std::shared_ptr<SVMessageMedia> media,
                                                                 const std::shared_ptr<TL_conversation>& dialog) {
    auto to = dialog && dialog->peer ? peerOut(dialog->peer) : nullptr;
    // The message id is 0 as the server has not given one yet; until then the fake id and the
    // random id tell the message apart.
    return TL_localMessage::create(0, ChatEngine::ownUserId(), std::move(to), true, true, ChatEngine::now(), text,
                                   std::move(media), getFakeMessageId(), rand_long(), TL_localMessage::kSending);
}

// --- Secret chats -------------------------------------------------------------

namespace {

// 0 stands for a dialog without a peer.
int32_t secretChatId(const TL_conversation& dialog) { return dialog.peer ? dialog.peer->chat_id : 0; }

// Returns null when the chat is unknown, the action cannot be serialized or the payload cannot be
// encrypted, so callers must test the result.
std::shared_ptr<TLApiObject> encryptedServiceRequest(const TL_conversation& dialog,
                                                     std::shared_ptr<SVDecryptedMessageAction> action) {
    auto chat = ChatsManager::sharedManager().findEncryptedChat(secretChatId(dialog));
    if (!chat) {
        LUM_LOG_WARN("the secret chat %d is not known; no request is made", secretChatId(dialog));
        return nullptr;
    }
    auto service = TL_decryptedMessageService::create(rand_long(), Crypto::randomBytes(256), std::move(action));
    auto bytes = TLClassStore::sharedManager().serialize(service);
    if (!bytes) return nullptr;
    auto payload = MessageSender::getEncrypted(dialog, *bytes);
    if (!payload) return nullptr;
    // Only the encrypted payload carries the action; the request around it shows just the chat and
    // a random id.
    return TLAPI_messages_sendEncryptedService::create(inputPeer(*chat), rand_long(), *payload);
}

}  // namespace

// An empty result means nothing was encrypted. Callers must stop there and never fall back to the
// plain bytes.
std::optional<Bytes> MessageSender::getEncrypted(const TL_conversation& dialog, const Bytes& data) {
    auto crypto = SecretChatCrypto::current();
    if (!crypto) {
        LUM_LOG_WARN("no secret-chat crypto is installed; nothing is encrypted");
        return std::nullopt;
    }
    return crypto->encryptPayload(secretChatId(dialog), data);
}

void MessageSender::insertEncryptedServiceMessage(const std::string& title,
                                                  const std::shared_ptr<SVEncryptedChat>& chat) {
    if (!chat) return;
    // The message id comes from the secret range and the fake id from the common one. The chat's
    // admin counts as sender, so no notice appears when that is the own user.
    auto message = TL_localMessageService::create(getFutureMessageId(), chat->admin_id, TL_peerSecret::create(chat->n_id),
                                                  false, false, ChatEngine::now(),
                                                  TL_messageActionEncryptedChat::create(title), getFakeMessageId(),
                                                  rand_long(), TL_localMessage::kSending);
    MessagesManager::addAndUpdateMessage(message);
}

std::shared_ptr<TLApiObject> MessageSender::requestForDeleteEncryptedMessages(const std::vector<int64_t>& randomIds,
                                                                              const TL_conversation& dialog) {
    return encryptedServiceRequest(dialog, TL_decryptedMessageActionDeleteMessages::create(randomIds));
}

std::shared_ptr<TLApiObject> MessageSender::requestForFlushEncryptedHistory(const TL_conversation& dialog) {
    return encryptedServiceRequest(dialog, TL_decryptedMessageActionFlushHistory::create());
}

void MessageSender::startEncryptedChat(const std::shared_ptr<SVUser>& user, std::function<void()> callback) {
    (void)user;
    LUM_LOG_INFO("secret chats cannot be started in this system");
    // Answered once, at once: a caller waiting on it must not stay busy.
    if (callback) callback();
}

void MessageSender::drop() {
    plat::UserDefaults::standard().remove("secret_message_id");
    plat::UserDefaults::standard().synchronize();
}

namespace {

// Random bytes drawn from the generator a few hundred at a time: each call
// into it costs microseconds, and a page of messages draws one id each.
struct RandomReserve {
    unsigned char bytes[512];
    // Starts as fully used, which makes the first draw refill the reserve.
    size_t used = sizeof bytes;

    void refill() {
        // RAND_bytes reports success with 1 only; any other result means the buffer cannot be
        // used.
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
    // One reserve per thread, so no lock is needed and no two threads take the same bytes. A
    // refill of 512 bytes serves 64 values.
    thread_local RandomReserve reserve;
    if (reserve.used + sizeof(int64_t) > sizeof reserve.bytes) reserve.refill();
    int64_t value;
    std::memcpy(&value, reserve.bytes + reserve.used, sizeof value);
    // Each value is handed out once.
    std::memset(reserve.bytes + reserve.used, 0, sizeof value);
    reserve.used += sizeof value;
    return value;
}

// A number from 0 to `limit`, both included. Draws are divided into equal ranges and those beyond
// the limit are drawn again, which keeps the values equally likely. For limit 9 the divisor is
// 214748364, so a draw of 500000000 gives 2, while 4294967295 gives 20 and is rejected.
int32_t rand_limit(int32_t limit) {
    if (limit < 0) return 0;
    if (limit == 0) return 0;
    const uint32_t divisor = static_cast<uint32_t>(2147483647 / (int64_t{limit} + 1));
    // Only the largest int32_t gives a zero divisor; every 31-bit value is then in range.
    if (divisor == 0) return static_cast<int32_t>(static_cast<uint32_t>(rand_long()) & 0x7fffffffu);
    while (true) {
        const auto drawn = static_cast<uint32_t>(rand_long());
        const auto value = static_cast<int32_t>(drawn / divisor);
        // With a divisor of 1 a large draw turns negative in the cast, hence the lower test.
        if (value >= 0 && value <= limit) return value;
    }
}

int32_t gcd(int32_t a, int32_t b) {
    // Widened to 64 bits because the smallest int32_t has no positive counterpart in 32. Euclid's
    // steps for 12 and 18 leave 6, and a zero argument gives the other's absolute value.
    int64_t x = a < 0 ? -int64_t{a} : a;
    int64_t y = b < 0 ? -int64_t{b} : b;
    while (y != 0) {
        const int64_t rest = x % y;
        x = y;
        y = rest;
    }
    return static_cast<int32_t>(x);
}

// Gives `a` unless it equals `c`, and then `b`: (2, 3, 2) gives 3 and (2, 3, 3) gives 2.
int32_t uniqueElement(int32_t a, int32_t b, int32_t c) { return a == c ? b : a; }

}  // namespace lumoro
