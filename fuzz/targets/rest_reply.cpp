// A REST reply body as any family's request receives it: the first byte
// picks the request kind and the declared content type (or, for one value,
// the content type is the input's first line). The reply is parsed, logged
// through the redactor as the request kinds log it, and a dictionary goes on
// as the domain family keeps its record.
#include <cstdint>
#include <cstring>
#include <string>

#include "RestReply.h"
#include "service/LogRedactor.h"
#include "service/lumRestfulAPI.h"

namespace {

const char* const kContentTypes[] = {
    "application/json",
    "application/json; charset=utf-8",
    "application/json;charset=ISO-8859-1",
    "text/html; charset=\"latin1\"",
    "text/plain",
    "",
};
constexpr size_t kContentTypeCount = sizeof kContentTypes / sizeof kContentTypes[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string contentType;
    const size_t pick = (selector >> 1) % (kContentTypeCount + 1);
    if (pick == kContentTypeCount) {
        const size_t line = rest.find('\n');
        contentType = rest.substr(0, line);
        rest = line == std::string::npos ? std::string() : rest.substr(line + 1);
    } else {
        contentType = kContentTypes[pick];
    }
    const auto decoding = (selector & 1) ? lumoro::detail::ReplyDecoding::Utf8Bytes
                                         : lumoro::detail::ReplyDecoding::DeclaredCharset;

    plat::Value reply = lumoro::detail::parseReply(rest, contentType, decoding);
    lumoro::redact::clean(rest);
    lumoro::redact::clean(reply.is_null() ? std::string("(null)") : plat::writeJson(reply));
    if (reply.is_object()) {
        // No local folders are set, so nothing is written to disk.
        lumoro::lumRestfulAPI::shareRestfulAPI().updateUserDomainInfo("", reply, nullptr);
    }
    return 0;
}
