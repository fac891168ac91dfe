// Requests refused before anything else looks at them: those lacking a header
// every request must carry (RFC 3261 §8.1.1), answered 400 at once, and those
// that require an extension this user agent does not support (§8.2.2.3),
// answered 420 with the options named in "Unsupported".

#include <algorithm>
#include <string>
#include <vector>

#include "EndpointImpl.h"
#include "platform/core/Log.h"

namespace lumoro::stack {

namespace {

bool present(const struct pl& value) { return value.p != nullptr && value.l > 0; }

// The first mandatory header the request lacks, or null.
const char* missingHeader(const struct sip_msg* msg) {
    if (!present(msg->from.val)) return "From";
    if (!present(msg->to.val)) return "To";
    if (!present(msg->callid)) return "Call-ID";
    if (!present(msg->cseq.met)) return "CSeq";
    return nullptr;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool collectOptions(const struct sip_hdr* hdr, const struct sip_msg*, void* arg) {
    auto* options = static_cast<std::vector<std::string>*>(arg);
    const std::string value = plText(hdr->val);
    size_t start = 0;
    while (start <= value.size()) {
        const size_t comma = std::min(value.find(',', start), value.size());
        const std::string option = trimmed(value.substr(start, comma - start));
        if (!option.empty()) options->push_back(option);
        start = comma + 1;
    }
    return false;
}

// Every option the request requires. This user agent supports none of the
// extensions a peer may require (no reliable provisional responses, no
// session timers, no replaces), so all of them are unsupported.
std::string unsupportedOptions(const struct sip_msg* msg) {
    std::vector<std::string> options;
    sip_msg_hdr_apply(msg, true, SIP_HDR_REQUIRE, &collectOptions, &options);
    std::string list;
    for (const auto& option : options) list += (list.empty() ? "" : ", ") + option;
    return list;
}

}  // namespace

bool Endpoint::Impl::refuseMalformed(const struct sip_msg* msg) {
    if (!msg->req) return false;
    const bool ack = pl_strcmp(&msg->met, "ACK") == 0;
    if (const char* missing = missingHeader(msg)) {
        LUM_LOG_WARN("%s request without %s header refused", plText(msg->met).c_str(), missing);
        // An ACK is never answered.
        if (!ack) (void)sip_treply(nullptr, sip, msg, 400, (std::string("Missing ") + missing + " Header").c_str());
        return true;
    }
    if (ack || pl_strcmp(&msg->met, "CANCEL") == 0) return false;
    const std::string unsupported = unsupportedOptions(msg);
    if (unsupported.empty()) return false;
    LUM_LOG_WARN("%s request requiring \"%s\" refused", plText(msg->met).c_str(), unsupported.c_str());
    (void)sip_treplyf(nullptr, nullptr, sip, msg, false, 420, "Bad Extension",
                      "Unsupported: %s\r\nContent-Length: 0\r\n\r\n", unsupported.c_str());
    return true;
}

}  // namespace lumoro::stack
