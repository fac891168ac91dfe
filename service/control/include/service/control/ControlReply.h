#pragma once
// The reply texts of the control interface and their wire encoding.
//
// A reply text is {"header":H,"value":"V","code":C} with exactly these keys in
// this order and no white space. Header 300 means success and 301 failure; a
// call event carries its type (101 to 104) in the header. Replies travel as
// UTF-16 little-endian behind the byte-order mark FF FE, which the CRM pages
// that poll the interface expect.

#include <cstdint>
#include <optional>
#include <string>

namespace lumoro::control {

inline constexpr int32_t kHeaderSuccess = 300;
inline constexpr int32_t kHeaderFailure = 301;
inline constexpr int32_t kCodeLoginFailed = 201;
inline constexpr int32_t kCodeNotAccepted = 202;
inline constexpr int32_t kCodeNoTransferNumber = 207;
// A request the interface cannot act on (no query, a malformed or repeated
// number), and a path it does not know: the reply's code is the HTTP status.
inline constexpr int32_t kCodeBadRequest = 400;
inline constexpr int32_t kCodeUnknownPath = 404;

// One answer: the HTTP status and the body bytes.
struct ControlResponse {
    int status = 200;
    std::string body;
};

// The reply text; the value is escaped as a JSON string requires.
std::string createJsonResponse(int32_t header, const std::string& value, int32_t code);

// The text as the body of a JSON string (no surrounding quotes): quotes,
// backslashes and control characters escaped.
std::string jsonEscaped(const std::string& text);

// Whether a JSONP callback name is a plain JavaScript identifier path
// ([A-Za-z_$][A-Za-z0-9_$.]*). Anything else would let the caller's query
// inject script into the page that loads the reply, so it is not used.
bool isCallbackName(const std::string& name);

// "name(reply)" when the callback is present and a usable name, else the
// reply as it stands.
std::string wrapForCallback(const std::optional<std::string>& callback, const std::string& reply);

// UTF-8 text as UTF-16 little-endian with the byte-order mark. Bytes that are
// not valid UTF-8 become U+FFFD.
std::string utf16LittleEndianWithBom(const std::string& utf8);

}  // namespace lumoro::control
