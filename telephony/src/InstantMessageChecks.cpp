/*
 * Decides whether a received body is an instant message to act on, and reads its fields as text
 * for storage and display. A body is tested for size, JSON shape, member kinds and message type in
 * turn, and the first failure ends the check with a log line. The SIP answer puts its own tests in
 * front of that same check, so a body answered 200 has passed it too. The field readers fall back
 * to none or to the raw text. No state is kept between calls.
 */
#include "InstantMessageChecks.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>

#include "foundation/DataEncoding.h"
#include "foundation/JsonExtensions.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

namespace {

// The instant-message types of the format.
constexpr int32_t kKnownTypes[] = {0, 1, 2, 3, 9, 10, 11, 12, 14, 15, 17, 20, 22, 26, 27, 160, 202};

// Null passes as well, so a sender may write an unused id as null; memberText then reads it as
// absent.
bool textOrNumber(const plat::Value& v) { return v.is_string() || v.is_number_integer() || v.is_null(); }

}  // namespace

std::optional<int32_t> messageTypeOf(const plat::Value& message) {
    if (!message.is_object() || !message.contains("msg_type")) return std::nullopt;
    const plat::Value& type = message.at("msg_type");
    if (type.is_number_integer()) {
        const int64_t value = type.get<int64_t>();
        // The range is tested on the 64-bit value before narrowing: cast first, 4294967297 would
        // wrap to 1, which is a known type.
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(value);
    }
    if (!type.is_string()) return std::nullopt;
    // The text form passes the same range check as the number.
    const std::string text = type.get<std::string>();
    // Ten digits are enough for INT32_MAX (2147483647) and keep stoll from overflowing and
    // throwing. "2147483648" gets past this line and is refused by the range test below. A sign or
    // a blank is no digit, so "-1" ends here.
    if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
    const long long value = std::stoll(text);
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<std::string> memberText(const plat::Value& message, const char* key) {
    if (!message.is_object() || !message.contains(key)) return std::nullopt;
    const plat::Value& v = message.at(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    return std::nullopt;
}

std::optional<plat::Value> checkedMessageDocument(const std::string& body, const char* road) {
    if (body.size() > phoneCallCenter::kMaxMessageBodyBytes) {
        LUM_LOG_WARN("A %s message of %zu bytes is longer than %zu; dropped", road, body.size(),
                     phoneCallCenter::kMaxMessageBodyBytes);
        return std::nullopt;
    }
    std::optional<plat::Value> parsed = plat::readJson(body);
    if (!parsed || !parsed->is_object() || !parsed->contains("message") || !parsed->at("message").is_object()) {
        LUM_LOG_WARN("A %s message whose body is not instant-message JSON is dropped", road);
        return std::nullopt;
    }
    // The reference below points into this document, so the parsed value is moved into its final
    // place first.
    plat::Value document = std::move(*parsed);
    const plat::Value& message = document.at("message");
    for (const char* key : {"fromuserid", "touserid", "local_msg_id", "from_uuid", "to_uuid", "togroupuuid"}) {
        if (message.contains(key) && !textOrNumber(message.at(key))) {
            LUM_LOG_WARN("A %s message whose \"%s\" is neither text nor a number is dropped", road, key);
            return std::nullopt;
        }
    }
    if (message.contains("msg_content") && !message.at("msg_content").is_string()) {
        LUM_LOG_WARN("A %s message whose content is not text is dropped", road);
        return std::nullopt;
    }
    const std::optional<int32_t> type = messageTypeOf(message);
    if (!type) {
        LUM_LOG_WARN("A %s message without a readable message type is dropped", road);
        return std::nullopt;
    }
    // A number can be readable and still end here, such as -1 or 4, because the service handles
    // just the listed types.
    if (std::find(std::begin(kKnownTypes), std::end(kKnownTypes), *type) == std::end(kKnownTypes)) {
        LUM_LOG_WARN("A %s message of the unknown type %d is dropped", road, *type);
        return std::nullopt;
    }
    return document;
}

namespace {

bool declaredJson(const std::string& mimeType) {
    std::string type;
    // Parameters after ';' are cut off, blanks skipped and letters lowered: "Application/JSON;
    // charset=utf-8" compares as "application/json". Without a ';' find gives npos and substr
    // takes the whole string.
    for (char c : mimeType.substr(0, mimeType.find(';'))) {
        if (c != ' ' && c != '\t') type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Types with the +json suffix count too, but the suffix alone does not, hence more than 5
    // characters.
    return type == "application/json" || (type.size() > 5 && type.compare(type.size() - 5, 5, "+json") == 0);
}

// Looks at the first non-blank character only. It merely separates 415 from 400: a body that
// starts with '{' but is broken still fails the full parse later.
bool looksLikeJson(const std::string& body) {
    const size_t first = body.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (body[first] == '{' || body[first] == '[');
}

}  // namespace

int sipMessageAnswer(const std::string& mimeType, const std::string& body) {
    if (body.size() > phoneCallCenter::kMaxMessageBodyBytes) {
        LUM_LOG_WARN("A SIP message of %zu bytes is longer than %zu; dropped and answered 413", body.size(),
                     phoneCallCenter::kMaxMessageBodyBytes);
        return 413;
    }
    // Tested before the media type, so a blank body gets 400 whatever type it declares.
    if (body.find_first_not_of(" \t\r\n") == std::string::npos) {
        LUM_LOG_WARN("A SIP message without a body is dropped and answered 400");
        return 400;
    }
    // The repaired copy serves the log lines; the decision uses the header as received.
    const std::string type = plat::utf8::repaired(mimeType);
    // Either sign of JSON is enough, so an instant message labelled text/plain is still taken if
    // its body starts like JSON.
    if (!declaredJson(mimeType) && !looksLikeJson(body)) {
        LUM_LOG_WARN("A SIP message of type \"%s\" that is not an instant message is dropped and answered 415", type.c_str());
        return 415;
    }
    if (!checkedMessageDocument(body, "SIP")) {
        LUM_LOG_WARN("A SIP message of type \"%s\" is answered 400", type.c_str());
        return 400;
    }
    return 200;
}

std::string messageContent(const lumMessage& message) {
    const std::string raw = memberText(message.mFields, "msg_content").value_or("");
    // Plain text can consist of Base64 characters by chance. When decoding then gives no text or
    // an empty one, the content is returned as written.
    if (raw.empty() || !isBase64Data(raw)) return raw;
    const std::optional<std::string> decoded = textFromBase64String(raw);
    return decoded && !decoded->empty() ? *decoded : raw;
}

std::string noticeBody(const lumMessage& message) {
    constexpr const char* kDocumentPathMark = "E-FILE-PATH:";
    switch (message.mType) {
    case 0: {
        const std::string text = messageContent(message);
        // A type 0 message may carry JSON, which gets the general wording in place of its raw
        // content.
        return contentJson(text) ? LocalizedStringTable::lookup("Notice.NewMessage") : text;
    }
    case 1: return LocalizedStringTable::lookup("ChatMedia.Audio");
    case 2: return LocalizedStringTable::lookup("ChatMedia.Photo");
    case 3: {
        const std::string content = messageContent(message);
        const size_t mark = content.find(kDocumentPathMark);
        const std::string kind = LocalizedStringTable::lookup("ChatMedia.File");
        if (mark == std::string::npos) return kind;
        // The name is what follows the mark: in "E-FILE-PATH:a.pdf" the mark is at 0 and 12
        // characters long, so "a.pdf" is appended to the kind.
        return kind + ": " + content.substr(mark + std::string(kDocumentPathMark).size());
    }
    case phoneCallCenter::kConferenceInvite: return LocalizedStringTable::lookup("Notice.ConferenceInvitation");
    default: return LocalizedStringTable::lookup("Notice.NewMessage");
    }
}

std::optional<plat::Value> contentJson(const std::string& content) {
    std::optional<plat::Value> parsed = dictionaryWithJsonString(content);
    // A bare JSON scalar does not count, so a text such as "42" stays a text for the callers that
    // test for JSON content.
    if (!parsed || !(parsed->is_object() || parsed->is_array())) return std::nullopt;
    return parsed;
}

}  // namespace lumoro
