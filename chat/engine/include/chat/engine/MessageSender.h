#pragma once
// The message sender's operations: the outgoing message objects of the chat
// model, the local id sources, video parameters and export, the payloads of
// secret-chat messages and their service requests, and lists of files sent
// through the conversation screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/engine/ConversationFiles.h"
#include "platform/ui/Image.h"
#include "schema/Schema.h"

namespace lumoro {

// What `videoParams` reads of a video.
struct VideoParams {
    int32_t duration = 0;     // whole seconds, rounded up
    plat::ImagePtr image;     // the first frame within 90 by 90, on a 90 by 90 image; null when none
    std::string size = "{640, 480}";  // the size videos are exported at, in the text form of sizes
};

class MessageSender {
public:
    // The next local message id, from the counter kept in the standard user
    // defaults (see LocalIdCounter).
    static int32_t getFakeMessageId();
    // The next id of a local service message of a secret chat (from
    // 800000001 on, "store_secret_message_id").
    static int32_t getFutureMessageId();
    // Gets the counter ready in the background (ChatEngine::start does).
    static void prepareFakeMessageIds();

    // An outgoing message from the signed-in user to the dialog's peer:
    // now, a new local id and random id, delivery state 4; not saved.
    static std::shared_ptr<TL_localMessage> createOutMessage(const std::string& text,
                                                             std::shared_ptr<SVMessageMedia> media,
                                                             const std::shared_ptr<TL_conversation>& dialog);

    // --- Secret chats ---------------------------------------------------
    // The encrypted payload of `data` for the dialog's secret chat (through
    // the installed SecretChatCrypto); none without a key.
    static std::optional<Bytes> getEncrypted(const TL_conversation& dialog, const Bytes& data);
    // A local service message announcing the secret chat, filed with the
    // messages cache's addAndUpdateMessage.
    static void insertEncryptedServiceMessage(const std::string& title, const std::shared_ptr<SVEncryptedChat>& chat);
    // TLAPI_messages_sendEncryptedService requests; none when the chat is
    // unknown or has no key.
    static std::shared_ptr<TLApiObject> requestForDeleteEncryptedMessages(const std::vector<int64_t>& randomIds,
                                                                          const TL_conversation& dialog);
    static std::shared_ptr<TLApiObject> requestForFlushEncryptedHistory(const TL_conversation& dialog);
    // Starting a secret chat does nothing in this system; `callback` is
    // called once, at once, so a caller's working state ends.
    static void startEncryptedChat(const std::shared_ptr<SVUser>& user, std::function<void()> callback);

    // --- Videos ---------------------------------------------------------
    // Reads the duration and the first frame; blocks the caller. A file that
    // cannot be opened gives duration 0 and no image.
    static VideoParams videoParams(const std::string& path);
    using CompressionComplete = std::function<void(bool made, const std::string& path)>;
    using CompressionProgress = std::function<void(float fraction)>;
    // Exports the video as H.264/AAC MP4 fitted to 640 by 480 to
    // exports/<randomId>.mp4, calling `progress` every 0.1 s (on the caller's
    // queue when it has one) and `complete` once, on the export's thread.
    // With a file already there: `complete` at once with NO.
    static void compressVideo(const std::string& path, int64_t randomId, CompressionComplete complete,
                              CompressionProgress progress);

    // --- Files ----------------------------------------------------------
    // Sends the files one at a time through the conversation screen: images
    // as pictures unless `asDocument`, anything else as a document; missing
    // files and folders are skipped; files of 1 GiB or more are named
    // together in one alert after the list. Main thread.
    static void sendFilesByPath(const std::vector<std::string>& paths, const std::shared_ptr<TL_conversation>& dialog,
                                bool asDocument);
    // False when the dialog cannot take messages; else the files (or the
    // picture data) go as above.
    static bool sendDraggedFiles(const DraggedFiles& dragged, const std::shared_ptr<TL_conversation>& dialog,
                                 bool asDocument);
    // The conversation screen the files go to (null: none; the files are logged and skipped).
    static void setConversationFiles(std::shared_ptr<ConversationFiles> screen);

    // Forgets the stored value of the unused "secret_message_id".
    static void drop();
};

// 64 bits from the system's cryptographic random source (drawn in batches
// per thread, each value handed out once).
int64_t rand_long();
// A uniform value from 0 to `limit`; 0 for a negative limit.
int32_t rand_limit(int32_t limit);
// The greatest common divisor (of absolute values; 0 when both are 0).
int32_t gcd(int32_t a, int32_t b);
// `b` when `a` equals `c`, else `a`: the other party of a pair given one's own id.
int32_t uniqueElement(int32_t a, int32_t b, int32_t c);

}  // namespace lumoro
