#include "media/filestore/FileStoreReply.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "service/UrlEncoding.h"

namespace lumoro::filestore {

long long integerValue(const plat::Value& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_unsigned()) {
        unsigned long long number = value.get<unsigned long long>();
        return number > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(number);
    }
    if (value.is_number_float()) {
        double number = value.get<double>();
        if (std::isnan(number)) return 0;
        if (number >= 9.2e18) return LLONG_MAX;
        if (number <= -9.2e18) return LLONG_MIN;
        return static_cast<long long>(number);
    }
    if (value.is_string()) {
        // Leading blanks, a sign and digits, as a text's integer value is read.
        const std::string& text = value.get_ref<const std::string&>();
        errno = 0;
        long long number = std::strtoll(text.c_str(), nullptr, 10);
        return errno == ERANGE ? (number < 0 ? LLONG_MIN : LLONG_MAX) : number;
    }
    return 0;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether the percent-decoded text may hold JSON: its first character that
// is not a blank can begin a JSON text. Downloads are judged too, and their
// bodies (pictures, sealed files) fail here at once instead of being
// decoded and parsed whole.
bool mayBeJson(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            c = static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        // A value's first character, or the first byte of a UTF-8 byte-order mark.
        return std::string_view("{[\"-0123456789tfn\xEF").find(c) != std::string_view::npos;
    }
    return false;
}

}  // namespace

JudgedReply judgeReply(std::string_view text) {
    JudgedReply judged;
    if (!mayBeJson(text)) return judged;
    std::optional<plat::Value> parsed = plat::readJson(url::decode(text));
    if (!parsed) return judged;
    judged.parsed = std::move(*parsed);
    if (!judged.parsed.is_object() || !judged.parsed.contains("errcode")) return judged;
    long long code = integerValue(judged.parsed["errcode"]);
    if (code <= 0) return judged;
    FileStoreError error;
    error.code = code > INT_MAX ? INT_MAX : static_cast<int>(code);
    const plat::Value& detail = judged.parsed.contains("detail") ? judged.parsed["detail"] : plat::Value();
    if (detail.is_object() && detail.contains("message") && detail["message"].is_string())
        error.domain = detail["message"].get<std::string>();
    judged.error = std::move(error);
    return judged;
}

}  // namespace lumoro::filestore
