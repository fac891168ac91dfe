// Making instant-message records by kind and writing their wire form.

#include <cstdio>

#include "foundation/DataEncoding.h"
#include "foundation/SecureRandom.h"
#include "store/lumBizcardRecord.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// A record of the type, made now (whole seconds, as every kind but text keeps
// until it is encoded).
lumMessage madeNow(int32_t type) {
    lumMessage message;
    message.mType = type;
    message.mCreateTime = sqlBase::getCurrentTime();
    return message;
}

lumMessage withFile(int32_t type, const std::string& fileName, const std::string& content) {
    lumMessage message = madeNow(type);
    message.mFilename = fileName;
    message.mContent = content;
    return message;
}

// The content object goes along as its JSON text and as itself.
lumMessage withContentObject(int32_t type, const plat::Value& content) {
    lumMessage message = madeNow(type);
    message.mContentDictionary = content;
    message.mContent = plat::writeJson(content);
    return message;
}

// Length as the service counts it: UTF-16 units.
size_t utf16Length(const std::string& text) {
    size_t units = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) == 0x80) continue;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace

lumMessage lumMessage::initTextMessageWithContent(const std::string& text) {
    lumMessage message;
    message.mType = 0;
    message.mContent = text;
    message.mCreateTime = sqlBase::getCurrentTimeMsg();
    return message;
}

lumMessage lumMessage::initAudioMessageWithContent(const std::string& fileName, const std::string& content) {
    return withFile(1, fileName, content);
}

lumMessage lumMessage::initImageMessageWithContent(const std::string& fileName, const std::string& content) {
    return withFile(2, fileName, content);
}

lumMessage lumMessage::initFileMessageWithContent(const std::string& fileName, const std::string& content) {
    return withFile(3, fileName, content);
}

lumMessage lumMessage::initBizcardRequestMessage(const std::string& fileName, const std::string& content) {
    return withFile(15, fileName, content);
}

lumMessage lumMessage::initBizcardMessageWithContent(int32_t type, const lumBizcardRecord& card,
                                                     const std::string& content) {
    lumMessage message = madeNow(type);
    message.mFilename = card.bizcardFile;
    message.mImage = card.image;
    message.mFromUserName = card.displayName;
    message.mHeadImage = card.headImage;
    message.mContent = content;
    return message;
}

lumMessage lumMessage::initConferenceInviteMessage(const plat::Value& conference) {
    return withContentObject(10, conference);
}

lumMessage lumMessage::initGroupChatInviteMessage(const plat::Value& group) { return withContentObject(20, group); }

lumMessage lumMessage::initGroupInviteMessage(const plat::Value& invitation) {
    return withContentObject(12, invitation);
}

lumMessage lumMessage::initConferenceNotifyMessage(const plat::Value& notice) { return withContentObject(11, notice); }

lumMessage lumMessage::initNotifyMessage(const std::string& member, const Text& groupUuid, const std::string& name,
                                         const std::string& value) {
    plat::Value content{{"member", member}, {"name", name}, {"value", value}};
    if (groupUuid) content["groupuuid"] = *groupUuid;
    return withContentObject(11, content);
}

lumMessage lumMessage::initNotifyMessageWithData(const std::string& member, const Text& confName,
                                                 const std::string& name, const std::string& value,
                                                 const plat::Value& data) {
    plat::Value content{{"member", member}, {"name", name}, {"value", value}, {"data", data}};
    if (confName) content["confname"] = *confName;
    return withContentObject(11, content);
}

lumMessage lumMessage::initGroupInviteResponseMessage(const std::string& groupUuid, const std::string& userId,
                                                      const std::string& action) {
    return withContentObject(14, plat::Value{{"groupuuid", groupUuid}, {"userid", userId}, {"action", action}});
}

lumMessage lumMessage::initPeerControlMessage(const std::string& number) {
    lumMessage message = madeNow(26);
    message.mContent = number;
    return message;
}

lumMessage lumMessage::initLoginMessage(const std::string& loginUuid, const Text& ownCardUuid) {
    lumMessage message = madeNow(160);
    std::string lower = loginUuid;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    message.mFromUUID = lower;
    message.mToUUID = ownCardUuid;
    return message;
}

plat::Value lumMessage::encodeToDictionary() {
    plat::Value message = mFields.is_object() ? mFields : plat::Value::object();
    message["msg_type"] = std::to_string(mType);
    message["type"] = "friend";
    if (mContent) {
        message["msg_content"] = base64StringFromText(*mContent);
        message["encoding"] = "base64";
    } else {
        message["msg_content"] = "";
    }
    const std::pair<const char*, const Text*> texts[] = {
        {"file_name", &mFilename},   {"image", &mImage},          {"head_image", &mHeadImage},
        {"fromuserid", &mFromUserId}, {"confname", &mConfName},    {"user_name", &mFromUserName},
        {"to_uuid", &mToUUID},       {"from_uuid", &mFromUUID},   {"togroupuuid", &mToGroupUUID}};
    for (const auto& [key, value] : texts) {
        if (*value) message[key] = **value;
    }
    if (mIsGroupChat == 1) message["is_group_chat"] = "1";
    if (mCommand) message["command"] = *mCommand;
    if (mRadomID) message["radom_id"] = *mRadomID;
    message["type"] = addressesGroup() ? "group" : "friend";
    mCreateTime = sqlBase::getCurrentTimeMsg();
    if (mType == 102) {
        message["flag"] = std::to_string(flag);
        message["is_group_chat"] = "0";
        if (mBindUUID) message["bind_uuid"] = *mBindUUID;
    }
    message["create_time"] = mCreateTime;
    message["local_msg_id"] = uuidString();
    return plat::Value{{"message", std::move(message)}};
}

bool lumMessage::addressesGroup() const { return mToUUID && utf16Length(*mToUUID) == 32; }

std::optional<std::string> lumMessage::encodeToString() {
    try {
        return plat::writeJson(encodeToDictionary());
    } catch (const plat::Value::exception&) {
        return std::nullopt;  // a text that is not UTF-8 has no JSON form
    }
}

std::string lumMessage::uuidString() {
    unsigned char bytes[16];
    secureRandomBytes(bytes, sizeof bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}  // namespace lumoro
