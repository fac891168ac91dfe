// An instant-message text from outside (a pushed frame, a SIP MESSAGE body, a
// stored content): decoded as the receivers decode it, written again and read
// back. What one decoding read, the next reads the same (a message without
// content is written with an empty one); the envelope text form never fails.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/lumMessage.h"
#include "store/lumoroMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)lumoro::lumoroMessage::initWithIncomingMessage(text);
    std::optional<lumoro::lumMessage> message = lumoro::lumMessage::parseMessage(text);
    if (!message) return 0;
    (void)message->isGroupMessage();
    (void)message->sentCreateTime();
    (void)message->sentIsGroupChat();
    (void)message->field("togroupuuid");
    const std::optional<std::string> encoded = message->encodeToString();
    if (!encoded) return 0;
    const lumoro::lumMessage back = lumoro::lumMessage::initWithContentString(*encoded);
    if (back.mType != message->mType || back.mFromUserId != message->mFromUserId || back.mContent.value_or("") != message->mContent.value_or("") ||
        back.mToUUID != message->mToUUID || back.mCreateTime != message->mCreateTime)
        std::abort();
    return 0;
}
