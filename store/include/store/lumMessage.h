#pragma once
// The instant-message record: the one form in which every chat and control
// message travels. Its JSON text, {"message": {...}}, is posted to the
// service, pushed back over the push channel, carried in SIP MESSAGE bodies
// and kept as a stored message's content. The typed constructors fill it for
// each kind of message, `encodeToString` writes the wire form and
// `initWithContentString` / `parseMessage` read it back.
//
// A plain value: no locks; one thread at a time.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

struct lumBizcardRecord;

struct lumMessage {
    using Text = std::optional<std::string>;

    int32_t mType = 0;        // "msg_type"
    Text mContent;            // "msg_content", Base64 on the wire
    Text mFilename;           // "file_name"
    Text mImage;              // "image"
    Text mHeadImage;          // "head_image"
    Text mFromUserId;         // "fromuserid"; a number received here keeps its exact decimal text
    Text mFromUserName;       // "user_name"
    Text mFromUUID;           // "from_uuid"
    Text mToUUID;             // "to_uuid"; 32 characters address a group
    Text mToGroupUUID;        // "togroupuuid"
    Text mConfName;           // "confname"
    int32_t mIsGroupChat = 0; // "is_group_chat": written only when 1
    Text mCommand;            // "command"
    Text mRadomID;            // "radom_id"
    // Seconds for a record just made (milliseconds for a text message),
    // milliseconds once encoded or decoded.
    int64_t mCreateTime = 0;  // "create_time"
    int32_t mPushType = 0;    // "push_type", read only
    Text mPushURL;            // "push_url", read only
    Text mPushTitle;          // "push_title", read only, Base64 tolerated
    Text mDisplayName;        // "displayname", read only, Base64 tolerated
    int32_t flag = 0;         // "flag", type 102 only
    Text mBindUUID;           // "bind_uuid", type 102 only
    int32_t ID = 0;           // a caller's own identifier; never in JSON
    // The content object of types 10, 11, 12, 14 and 20 (null when none).
    plat::Value mContentDictionary;
    // Every member received, with its raw value; on an outgoing record the
    // members added with addField. Copied first when encoding.
    plat::Value mFields = plat::Value::object();

    // ---- Constructors by kind ----
    static lumMessage initTextMessageWithContent(const std::string& text);
    static lumMessage initAudioMessageWithContent(const std::string& fileName, const std::string& content);
    static lumMessage initImageMessageWithContent(const std::string& fileName, const std::string& content);
    static lumMessage initFileMessageWithContent(const std::string& fileName, const std::string& content);
    static lumMessage initBizcardRequestMessage(const std::string& fileName, const std::string& content);
    static lumMessage initBizcardMessageWithContent(int32_t type, const lumBizcardRecord& card, const std::string& content);
    static lumMessage initConferenceInviteMessage(const plat::Value& conference);
    static lumMessage initGroupChatInviteMessage(const plat::Value& group);
    static lumMessage initGroupInviteMessage(const plat::Value& invitation);
    static lumMessage initConferenceNotifyMessage(const plat::Value& notice);
    static lumMessage initNotifyMessage(const std::string& member, const Text& groupUuid, const std::string& name,
                                        const std::string& value);
    static lumMessage initNotifyMessageWithData(const std::string& member, const Text& confName,
                                                const std::string& name, const std::string& value,
                                                const plat::Value& data);
    static lumMessage initGroupInviteResponseMessage(const std::string& groupUuid, const std::string& userId,
                                                     const std::string& action);
    static lumMessage initPeerControlMessage(const std::string& number);
    // The login notice: the fresh (lower-case) login UUID of this login, and
    // the UUID of the user's own card when there is one.
    static lumMessage initLoginMessage(const std::string& loginUuid, const Text& ownCardUuid);
    // Everything decodeFromString reads; the plain record for text that is none.
    static lumMessage initWithContentString(const std::string& text);
    // None when the text holds no JSON value.
    static std::optional<lumMessage> parseMessage(const std::string& text);
    // `mContent` of the message `parseMessage` reads from the text, read
    // with one parse and nothing else decoded (for lists of many messages).
    // `type`, when given, takes the "msg_type" (0 when there is none).
    static std::optional<std::string> contentOf(const std::string& text, int32_t* type = nullptr);

    // Fills the record from a wire text; leaves it as it is when the text is
    // not JSON or holds no "message" object.
    void decodeFromString(const std::string& text);
    // {"message": {...}}; sets mCreateTime to now (milliseconds) and draws a
    // fresh "local_msg_id".
    plat::Value encodeToDictionary();
    // None when a value in mFields or the content has no JSON text.
    std::optional<std::string> encodeToString();

    // A new random UUID, 36 characters, lower case.
    static std::string uuidString();
    // Whether the received members hold a non-empty "togroupuuid".
    bool isGroupMessage() const;
    // Whether "to_uuid" addresses a group (32 characters).
    bool addressesGroup() const;
    void addField(const plat::Value& value, const std::string& key);

    // ---- What the store's readers rely on ----
    // A text member of mFields (numbers as their text), absent when missing.
    std::optional<std::string> field(const char* key) const;
    // "create_time" as the sender wrote it; absent when missing or not above 0.
    std::optional<int64_t> sentCreateTime() const;
    // "is_group_chat" as the sender wrote it; absent when missing.
    std::optional<int32_t> sentIsGroupChat() const;
};

}  // namespace lumoro
