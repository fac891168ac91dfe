// Requests refused before anything else looks at them, from one table of
// faults in the order a user agent server inspects a request: a missing
// mandatory header (RFC 3261 §8.1.1) or a malformed CSeq, Max-Forwards or
// Content-Length (§8.2.2, §18.3, §20.16) answered 400, a request-URI scheme
// other than sip or sips 416 (§8.2.2.1), a required extension this user agent
// does not support 420 with the options named in "Unsupported" (§8.2.2.3), and
// a session offer in a body other than SDP 415 with "Accept" (§8.2.3, §21.4.13).
// An ACK is never answered: a faulty one is dropped.

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EndpointImpl.h"
#include "platform/core/Log.h"

namespace lumoro::stack {

namespace {

struct Refusal {
    uint16_t status;
    std::string reason;
    std::string headers;  // extra header lines, each ending in CRLF
};

bool present(const struct pl& value) { return value.p != nullptr && value.l > 0; }

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string headerText(const struct sip_msg* msg, enum sip_hdrid id) {
    const struct sip_hdr* hdr = sip_msg_hdr(msg, id);
    return hdr ? trimmed(plText(hdr->val)) : std::string();
}

std::optional<Refusal> missingHeader(const struct sip_msg* msg) {
    for (const auto& [value, name] : {std::pair{&msg->from.val, "From"}, std::pair{&msg->to.val, "To"},
                                      std::pair{&msg->callid, "Call-ID"}, std::pair{&msg->cseq.met, "CSeq"}}) {
        if (!present(*value)) return Refusal{400, std::string("Missing ") + name + " Header", {}};
    }
    return std::nullopt;
}

std::optional<Refusal> unsupportedScheme(const struct sip_msg* msg) {
    const std::string uri = plText(msg->ruri);
    if (strncasecmp(uri.c_str(), "sip:", 4) == 0 || strncasecmp(uri.c_str(), "sips:", 5) == 0) return std::nullopt;
    return Refusal{416, "Unsupported URI Scheme", {}};
}

// "CSeq: <number> <method>": a number below 2^31 and the request's own method.
std::optional<Refusal> badCSeq(const struct sip_msg* msg) {
    const std::string value = headerText(msg, SIP_HDR_CSEQ);
    const size_t gap = value.find_first_of(" \t");
    const std::string number = value.substr(0, gap);
    const std::string method = gap == std::string::npos ? std::string() : trimmed(value.substr(gap));
    if (!allDigits(number) || number.size() > 10 || std::stoull(number) >= (1ull << 31)) {
        return Refusal{400, "Bad CSeq Number", {}};
    }
    if (method != plText(msg->met)) return Refusal{400, "CSeq Method Does Not Match", {}};
    return std::nullopt;
}

std::optional<Refusal> badMaxForwards(const struct sip_msg* msg) {
    if (!sip_msg_hdr(msg, SIP_HDR_MAX_FORWARDS)) return std::nullopt;
    const std::string value = headerText(msg, SIP_HDR_MAX_FORWARDS);
    if (allDigits(value) && value.size() <= 3 && std::stoi(value) <= 255) return std::nullopt;
    return Refusal{400, "Bad Max-Forwards", {}};
}

// One Content-Length of digits; on a datagram no larger than the body that came.
std::optional<Refusal> badContentLength(const struct sip_msg* msg) {
    const uint32_t count = sip_msg_hdr_count(msg, SIP_HDR_CONTENT_LENGTH);
    if (count == 0) return std::nullopt;
    if (count > 1) return Refusal{400, "Content-Length Given Twice", {}};
    const std::string value = headerText(msg, SIP_HDR_CONTENT_LENGTH);
    if (!allDigits(value) || value.size() > 9) return Refusal{400, "Bad Content-Length", {}};
    const size_t received = msg->mb ? mbuf_get_left(msg->mb) : 0;
    if (msg->tp == SIP_TRANSP_UDP && std::stoul(value) > received) {
        return Refusal{400, "Content-Length Larger Than The Message", {}};
    }
    return std::nullopt;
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
std::optional<Refusal> requiredExtension(const struct sip_msg* msg) {
    if (pl_strcmp(&msg->met, "CANCEL") == 0) return std::nullopt;
    std::vector<std::string> options;
    sip_msg_hdr_apply(msg, true, SIP_HDR_REQUIRE, &collectOptions, &options);
    if (options.empty()) return std::nullopt;
    std::string list;
    for (const auto& option : options) list += (list.empty() ? "" : ", ") + option;
    return Refusal{420, "Bad Extension", "Unsupported: " + list + "\r\n"};
}

// The offer of an INVITE is read as SDP only.
std::optional<Refusal> offerNotSdp(const struct sip_msg* msg) {
    if (pl_strcmp(&msg->met, "INVITE") != 0 || !msg->mb || mbuf_get_left(msg->mb) == 0) return std::nullopt;
    if (msg_ctype_cmp(&msg->ctyp, "application", "sdp")) return std::nullopt;
    return Refusal{415, "Unsupported Media Type", "Accept: application/sdp\r\n"};
}

using Check = std::optional<Refusal> (*)(const struct sip_msg*);
constexpr Check kChecks[] = {&missingHeader, &badCSeq,           &badMaxForwards, &badContentLength,
                             &unsupportedScheme, &requiredExtension, &offerNotSdp};

}  // namespace

bool Endpoint::Impl::refuseMalformed(const struct sip_msg* msg) {
    if (!msg->req) return false;
    const bool ack = pl_strcmp(&msg->met, "ACK") == 0;
    for (Check check : kChecks) {
        const std::optional<Refusal> refusal = check(msg);
        if (!refusal) continue;
        LUM_LOG_WARN("%s request refused: %u %s", plText(msg->met).c_str(), refusal->status, refusal->reason.c_str());
        if (!ack) {
            (void)sip_treplyf(nullptr, nullptr, sip, msg, false, refusal->status, refusal->reason.c_str(),
                              "%sContent-Length: 0\r\n\r\n", refusal->headers.c_str());
        }
        return true;
    }
    return false;
}

}  // namespace lumoro::stack
