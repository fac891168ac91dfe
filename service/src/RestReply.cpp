#include "RestReply.h"

#include <cctype>

#include "platform/core/Log.h"

namespace lumoro::detail {

namespace {

std::string latin1ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool isLatin1(const std::string& charset) {
    return charset == "iso-8859-1" || charset == "iso8859-1" || charset == "latin1" || charset == "latin-1" ||
           charset == "l1" || charset == "iso_8859-1";
}

plat::Value parseJson(const std::string& text) {
    std::string error;
    std::optional<plat::Value> value = plat::readJson(text, &error);
    if (!value) {
        // A reply nested past the limit is refused whole: writing it out
        // (the reply log line, a stored record) would exhaust the stack.
        if (error.find("nested deeper") != std::string::npos) LUM_LOG_ERROR("reply refused: JSON %s", error.c_str());
        return nullptr;
    }
    if (!(value->is_object() || value->is_array())) return nullptr;
    return std::move(*value);
}

}  // namespace

std::string declaredCharset(const std::string& contentType) {
    std::string lower;
    for (char c : contentType) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    std::string value = lower.substr(at + 8);
    size_t end = value.find_first_of("; \t");
    if (end != std::string::npos) value.resize(end);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

plat::Value parseReply(const std::string& body, const std::string& contentType, ReplyDecoding decoding) {
    if (body.empty()) return nullptr;
    if (decoding == ReplyDecoding::Utf8Bytes) return parseJson(body);
    std::string charset = declaredCharset(contentType);
    if (isLatin1(charset)) return parseJson(latin1ToUtf8(body));
    plat::Value value = parseJson(body);
    // A body that is not valid UTF-8 and declares nothing is most likely Latin-1.
    if (value.is_null() && charset.empty()) value = parseJson(latin1ToUtf8(body));
    return value;
}

}  // namespace lumoro::detail
