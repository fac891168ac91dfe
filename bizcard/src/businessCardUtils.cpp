// The helper's instance and the small utilities any thread may use.

#include "bizcard/businessCardUtils.h"

#include "DecodedPictures.h"

#include <openssl/rand.h>

#include <mutex>
#include <random>

#include "bizcard/BizcardSettings.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Bundle.h"
#include "platform/core/StandardFolders.h"
#include "service/CardEmailCheck.h"
#include "service/DeviceModel.h"
#include "service/HttpClient.h"
#include "service/bizcardRestfullAPI.h"
#include "service/lumRestfulAPI.h"
#include "store/CardFolders.h"
#include "store/sqlBase.h"

namespace lumoro {

// Builds the one shared helper on first use and holds its small services: identifiers and random
// texts, name and phone formatting, and a lookup from inbox item to user. The settings defaults
// are registered before anything else, and the local file bucket is created before a caller can
// get the helper. The initialiser of the local static runs once even when several threads arrive
// together. The helper is never deleted, so references to it stay valid until the process ends.
businessCardUtils& businessCardUtils::shareMyBizcardUtils() {
    static businessCardUtils* shared = [] {
        bizcard_settings::registerDefaults();
        Parts parts;
        parts.applicationFolder = plat::folders::applicationSupport() / plat::folders::kAppFolderName;
        parts.downloadsFolder = plat::folders::downloads();
        parts.resourceFolder = plat::bundle::resourcesFolder();
        parts.fileStore = &qorbUtils::shareAmazonS3();
        parts.api = &lumRestfulAPI::shareRestfulAPI();
        parts.cards = &bizcardRestfullAPI::shareMyRestfulAPI();
        // The store and the call id are functions, so the database is asked at each use and a
        // later change of the call id is seen.
        parts.store = [] { return &sqlBase::shareMyDdataBase(); };
        parts.http = &HttpClient::shared();
        parts.callId = [] { return sqlBase::shareMyDdataBase().mCallId().value_or(""); };
        auto* helper = new businessCardUtils(std::move(parts));
        helper->createLocalFileBucket();
        return helper;
    }();
    return *shared;
}

businessCardUtils::businessCardUtils(Parts parts)
    : parts_(std::move(parts)), decodedPictures_(std::make_unique<DecodedPictures>()) {}

// Defined here, where `DecodedPictures.h` is included, so that the full type is known when
// `decodedPictures_` is destroyed.
businessCardUtils::~businessCardUtils() = default;

std::string businessCardUtils::getUUID() {
    unsigned char bytes[16];
    // The system's random device fills the bytes when OpenSSL's generator reports failure.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device device;
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
    }
    // Marks a random (version 4) UUID: the high half of byte 6 becomes 4 and the top two bits of
    // byte 8 become 10. For example 0xA7 turns into 0x47 and 0x3C into 0xBC.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36
        // characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

std::string businessCardUtils::formatNameString(const std::optional<std::string>& first,
                                                const std::optional<std::string>& middle,
                                                const std::optional<std::string>& last) {
    return card_folders::formatNameString(first.value_or(""), middle.value_or(""), last.value_or(""));
}

// Each character uses a fresh 32-bit random number; a length of zero or less gives an empty text.
std::string businessCardUtils::genRandStringLength(int length) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    for (int i = 0; i < length; ++i) {
        uint32_t number = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&number), sizeof number) != 1) number = std::random_device{}();
        // The alphabet has 26 + 26 + 10 = 62 characters, so the remainder stays in 0 to 61 and
        // never picks the closing null. The divisor must change with the alphabet.
        text += kAlphabet[number % 62];
    }
    return text;
}

std::string businessCardUtils::platformString() { return detail::deviceModel(); }

bool businessCardUtils::NSStringIsValidEmail(const std::string& text) { return detail::isCardEmail(text); }

// Drops every leading 0 and 1 before adding the country code, so "12125550100" and "2125550100"
// both become "+12125550100". A number made of nothing else, or an empty one, gives just "+1".
std::string businessCardUtils::formatPhoneNumber(const std::string& number) {
    size_t start = number.find_first_not_of("01");
    return "+1" + (start == std::string::npos ? std::string() : number.substr(start));
}

std::string businessCardUtils::getImageFileDownloadRoot() {
    // An empty root counts as not yet read, so the settings are asked again until they give one.
    if (imageRoot_.empty()) imageRoot_ = bizcard_settings::legacyImageRoot();
    return imageRoot_;
}

// A helper built without a file store falls back to the shared one, so the template downloads have
// a store either way.
qorbUtils& businessCardUtils::getBaseS3() const {
    return parts_.fileStore ? *parts_.fileStore : qorbUtils::shareAmazonS3();
}

std::optional<std::string> businessCardUtils::getBadgeString(int kind) {
    switch (kind) {
        case 1: return "message_badge";
        case 2: return "mobrik_badge";
        case 3: return "call_badge";
        case 4: return "request_badge";
        default: return std::nullopt;
    }
}

// Adds to the lookup without clearing it: users from earlier briefs stay, and a repeated uuid
// takes the newest userid. An item lacking either text is skipped without stopping the rest.
void businessCardUtils::loadInboxItems(const plat::Value& brief) {
    if (!brief.is_object() || !brief.contains("items") || !brief["items"].is_array()) return;
    for (const plat::Value& item : brief["items"]) {
        if (!item.is_object() || !item.contains("uuid") || !item.contains("userid")) continue;
        if (!item["uuid"].is_string() || !item["userid"].is_string()) continue;
        inboxLookup_[item["uuid"].get<std::string>()] = item["userid"].get<std::string>();
    }
}

// Uses `find` so that asking for an unknown uuid adds no entry, and an unknown uuid stays distinct
// from one stored with an empty userid.
std::optional<std::string> businessCardUtils::lookupInboxUUID(const std::string& uuid) const {
    auto found = inboxLookup_.find(uuid);
    return found == inboxLookup_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

// No operation of this client fetches the inbox brief, so no card UUID is known for a user.
std::string businessCardUtils::getBizcardUUIDByUserid(const std::string&) const { return {}; }

}  // namespace lumoro
