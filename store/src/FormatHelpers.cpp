// Small helpers the rest of the client uses with the store: the user part of
// a SIP address, date and duration texts, the call-history image name, the
// phone-number cleaner and the conversion of card contact details.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "store/sqlBase.h"

namespace lumoro {
namespace {

// True for the empty text too.
bool allDigits(const std::string& text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// An 11-digit mobile number beginning 13, 14, 15, 17 or 18, or any 10 digits;
// the empty text passes as well (the check has always accepted it).
bool checkPhoneNumberAvailable(const std::string& text) {
    if (text.empty()) return true;
    if (!allDigits(text)) return false;
    if (text.size() == 10) return true;
    return text.size() == 11 && text[0] == '1' && std::string("34578").find(text[1]) != std::string::npos;
}

// strftime() returns 0 when the result does not fit the 64 characters, which gives an empty text.
std::string formatLocal(int32_t time, const char* pattern) {
    std::time_t seconds = time;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    size_t length = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, length);
}

// Negative for a time in the future.
double secondsSince(int32_t time) {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() - time;
}

// Accepts a number or a text such as "5"; a text without leading digits, a missing entry or
// another type counts as 0.
int64_t priorityOf(const plat::Value& element) {
    if (!element.is_object() || !element.contains("priority")) return 0;
    const auto& priority = element.at("priority");
    if (priority.is_number()) return priority.get<int64_t>();
    if (priority.is_string()) return std::atoll(priority.get<std::string>().c_str());
    return 0;
}

// Empty when the element is no object, lacks the key or holds a value that does not convert to
// text.
std::string textOf(const plat::Value& element, const char* key) {
    if (!element.is_object() || !element.contains(key)) return {};
    return textFromValue(element.at(key)).value_or("");
}

}  // namespace

// Takes the part between the first colon and the first at sign: in "sip:1001@host" they stand at 3
// and 8, so 4 characters from 4 give "1001". A text without that shape comes back whole, and no
// address gives an empty text.
std::string sqlBase::getPhoneNumber(const std::optional<std::string>& address) {
    if (!address) return {};
    const std::string& text = *address;
    size_t colon = text.find(':');
    size_t at = text.find('@');
    size_t c = colon == std::string::npos ? 0 : colon;
    size_t a = at == std::string::npos ? 0 : at;
    // A missing sign counts as position 0 and fails the test. So does "1001@host:5060", where the
    // colon at 9 follows the at sign at 4.
    if (!(a > c && c > 0)) return text;
    std::string user = text.substr(c + 1, a - c - 1);
    // A leading 0 is dropped when a full number follows: "013812345678" becomes "13812345678". A
    // 10-character user such as "0212345678" keeps its 0.
    if (!user.empty() && user[0] == '0' && user.size() > 10 && checkPhoneNumberAvailable(user.substr(1))) {
        return user.substr(1);
    }
    return user;
}

// A time more than 86400 seconds back shows as a date, a later one as hours and minutes on the
// 12-hour clock.
std::string sqlBase::formateDateStringToDateOrTime(int32_t time) {
    return formatLocal(time, secondsSince(time) > 86400 ? "%Y/%m/%d" : "%I:%M");
}

std::string sqlBase::formateDateStringToDateAndTime(int32_t time) { return formatLocal(time, "%Y/%m/%d %I:%M %p"); }

std::string sqlBase::formateDateStringToDate(int32_t time) { return formatLocal(time, "%m/%d/%Y"); }

// Tests a span of 86400 seconds, not the calendar day: 86399 / 86400 is 0 and passes, 86400 gives
// 1 and does not. A future time passes as well.
bool sqlBase::isTodayMessage(int32_t time) {
    auto elapsed = static_cast<int64_t>(secondsSince(time));
    return elapsed / 86400 <= 0;
}

std::string sqlBase::formateDurationToDateAndTime(int32_t startTime, int32_t endTime) {
    int64_t duration = int64_t{endTime} - startTime;
    // Whole days are left out of the text: 93784 seconds are one day and 7384 seconds, shown as
    // "02:03:04".
    int64_t rest = duration % 86400;
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(rest / 3600),
                  static_cast<int>((rest % 3600) / 60), static_cast<int>(rest % 60));
    return text;
}

// Types other than 1, 2 and 3 get the received image.
std::string sqlBase::getCallStateImageName(int32_t historyType) {
    if (historyType == 1) return "ic_missed.png";
    if (historyType == 2 || historyType == 3) return "ic_-dialled.png";
    return "ic_received.png";
}

// Drops just these five characters and keeps the others, letters included: "+1 (20) 3-4" becomes
// "12034".
std::string sqlBase::stripePhoneNumber(const std::string& number) {
    std::string stripped;
    for (char c : number) {
        if (std::string_view("+-() ").find(c) == std::string_view::npos) stripped += c;
    }
    return stripped;
}

// Flattens the card's nested lists into one row per entry. Rows follow the order of the tables
// below, not that of the input, and details that are no object give no rows.
std::vector<lumBizcardContactInfo> sqlBase::getContactInfoArrayFromContactDetails(int32_t userId, int32_t bizcardId,
                                                                                  const plat::Value& contactDetails) {
    // Says where each list keeps its label and text, and which contact type its rows get; a
    // further list of this shape needs only another entry.
    struct ListSource {
        const char* key;
        const char* labelKey;
        const char* textKey;
        int32_t contactType;
    };
    static constexpr ListSource kLists[] = {
        {"Phone", "phoneLabel", "phoneNumber", 0},     {"Email", "emailLabel", "emailAddress", 1},
        {"Uri", "uriLabel", "uriAddress", 10},         {"Follow", "followLabel", "followInfo", 14},
        {"Picture", "pictureLabel", "pictureParams", 12}, {"Note", "noteLabel", "noteParams", 13},
        {"Others", "otherLabel", "otherAddress", 2},
    };
    static constexpr std::pair<const char*, int32_t> kAddressParts[] = {
        {"street", 3}, {"city", 5}, {"state", 6}, {"zip", 7}, {"country", 8}, {"countrycode", 9},
    };

    std::vector<lumBizcardContactInfo> items;
    if (!contactDetails.is_object()) return items;
    for (const auto& source : kLists) {
        auto list = contactDetails.find(source.key);
        // A list that is missing or no array is skipped without affecting the others.
        if (list == contactDetails.end() || !list->is_array()) continue;
        for (const auto& element : *list) {
            // An element that is no object still gives a row, with empty texts and priority 0.
            items.push_back({0, userId, bizcardId, source.contactType, textOf(element, source.labelKey),
                             textOf(element, source.textKey), static_cast<int32_t>(priorityOf(element))});
        }
    }
    auto addresses = contactDetails.find("Address");
    if (addresses != contactDetails.end() && addresses->is_array() && !addresses->empty()) {
        // Only the first address is used.
        const auto& address = addresses->front();
        for (const auto& [word, contactType] : kAddressParts) {
            // Each part that is present becomes its own row, labelled with its key and sharing the
            // address's priority: {"city": "Oslo", "zip": "0150"} gives a row of type 5 and one of
            // type 7.
            if (!address.is_object() || !address.contains(word)) continue;
            items.push_back({0, userId, bizcardId, contactType, word, textOf(address, word),
                             static_cast<int32_t>(priorityOf(address))});
        }
    }
    return items;
}

// An element that is no object gives a codec with its initial values.
lumMobileCodec lumMobileCodec::decodeMobileFromDictionary(const plat::Value& element) {
    lumMobileCodec codec;
    if (!element.is_object()) return codec;
    codec.codec = textOf(element, "codec");
    // A missing priority is a high one the engine accepts; one that is no number is 0.
    codec.priority = element.contains("priority") ? static_cast<int32_t>(priorityOf(element)) : kDefaultPriority;
    return codec;
}

}  // namespace lumoro
