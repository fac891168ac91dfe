// Small conversions between libre's message views and our value types.

#include "EndpointImpl.h"

namespace lumoro::stack {

namespace {

bool safeHeaderText(const std::string& text) {
    // The zero byte needs its own search, because the string literal ends at its first one.
    return text.find_first_of("\r\n") == std::string::npos && text.find('\0') == std::string::npos;
}

bool safeHeaderName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        // Bytes above 127 are refused whether char is signed or not: as negative values they fall
        // under the first test, otherwise under the last.
        if (c <= ' ' || c == ':' || c >= 127) return false;
    }
    return true;
}

}  // namespace

bool formatHeaders(const HeaderList& headers, std::string* text) {
    // Built aside, so that *text stays untouched when a header is refused.
    std::string out;
    for (const auto& header : headers) {
        // A value with a line break would let the caller add headers or a body of its own.
        if (!safeHeaderName(header.name) || !safeHeaderText(header.value)) return false;
        out += header.name + ": " + header.value + "\r\n";
    }
    *text = out;
    return true;
}

// Keeps the message's order and repeated headers; a null message gives an empty list.
HeaderList headersOf(const struct sip_msg* msg) {
    HeaderList headers;
    if (!msg) return headers;
    headers.reserve(list_count(&msg->hdrl));
    for (struct le* le = msg->hdrl.head; le; le = le->next) {
        const auto* hdr = static_cast<const struct sip_hdr*>(le->data);
        headers.push_back({plText(hdr->name), plText(hdr->val)});
    }
    return headers;
}

// Copies from the buffer's current position to its end without moving it, zero bytes included.
std::string bodyOf(const struct sip_msg* msg) {
    if (!msg || !msg->mb) return {};
    const size_t left = mbuf_get_left(msg->mb);
    return left ? std::string(reinterpret_cast<const char*>(mbuf_buf(msg->mb)), left) : std::string();
}

// Parameters such as a charset are left out.
std::string contentTypeOf(const struct sip_msg* msg) {
    if (!msg || !msg->ctyp.type.p) return {};
    return plText(msg->ctyp.type) + "/" + plText(msg->ctyp.subtype);
}

// "sip:1001@host" starts at 4, finds the at sign at 8 and gives "1001". Without an at sign the
// result is empty.
std::string userOfUri(const std::string& uri) {
    auto start = uri.find("sip:");
    start = start == std::string::npos ? (uri.find("sips:") == std::string::npos ? 0 : uri.find("sips:") + 5)
                                       : start + 4;
    auto at = uri.find('@', start);
    if (at == std::string::npos) return {};
    return uri.substr(start, at - start);
}

std::string hostOfUri(const std::string& uri) {
    auto at = uri.find('@');
    // With neither an at sign nor a colon, npos + 1 wraps to 0 and the host starts at the
    // beginning of the text.
    auto start = at == std::string::npos ? uri.find(':') + 1 : at + 1;
    auto end = uri.find_first_of(":;>", start);
    return uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace lumoro::stack
