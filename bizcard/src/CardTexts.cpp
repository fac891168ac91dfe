// Card files, the texts of card and file messages, and the ids that name
// card and message files.

#include <algorithm>
#include <cctype>

#include "bizcard/businessCardUtils.h"
#include "platform/core/Log.h"

namespace lumoro {
namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::optional<std::string> compactJson(const plat::Value& value) {
    try {
        return plat::writeJson(value);
    } catch (const std::exception& error) {
        LUM_LOG_ERROR("Error: %s", error.what());
        return std::nullopt;
    }
}

// The text is parsed only when the opening begins within its first four characters.
std::optional<plat::Value> parseWithOpening(const std::string& text, const std::string& opening) {
    const size_t at = text.find(opening);
    if (at == std::string::npos || at > 3) return std::nullopt;
    return plat::readJson(text);
}

}  // namespace

plat::Value businessCardUtils::generateBizcardDictionary(lumBizcardRecord& card, bool anonymous) const {
    return {{"bizcard", card.getDictionary(anonymous)}};
}

std::optional<std::string> businessCardUtils::generateBizcardString(lumBizcardRecord& card, bool anonymous) const {
    std::optional<std::string> text = compactJson(generateBizcardDictionary(card, anonymous));
    if (text) LUM_LOG_DEBUG("%s", text->c_str());
    return text;
}

std::string businessCardUtils::saveBizcardToFile(lumBizcardRecord& card, bool anonymous) const {
    const std::string name = card.bizcardFile.value_or("");
    writeDictionaryAsJsonToFile(generateBizcardDictionary(card, anonymous), name, kCardFiles);
    return name;
}

std::optional<plat::Value> businessCardUtils::parseStringAsBizcardMessage(const std::string& text) {
    return parseWithOpening(text, "{\"bizcard\":{");
}

std::optional<std::string> businessCardUtils::generateMessageString(const lumBizcardRecord& card,
                                                                    const std::string& action,
                                                                    const std::optional<plat::Value>& originCard) {
    plat::Value body = {{"filename", card.bizcardFile.value_or("")},
                        {"image", card.image.value_or("")},
                        {"headimage", card.headImage.value_or("")},
                        {"action", action}};
    if (originCard) body["origincard"] = *originCard;
    try {
        return plat::writeJson(plat::Value{{"bizcard", body}});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> businessCardUtils::generateFileMessage(const std::string& name, const std::string& type) {
    std::optional<std::string> text = compactJson({{"filemessage", {{"filename", name}, {"type", type}}}});
    if (text) LUM_LOG_DEBUG("%s", text->c_str());
    return text;
}

std::optional<plat::Value> businessCardUtils::parseStringAsFileMessage(const std::string& text) {
    return parseWithOpening(text, "{\"filemessage\":{");
}

// A stored message names its file by a bare name in the kind folder of its
// type; nothing outside the kind folders is ever removed.
void businessCardUtils::deleteMessageFileIfExist(const std::string& messageText) const {
    if (std::optional<lumMessage> message = lumMessage::parseMessage(messageText)) {
        if (message->mType >= 1 && message->mType <= 3 && message->mFilename && !message->mFilename->empty()) {
            deleteFileInKind(*message->mFilename, messageFileKind(*message->mFilename).second);
            return;
        }
    }
    std::optional<plat::Value> file = parseStringAsFileMessage(messageText);
    if (!file || !(*file)["filemessage"].is_object()) return;
    const plat::Value& body = (*file)["filemessage"];
    if (!body.contains("filename") || !body["filename"].is_string()) return;
    deleteFileInKind(body["filename"].get<std::string>(), kDocuments);
}

std::string businessCardUtils::generateBizcardUUID() { return lowered("bizcard_" + getUUID()); }
std::string businessCardUtils::generateImageMessageUUID() { return lowered("imagemsg_" + getUUID()); }
std::string businessCardUtils::generateFileMessageUUID() { return lowered("file_" + getUUID()); }
std::string businessCardUtils::generateVoiceMessageUUID() { return lowered("voicemsg_" + getUUID()); }
std::string businessCardUtils::generateAppDeviceUUID() { return getUUID(); }

}  // namespace lumoro
