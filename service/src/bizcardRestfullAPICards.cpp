// The business-card client's card, account and message operations.

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/core/Utf8.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "service/bizcardRestfullAPI.h"

namespace lumoro {

namespace {

// Checks the structure of each sequence: the lead byte gives the number of following bytes, and
// each of those must have 10 as its top two bits. An empty string passes. readCardFile uses the
// answer to decide whether a direct JSON reading is worth trying.
bool isValidUtf8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        // The top bits of the lead byte select the length, and 9 marks a byte that cannot start a
        // sequence. For example, 0xC3 shifted right by 5 is 0x6, so one more byte is expected; a
        // stray 0xA9 matches no pattern and gives 9.
        size_t extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 9;
        // The length test must come before the inner loop, which reads bytes[i + k] without
        // checking the end. With three bytes left, a lead byte asking for two more passes (0 + 2
        // >= 3 is false); with two bytes left it is refused.
        if (extra == 9 || i + extra >= bytes.size() + (extra == 0 ? 1 : 0)) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// UTF-16 text (byte-order mark honoured, little-endian without one) as UTF-8.
std::optional<std::string> utf16ToUtf8(const std::string& bytes) {
    // Code units are two bytes wide, so an odd length cannot be whole UTF-16 text. Refusing it
    // here also lets unitAt read at + 1 without a check of its own.
    if (bytes.size() % 2 != 0) return std::nullopt;
    bool bigEndian = false;
    size_t i = 0;
    if (bytes.size() >= 2) {
        auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
        // Starting at 2 skips the byte-order mark, which would otherwise end up as a character in
        // front of the JSON text.
        if (b0 == 0xFE && b1 == 0xFF) bigEndian = true, i = 2;
        else if (b0 == 0xFF && b1 == 0xFE) i = 2;
    }
    auto unitAt = [&](size_t at) {
        auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::string out;
    for (; i < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The low half needs bytes i + 2 and i + 3, so text that ends after a high half is
            // refused instead of being read past its end.
            if (i + 3 >= bytes.size()) return std::nullopt;
            char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Joins the two halves, each carrying ten bits. For D83D DE00 this is 0x10000 + (0x3D
            // << 10) + 0x200, which is 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            // Steps over the low half; the loop's own step then passes the high half. Without it
            // the low half would be met alone on the next round and the whole text refused.
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;
        }
        plat::utf8::append(out, static_cast<char32_t>(unit));
    }
    return out;
}

// The card document of a file in the Documents folder, or nothing.
std::optional<plat::Value> readCardFile(const std::string& fileName) {
    // Opened in binary mode so that no line-end translation alters the bytes, which would upset
    // the pairing of UTF-16 units.
    std::ifstream in(plat::folders::documents() / fileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // UTF-16 text of plain letters is also valid UTF-8 (with NUL bytes), so a
    // UTF-8 reading that does not parse falls back to UTF-16 as well.
    if (isValidUtf8(bytes)) {
        if (auto value = plat::readJson(bytes)) return value;
    }
    // Reached both by bytes that are not UTF-8 and by valid UTF-8 that did not parse. The result
    // is empty only after this second reading has failed too.
    auto text = utf16ToUtf8(bytes);
    if (!text) return std::nullopt;
    return plat::readJson(*text);
}

// Gives failures found before any request is made the same shape as request errors, with code -1,
// so a block handles both in one place.
RestError localError(const std::string& message) { return RestError{-1, message}; }

}  // namespace

// Neither the active number nor a token is put in the parameters here, unlike the card operations
// below.
void bizcardRestfullAPI::registerUser(const std::string& userInfo, RestCallback callback) {
    callPostApi(cardUrl("register"), RestParams{{"userinfo", userInfo}}, std::move(callback));
}

void bizcardRestfullAPI::verifyRegisterUser(const std::string& userName, const std::string& verificationCode,
                                            RestCallback callback) {
    callRestfulApi(cardUrl("verifyaccount"), RestParams{{"verifycode", verificationCode}, {"username", userName}},
                   "GET", false, std::move(callback));
}

void bizcardRestfullAPI::registerOrgAccount(const std::string& userInfo, RestCallback callback) {
    callPostApi(cardUrl("registerorgaccount"), RestParams{{"userinfo", userInfo}}, std::move(callback));
}

// An unreadable or non-JSON card file sends nothing: the block learns of it
// as an error, so the caller does not take the card as stored.
void bizcardRestfullAPI::saveBizcard2(const std::string& fileName, RestCallback callback) {
    // The file is read and parsed in full before the request is built, on the calling thread.
    auto card = readCardFile(fileName);
    if (!card) {
        LUM_LOG_ERROR("Card file %s cannot be read as JSON; nothing sent", fileName.c_str());
        // The block runs here before saveBizcard2 returns, so a caller must not hold a lock that
        // its block also takes.
        if (callback) callback(nullptr, localError("card file unreadable: " + fileName));
        return;
    }
    // The card goes in as a parsed value and not as text, so it is nested in the body as JSON
    // instead of a quoted, escaped string.
    plat::Value body{{"token", mToken()}, {"userid", mActiveNumber()}, {"bizcard", *card}};
    callPostApi(cardUrl("savebizcard2"), RestParams{{"Body", plat::writeJson(body)}}, std::move(callback));
}

// Takes the card argument as given and reads no file, unlike saveBizcard2.
void bizcardRestfullAPI::saveBizcard(const std::string& bizcard, RestCallback callback) {
    callRestfulApi(cardUrl("savebizcard"), RestParams{{"bizcard", bizcard}, {"userid", mActiveNumber()}}, "GET",
                   false, std::move(callback));
}

void bizcardRestfullAPI::saveTemplate(const std::string& templateText, RestCallback callback) {
    callRestfulApi(cardUrl("savetemplate"), RestParams{{"template", templateText}, {"userid", mActiveNumber()}}, "GET",
                   false, std::move(callback));
}

void bizcardRestfullAPI::isBizcardExisting(const std::string& bizcard, RestCallback callback) {
    callRestfulApi(cardUrl("bizcardexist"), RestParams{{"bizcard", bizcard}, {"userid", mActiveNumber()}}, "GET",
                   false, std::move(callback));
}

void bizcardRestfullAPI::getBizcard(const std::string& bizcard, RestCallback callback) {
    callRestfulApi(cardUrl("getbizcard"), RestParams{{"bizcard", bizcard}, {"userid", mActiveNumber()}}, "GET", false,
                   std::move(callback));
}

// Same fields and same GET as getBizcard and isBizcardExisting; only the word given to cardUrl
// tells a deletion from a lookup, so a mistaken word here changes what happens to the card.
void bizcardRestfullAPI::deleteBizcard(const std::string& bizcard, RestCallback callback) {
    callRestfulApi(cardUrl("deletebizcard"), RestParams{{"bizcard", bizcard}, {"userid", mActiveNumber()}}, "GET",
                   false, std::move(callback));
}

void bizcardRestfullAPI::getBizcardShareRecords(const std::string& bizcard, RestCallback callback) {
    callRestfulApi(cardUrl("getbizcardsharerecords"), RestParams{{"bizcard", bizcard}, {"userid", mActiveNumber()}},
                   "GET", false, std::move(callback));
}

void bizcardRestfullAPI::getSharedCards(RestCallback callback) {
    callRestfulApi(cardUrl("getsharedcards"), withUser({}), "GET", false, std::move(callback));
}

// The string argument is not read, so the request is the same whatever the caller passes.
void bizcardRestfullAPI::getReceivedCards(const std::string& /*unused*/, RestCallback callback) {
    callRestfulApi(cardUrl("getreceivedcards"), withUser({}), "GET", false, std::move(callback));
}

void bizcardRestfullAPI::getmybizcards(const std::string& /*unused*/, RestCallback callback) {
    callRestfulApi(cardUrl("getmybizcards"), withUser({}), "GET", false, std::move(callback));
}

// Two users are named: userid is the active number, touserid the other party. Swapping them would
// still make a well-formed request.
void bizcardRestfullAPI::updateSharedBizcardVersion(const std::string& bizcard, const std::string& toUserId,
                                                    RestCallback callback) {
    callRestfulApi(cardUrl("updatesharedbizcardversion"),
                   RestParams{{"touserid", toUserId}, {"bizcard", bizcard}, {"userid", mActiveNumber()}}, "GET", false,
                   std::move(callback));
}

void bizcardRestfullAPI::generateQrcode(const std::string& type, const std::string& stringId, RestCallback callback) {
    callRestfulApi(cardUrl("qrcode"), withUser({{"type", type}, {"stringtoencode", stringId}}), "GET", false,
                   std::move(callback));
}

void bizcardRestfullAPI::sendBizcardRequestMsg(const std::string& /*unused*/, const std::string& displayName,
                                               const std::string& bizcard, const std::string& message,
                                               RestCallback callback) {
    // The token travels inside the JSON body along with the other fields. The first argument is
    // ignored; the sender is always the active number.
    plat::Value body{{"userid", mActiveNumber()},
                     {"token", mToken()},
                     {"displayname", displayName},
                     {"bizcard", bizcard},
                     {"message", message}};
    callPostApi(cardUrl("bizcardrequestmsg"), RestParams{{"Body", plat::writeJson(body)}}, std::move(callback));
}

void bizcardRestfullAPI::getOfflineMessage(RestCallback callback) {
    // On this early return the block is not called, so a caller must not count on it running when
    // no number is active.
    if (mActiveNumber().empty()) {
        LUM_LOG_INFO("No active number: offline messages not fetched");
        return;
    }
    callRestfulApi(legacyUrl("messaging"), {}, "GET", true, std::move(callback));
}

// The arguments are unnamed and the block is dropped without being called.
void bizcardRestfullAPI::shareBizcard(const std::string&, const std::string&, const std::string&, const std::string&,
                                      const std::string&, RestCallback) {
    LUM_LOG_INFO("shareBizcard has no effect: nothing sent");
}

void bizcardRestfullAPI::receiveBizcard(const std::string&, const std::string&, const std::string&, RestCallback) {
    LUM_LOG_INFO("receiveBizcard has no effect: nothing sent");
}

void bizcardRestfullAPI::saveSuggestion(const std::string&, RestCallback) {
    LUM_LOG_INFO("saveSuggestion has no effect: nothing sent");
}

}  // namespace lumoro
