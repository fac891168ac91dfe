// The chooser: which sender a stored message gets.
#include <map>

#include "chat/engine/AudioSenderItem.h"
#include "chat/engine/ForwardSenterItem.h"
#include "chat/engine/ImageSenderItem.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/MessageSenderItem.h"
#include "chat/engine/MessageSenderSecretItem.h"
#include "chat/engine/ShareContactSenterItem.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

std::mutex& makersMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<SenderItem::MadeElsewhere, SenderItem::Maker>& makers() {
    static auto* table = new std::map<SenderItem::MadeElsewhere, SenderItem::Maker>();
    return *table;
}

// Looks up the maker registered for this kind and has it build the sender. The maker is copied
// under the lock and called after the lock is released, so it may itself use setSenderMaker()
// without a deadlock. Without a maker the result is null, which senderForMessage() passes on.
std::shared_ptr<SenderItem> madeElsewhere(SenderItem::MadeElsewhere kind, int32_t uploaderType) {
    SenderItem::Maker maker;
    {
        std::lock_guard lock(makersMutex());
        auto found = makers().find(kind);
        if (found != makers().end()) maker = found->second;
    }
    if (!maker) {
        LUM_LOG_WARN("no sender of this kind (%d) is available; the message gets none", static_cast<int>(kind));
        return nullptr;
    }
    return maker(uploaderType);
}

template <typename T>
bool is(const std::shared_ptr<SVMessageMedia>& media) {
    // Also true for types derived from T, and false for null media.
    return std::dynamic_pointer_cast<T>(media) != nullptr;
}

std::shared_ptr<SenderItem> secretSender(const std::shared_ptr<SVMessageMedia>& media) {
    if (!media || is<TL_messageMediaEmpty>(media)) return std::make_shared<MessageSenderSecretItem>();
    // Media that matches none of the four types below keeps -1 and still goes to the secret file
    // maker.
    int32_t uploaderType = -1;
    if (is<TL_messageMediaPhoto>(media)) uploaderType = 0;
    else if (is<TL_messageMediaVideo>(media)) uploaderType = 2;
    else if (is<TL_messageMediaDocument>(media)) uploaderType = 1;
    else if (is<TL_messageMediaAudio>(media)) uploaderType = 3;
    return madeElsewhere(SenderItem::MadeElsewhere::SecretFile, uploaderType);
}

std::shared_ptr<SenderItem> senderByMedia(const std::shared_ptr<SVMessageMedia>& media) {
    if (!media || is<TL_messageMediaEmpty>(media)) return std::make_shared<MessageSenderItem>();
    if (is<TL_messageMediaPhoto>(media)) return std::make_shared<ImageSenderItem>();
    // Video and document senders come from registered makers; -1 says that no uploader type is
    // chosen for them.
    if (is<TL_messageMediaVideo>(media)) return madeElsewhere(SenderItem::MadeElsewhere::Video, -1);
    if (is<TL_messageMediaDocument>(media)) return madeElsewhere(SenderItem::MadeElsewhere::Document, -1);
    if (is<TL_messageMediaAudio>(media)) return std::make_shared<AudioSenderItem>();
    if (is<TL_messageMediaContact>(media)) return std::make_shared<ShareContactSenterItem>();
    return nullptr;  // a location
}

}  // namespace

void SenderItem::setSenderMaker(MadeElsewhere kind, Maker maker) {
    std::lock_guard lock(makersMutex());
    // A second maker for the same kind replaces the first.
    makers()[kind] = std::move(maker);
}

std::shared_ptr<SenderItem> SenderItem::senderForMessage(const std::shared_ptr<TL_localMessage>& message) {
    if (!message) return nullptr;
    std::shared_ptr<SenderItem> sender;
    // Tested first, so a secret message takes a secret sender whatever media it has.
    if (std::dynamic_pointer_cast<TL_destructMessage>(message)) {
        sender = secretSender(message->media);
    } else if (auto forwarded = std::dynamic_pointer_cast<TL_localMessageForwarded>(message)) {
        // A forwarded message names its source by fwd_n_id, so its media does not pick the sender:
        // a forwarded photo gets the forward sender, not the image one.
        auto forward = std::make_shared<ForwardSenterItem>();
        forward->setFakes({forwarded});
        forward->setMsg_ids({forwarded->fwd_n_id});
        sender = forward;
    } else {
        sender = senderByMedia(message->media);
    }
    if (!sender) return nullptr;
    // The sending steps read the message, so it has to be in place before the sender is handed
    // out.
    sender->setMessage(message);
    // Qualified because the member SenderItem::dialog() hides the free function in this scope.
    sender->setDialog(lumoro::dialog(message));
    return sender;
}

}  // namespace lumoro
