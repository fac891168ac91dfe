// MESSAGE outside a call: sending with delivery status, and receiving.

#include <algorithm>
#include <cstring>

#include "EndpointImpl.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace lumoro::stack {

// The whole body travels; one that cannot fit a single SIP datagram or a
// proxy's receive buffer is refused up front instead of being cut.
inline constexpr size_t kMaxPagerBody = 60000;

// State of one outgoing MESSAGE, passed to libre as a raw handler argument. It holds one reference
// each to the dialog and the auth state. It must outlive the transaction, and is deleted by a
// failed sendPager(), by the task finishPager() posts, or by dropPagers().
struct PagerRequest {
    Endpoint::Impl* impl = nullptr;
    int accountId = -1;
    std::string to;
    std::string contentType;
    std::string body;
    uint64_t token = 0;
    struct sip_dialog* dialog = nullptr;
    struct sip_auth* auth = nullptr;
    // The first send makes this 1, the single repeat with credentials 2.
    int attempts = 0;
    // Set once the outcome is reported or silenced; later responses are then ignored.
    bool done = false;
};

namespace {

// Counts the attempt before sending. First send and repeat share the dialog and auth state, which
// is how the repeat carries the answer to the challenge.
int sendPagerRequest(PagerRequest* request, struct sip* sip, sip_resp_h* handler) {
    ++request->attempts;
    // %b takes a pointer and a length, so a body with zero bytes goes out whole and matches its
    // Content-Length.
    return sip_drequestf(nullptr, sip, true, "MESSAGE", request->dialog, 0, request->auth, nullptr, handler, request,
                         "Content-Type: %s\r\nContent-Length: %zu\r\n\r\n%b", request->contentType.c_str(),
                         request->body.size(), request->body.data(), request->body.size());
}

void onPagerResponse(int err, const struct sip_msg* msg, void* arg) {
    auto* request = static_cast<PagerRequest*>(arg);
    Endpoint::Impl* impl = request->impl;
    if (request->done || !impl->sip) return;
    Endpoint::Impl::setNoDelay(msg);
    // A 401 or 407 is answered with credentials once. If the repeat is challenged too, attempts is
    // already 2 and that 401 or 407 is reported as the final status.
    if (!err && msg && (msg->scode == 401 || msg->scode == 407) && request->attempts < 2 &&
        sip_auth_authenticate(request->auth, msg) == 0 && sendPagerRequest(request, impl->sip, &onPagerResponse) == 0) {
        return;
    }
    // A provisional answer leaves the request waiting, as the final one comes to this same
    // handler.
    if (!err && msg && msg->scode < 200) return;
    if (msg) impl->noteAnsweredOver(request->accountId, msg);
    impl->finishPager(request, err, msg);
}

}  // namespace

// kSuccess only says the MESSAGE was handed to libre; the delivery result comes later through
// onPagerStatus with the same token. When another status is returned, no callback follows for this
// token.
int Endpoint::Impl::sendPager(int accountId, const std::string& to, const std::string& contentType,
                              const std::string& body, uint64_t token) {
    AccountSlot* acc = account(accountId);
    if (!acc) return kInvalidArgument;
    // "sip:bob@host" passes and "bob@host" does not. A line break in the URI or the content type
    // would end the header early and start another one.
    const bool uriOk = (to.rfind("sip:", 0) == 0 || to.rfind("sips:", 0) == 0) && to.find_first_of("\r\n <>") == std::string::npos;
    if (!uriOk || contentType.empty() || contentType.find_first_of("\r\n") != std::string::npos) {
        LUM_LOG_ERROR("sendPager: invalid destination or content type");
        return kInvalidArgument;
    }
    if (body.size() > kMaxPagerBody) {
        LUM_LOG_ERROR("sendPager: body of %zu bytes is over the %zu bytes one MESSAGE can carry", body.size(),
                      kMaxPagerBody);
        return kInvalidArgument;
    }
    // The values fill PagerRequest in declaration order, so reordering its fields changes what
    // they receive.
    auto* request = new PagerRequest{this, accountId, to, contentType, body, token};
    const std::string route = routeOf(*acc);
    // Points into route, which therefore has to live until the dialog is allocated.
    const char* routev[1] = {route.c_str()};
    int err = sip_dialog_alloc(&request->dialog, to.c_str(), to.c_str(), nullptr, acc->aor.c_str(),
                               route.empty() ? nullptr : routev, route.empty() ? 0 : 1);
    if (!err) err = sip_auth_alloc(&request->auth, &Credentials::authHandler, acc->credentials, true);
    if (!err) err = sendPagerRequest(request, sip, &onPagerResponse);
    // The request is not listed yet, so it is released here. mem_deref accepts null, which lets
    // one path serve a failure at any of the three steps.
    if (err) {
        LUM_LOG_ERROR("sendPager to %s failed: %s", to.c_str(), strerror(err));
        mem_deref(request->dialog);
        mem_deref(request->auth);
        delete request;
        return statusFromErrno(err);
    }
    pagerRequests.push_back(request);
    return kSuccess;
}

// Reports the outcome at most once and defers the release. The callback runs before the task is
// posted, while the request is still whole.
void Endpoint::Impl::finishPager(PagerRequest* request, int err, const struct sip_msg* msg) {
    if (request->done) return;
    request->done = true;
    PagerStatus status;
    status.accountId = request->accountId;
    status.toUri = request->to;
    status.body = request->body;
    status.token = request->token;
    if (err || !msg) {
        // With no SIP answer a status is made up: 408 for a timeout, 503 for other failures.
        status.statusCode = err == ETIMEDOUT ? 408 : 503;
        status.reason = err ? strerror(err) : "no response";
    } else {
        status.statusCode = msg->scode;
        status.reason = plText(msg->reason);
    }
    LUM_LOG_DEBUG("on_pager_status: to: %s, status: %d, reason: %s", status.toUri.c_str(), status.statusCode,
                 status.reason.c_str());
    if (callbacks.onPagerStatus) callbacks.onPagerStatus(status);
    // libre is still inside this request's handler: free it afterwards.
    thread.post([this, request] {
        // dropPagers() may have freed the request before this task runs, so the pointer is only
        // compared until it is found in the list.
        auto it = std::find(pagerRequests.begin(), pagerRequests.end(), request);
        if (it == pagerRequests.end()) return;
        pagerRequests.erase(it);
        mem_deref(request->dialog);
        mem_deref(request->auth);
        delete request;
    });
}

// Suppresses further reports without freeing anything, so handlers that still fire find a valid
// request and return at once.
void Endpoint::Impl::silencePagers() {
    for (auto* request : pagerRequests) request->done = true;
}

// Frees at once, without the deferral finishPager() uses, so it must not be called from inside a
// request's handler.
void Endpoint::Impl::dropPagers() {
    for (auto* request : pagerRequests) {
        mem_deref(request->dialog);
        mem_deref(request->auth);
        delete request;
    }
    pagerRequests.clear();
}

// Lets the application screen an incoming MESSAGE, then refuses it or delivers it. Each path sends
// a final answer and returns true, which tells libre the request is taken.
bool Endpoint::Impl::onMessageRequest(const struct sip_msg* msg) {
    AccountSlot* acc = accountFor(msg);
    PagerMessage message;
    message.accountId = acc ? acc->id : -1;
    // Outside text is handed on as valid UTF-8 only.
    message.fromUri = plat::utf8::repaired(plText(msg->from.auri));
    message.toUri = plat::utf8::repaired(plText(msg->to.auri));
    const struct sip_hdr* contact = sip_msg_hdr(msg, SIP_HDR_CONTACT);
    if (contact) message.contact = plat::utf8::repaired(plText(contact->val));
    message.contentType = plat::utf8::repaired(contentTypeOf(msg));
    message.body = bodyOf(msg);
    const PagerReply reply = callbacks.screenPager ? callbacks.screenPager(message) : PagerReply{};
    // A code below 200 is not a final answer and one above 699 is not a SIP status, so neither can
    // go on the wire.
    if (reply.statusCode < 200 || reply.statusCode > 699) {
        LUM_LOG_ERROR("MESSAGE screening answered %d; refused with 500", reply.statusCode);
        (void)sip_treply(nullptr, sip, msg, 500, "Server Internal Error");
        return true;
    }
    // Just 200 goes on to onPager; other codes are sent back with their reason and the message is
    // not delivered.
    if (reply.statusCode != 200) {
        HeaderList headers;
        if (!reply.accept.empty()) headers.push_back({"Accept", reply.accept});
        if (reply.retryAfterSeconds > 0) headers.push_back({"Retry-After", std::to_string(reply.retryAfterSeconds)});
        std::string headerText;
        // If the extra headers cannot be formatted, the refusal still goes out, without them.
        if (!formatHeaders(headers, &headerText)) headerText.clear();
        (void)sip_treplyf(nullptr, nullptr, sip, msg, false, uint16_t(reply.statusCode), reply.reason.c_str(),
                          "%sContent-Length: 0\r\n\r\n", headerText.c_str());
        return true;
    }
    if (callbacks.onPager) callbacks.onPager(message);
    (void)sip_treply(nullptr, sip, msg, 200, "OK");
    return true;
}

}  // namespace lumoro::stack
