/*
 * Turns an encrypted message of a secret chat into a local message that can be shown.
 * defaultMessage decrypts and parses the bytes and finds the chat; service messages then go to
 * serviceEffect, which carries out their action, and others get their media converted and become a
 * self-destructing message. File keys are put into SecretFileKeys on the way, because the
 * resulting media objects do not carry them. Deletions run through store callbacks that update the
 * affected dialogs and post notifications.
 */
#include "chat/engine/SecretMessageConverter.h"

#include <map>
#include <mutex>

#include "ChatText.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/MessageSender.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/MessagesUtils.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/SecretFileKeys.h"
#include "chat/engine/SelfDestructionController.h"
#include "foundation/FileUtils.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "schema/TLClassStore.h"

namespace lumoro {

namespace {

// The fingerprint and message key together set the minimum size of an encrypted message: 8 + 16 =
// 24 bytes.
constexpr size_t kFingerprintLength = 8;
constexpr size_t kMessageKeyLength = 16;
constexpr size_t kLengthPrefix = 4;
constexpr char kPhotoSizeType[] = "jpeg";
constexpr char kDocumentThumbType[] = "x";

struct DecryptorHolder {
    std::mutex mutex;
    std::shared_ptr<SecretChatDecryptor> decryptor;
};

DecryptorHolder& decryptorHolder() {
    static auto* instance = new DecryptorHolder();
    return *instance;
}

std::shared_ptr<SecretChatDecryptor> decryptor() {
    std::lock_guard lock(decryptorHolder().mutex);
    // A copy is returned, so decryption runs outside the lock and the object survives being
    // replaced meanwhile.
    return decryptorHolder().decryptor;
}

// The schema object inside the message, or null.
std::shared_ptr<TLObject> decryptedObject(const SVEncryptedMessage& message) {
    auto keys = decryptor();
    if (!keys) return nullptr;
    const Bytes& bytes = message.bytes;
    if (bytes.size() < kFingerprintLength + kMessageKeyLength) {
        LUM_LOG_ERROR("a secret message of chat %d is too short (%zu bytes); dropped", message.chat_id, bytes.size());
        return nullptr;
    }
    const auto plain = keys->decrypt(message.chat_id, bytes);
    if (!plain) return nullptr;
    // Exactly 4 bytes would be a length field with nothing behind it, so at least 5 are needed.
    if (plain->size() <= kLengthPrefix) {
        LUM_LOG_ERROR("a secret message of chat %d decrypts to nothing; dropped", message.chat_id);
        return nullptr;
    }
    // The parser must start at the object itself, so the length field that decrypt leaves in front
    // is skipped.
    auto object = TLClassStore::sharedManager().deserialize(
        std::span<const uint8_t>(plain->data() + kLengthPrefix, plain->size() - kLengthPrefix));
    // This check is what permits the static_cast in defaultMessage. A null object fails it too,
    // which covers unreadable bytes.
    if (!dynamic_cast<SVDecryptedMessage*>(object.get())) {
        LUM_LOG_ERROR("a secret message of chat %d decrypts to no known message (%s); dropped", message.chat_id,
                      object ? object->className() : "unreadable");
        return nullptr;
    }
    return object;
}

int32_t otherParty(const SVEncryptedChat& chat) {
    auto user = peerUser(chat);
    // 0 stands for a chat whose other user is not known.
    return user ? user->n_id : 0;
}

// Dated with the current time, whereas ordinary messages keep the date they arrived with.
std::shared_ptr<TL_localMessage> serviceMessage(const SVEncryptedMessage& message, const SVEncryptedChat& chat,
                                                const std::string& title) {
    return TL_localMessageService::create(MessageSender::getFutureMessageId(), otherParty(chat),
                                          TL_peerSecret::create(message.chat_id), false, false, ChatEngine::now(),
                                          TL_messageActionEncryptedChat::create(title),
                                          MessageSender::getFakeMessageId(), rand_long(), TL_localMessage::kDelivered);
}

void deleteByRandomIds(const std::vector<int64_t>& randomIds) {
    auto store = ChatEngine::store();
    if (!store) return;
    // The ids are captured by value, because the callback may run after this function has
    // returned.
    store->deleteMessagesWithRandomIds(randomIds, [randomIds](bool) {
        std::vector<int32_t> ids;
        // Keyed by peer id so that a dialog is refreshed once, even if ten of its messages were
        // deleted.
        std::map<int32_t, std::shared_ptr<TL_conversation>> dialogs;
        for (int64_t randomId : randomIds) {
            auto held = MessagesManager::sharedManager().findWithRandomId(randomId);
            // Messages that are not held in memory are left out, so the notification lists only
            // the ids found here.
            if (!held) continue;
            ids.push_back(held->n_id);
            if (auto conversation = dialog(held); conversation && conversation->peer)
                dialogs[peer_id(*conversation->peer)] = conversation;
        }
        for (const auto& [peerId, conversation] : dialogs) DialogsManager::sharedManager().updateLastMessageForDialog(conversation);
        Notification::performData(MESSAGE_DELETE_EVENT,
                                  std::make_shared<UserInfo>(UserInfo{{KEY_MESSAGE_ID_LIST, std::move(ids)}}));
    });
}

void flushHistory(const SVEncryptedChat& chat) {
    auto store = ChatEngine::store();
    auto conversation = DialogsManager::sharedManager().findBySecretId(chat.n_id);
    if (!store || !conversation) return;
    // The conversation is captured as a shared pointer and stays valid until the callback has used
    // it.
    store->deleteMessagesInDialog(*conversation, [conversation] {
        Notification::performData(MESSAGE_FLUSH_HISTORY,
                                  std::make_shared<UserInfo>(UserInfo{{KEY_DIALOG, conversation}}));
        DialogsManager::sharedManager().updateLastMessageForDialog(conversation);
    });
}

// Carries out a service action and returns the message to show for it. A null result is normal for
// deletions and flushed history, which change the dialog without adding a line; unknown actions
// also give null.
std::shared_ptr<TL_localMessage> serviceEffect(const SVEncryptedMessage& message, const SVEncryptedChat& chat,
                                               const SVDecryptedMessageAction* action) {
    if (auto ttl = dynamic_cast<const TL_decryptedMessageActionSetMessageTTL*>(action)) {
        // Built first, because the destructor registered next needs the id of this message.
        auto service = serviceMessage(message, chat, MessagesUtils::selfDestructTimer(ttl->ttl_seconds));
        SelfDestructionController::instance().addDestructor(
            Destructor::initWithTLL(ttl->ttl_seconds, service->n_id, chat.n_id));
        return service;
    }
    if (dynamic_cast<const TL_decryptedMessageActionScreenshotMessages*>(action))
        return serviceMessage(message, chat, chattext::localized("MessageAction.Secret.TookScreenshot"));
    if (auto deleted = dynamic_cast<const TL_decryptedMessageActionDeleteMessages*>(action)) {
        deleteByRandomIds(deleted->random_ids);
        return nullptr;
    }
    if (dynamic_cast<const TL_decryptedMessageActionFlushHistory*>(action)) flushHistory(chat);
    return nullptr;
}

std::shared_ptr<SVFileLocation> locationOf(const SVEncryptedFile& file) {
    return TL_fileLocation::create(file.dc_id, file.n_id, -1, file.access_hash);
}

std::shared_ptr<SVMessageMedia> fileMedia(const SVDecryptedMessageMedia& media, const SVEncryptedFile& file) {
    // The concrete type is needed because the video branch changes dc_id on it.
    auto location = std::static_pointer_cast<TL_fileLocation>(locationOf(file));
    // Stored under the file's id, so that id is what SecretFileKeys::find needs to get the key
    // back.
    SecretFileKeys::save(static_cast<uint64_t>(file.n_id), {media.key, media.iv});
    const int32_t date = ChatEngine::now();
    if (dynamic_cast<const TL_decryptedMessageMediaPhoto*>(&media)) {
        // The first entry carries the thumbnail bytes themselves, and the second points to the
        // full picture by location.
        TLObjectList sizes{TL_photoCachedSize::create(kPhotoSizeType, location, media.thumb_w, media.thumb_h, media.thumb),
                           TL_photoSize::create(kPhotoSizeType, location, media.w, media.h, media.size)};
        return TL_messageMediaPhoto::create(TL_photo::create(file.n_id, file.access_hash, media.user_id, date, "",
                                                             TL_geoPointEmpty::create(), std::move(sizes)));
    }
    if (dynamic_cast<const TL_decryptedMessageMediaDocument*>(&media)) {
        // A document without thumbnail bytes keeps this empty size in place of a picture.
        std::shared_ptr<SVPhotoSize> thumb = TL_photoSizeEmpty::create(kPhotoSizeType);
        if (!media.thumb.empty())
            thumb = TL_photoCachedSize::create(kDocumentThumbType, TL_fileLocation::create(0, 0, 0, 0), media.thumb_w,
                                               media.thumb_h, media.thumb);
        return TL_messageMediaDocument::create(TL_document::create(file.n_id, file.access_hash, media.user_id, date,
                                                                   media.file_name, media.mime_type, file.size, thumb,
                                                                   file.dc_id));
    }
    if (dynamic_cast<const TL_decryptedMessageMediaVideo*>(&media) ||
        dynamic_cast<const TL_decryptedMessageMediaVideo_12*>(&media)) {
        // Affects just the thumbnail, whose bytes are included anyway; the video gets its data
        // centre from file.dc_id below. The location was created in this call, so nothing else
        // sees the change.
        location->dc_id = 0;
        auto thumb = TL_photoCachedSize::create(kPhotoSizeType, location, media.thumb_w, media.thumb_h, media.thumb);
        return TL_messageMediaVideo::create(TL_video::create(file.n_id, file.access_hash, media.user_id, date, "",
                                                             media.duration,
                                                             media.mime_type.empty() ? "mp4" : media.mime_type,
                                                             file.size, thumb, file.dc_id, media.w, media.h));
    }
    if (dynamic_cast<const TL_decryptedMessageMediaAudio*>(&media) ||
        dynamic_cast<const TL_decryptedMessageMediaAudio_12*>(&media)) {
        // An audio without a MIME type is given "ogg", as a video is given "mp4".
        return TL_messageMediaAudio::create(TL_audio::create(file.n_id, file.access_hash, media.user_id, date,
                                                             media.duration,
                                                             media.mime_type.empty() ? "ogg" : media.mime_type,
                                                             file.size, file.dc_id));
    }
    LUM_LOG_ERROR("unknown secret media %s", media.className());
    alert("Unknown secret media", "");
    // The message itself still gets through, with empty media in place of the unknown kind.
    return TL_messageMediaEmpty::create();
}

}  // namespace

void SecretMessageConverter::setDecryptor(std::shared_ptr<SecretChatDecryptor> decryptor) {
    std::lock_guard lock(decryptorHolder().mutex);
    decryptorHolder().decryptor = std::move(decryptor);
}

// Returns null when the bytes cannot be decrypted or parsed, when the chat is unknown, and also
// when a service action leaves nothing to show. Callers therefore cannot take null as a sign of
// failure.
std::shared_ptr<TL_localMessage> SecretMessageConverter::defaultMessage(const SVEncryptedMessage& message) {
    auto object = decryptedObject(message);
    if (!object) return nullptr;
    auto chat = ChatsManager::sharedManager().findEncryptedChat(message.chat_id);
    if (!chat) return nullptr;
    // Service messages must be picked out before the cast below, since they carry an action to
    // perform and have no place in the ordinary path.
    if (auto service = dynamic_cast<const TL_decryptedMessageService*>(object.get()))
        return serviceEffect(message, *chat, service->action.get());
    const auto& decrypted = static_cast<const SVDecryptedMessage&>(*object);
    auto media = mediaFromEncryptedMessage(decrypted.media, message.file);
    // The sender's random id is kept with the message, since a later delete action names messages
    // by their random ids.
    return TL_destructMessage::create(MessageSender::getFutureMessageId(), otherParty(*chat),
                                      TL_peerSecret::create(message.chat_id), false, true, message.date,
                                      decrypted.message, media, 0, decrypted.random_id,
                                      MessageSender::getFakeMessageId(), TL_localMessage::kDelivered);
}

std::shared_ptr<SVMessageMedia> SecretMessageConverter::mediaFromEncryptedMessage(
    const std::shared_ptr<SVDecryptedMessageMedia>& media, const std::shared_ptr<SVEncryptedFile>& file) {
    // Missing and explicitly empty media end up the same, so the message gets a media object in
    // either case.
    if (!media || dynamic_cast<const TL_decryptedMessageMediaEmpty*>(media.get())) return TL_messageMediaEmpty::create();
    // Points and contacts are complete in themselves. They have to be handled before the key
    // check, which would discard them for having no file.
    if (dynamic_cast<const TL_decryptedMessageMediaGeoPoint*>(media.get()))
        return TL_messageMediaGeo::create(TL_geoPoint::create(media->n_long, media->lat));
    if (dynamic_cast<const TL_decryptedMessageMediaContact*>(media.get()))
        return TL_messageMediaContact::create(media->phone_number, media->first_name, media->last_name, media->user_id);
    // A file is of no use without both its key and its vector, so the media is replaced by an
    // empty one while the message text is still delivered.
    if (media->key.empty() || media->iv.empty() || !file) {
        LUM_LOG_ERROR("drop encrypted media class ====== %s ======", media->className());
        return TL_messageMediaEmpty::create();
    }
    return fileMedia(*media, *file);
}

}  // namespace lumoro
