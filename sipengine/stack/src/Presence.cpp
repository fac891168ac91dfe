// Buddies (SUBSCRIBE/NOTIFY with PIDF), watchers of our own status, PUBLISH.

#include <cstring>

#include "EndpointImpl.h"
#include "platform/core/Log.h"

namespace lumoro::stack {

namespace {

// Context of one PUBLISH. Once the request has started it belongs to the response handler, which
// frees it on the final answer or error.
struct PublishRequest {
    Endpoint::Impl* impl = nullptr;
    int accountId = -1;
    struct sip_dialog* dialog = nullptr;
};

// What a received message was, for the subscription-state reports.
std::string describe(const struct sip_msg* msg) {
    if (!msg) return {};
    const std::string method(msg->cseq.met.p, msg->cseq.met.l);
    if (msg->req) return "Request msg " + method + "/cseq=" + std::to_string(msg->cseq.num);
    return "Response msg " + std::to_string(msg->scode) + "/" + method + "/cseq=" + std::to_string(msg->cseq.num);
}

// Returns a buffer the caller releases with mem_deref, or null when out of memory. The extra byte
// keeps the allocation above zero for empty text.
struct mbuf* textBuffer(const std::string& text) {
    struct mbuf* mb = mbuf_alloc(text.size() + 1);
    if (!mb) return nullptr;
    (void)mbuf_write_mem(mb, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // Writing moved the position to the end, and libre reads from the position on, so it is
    // rewound.
    mb->pos = 0;
    return mb;
}

}  // namespace

// Lists the buddy only after its subscription, if wanted, has started. On failure the slot is
// dropped and buddyId is not written.
int Endpoint::Impl::addBuddy(int accountId, const std::string& uri, bool subscribe, int* buddyId) {
    AccountSlot* acc = account(accountId);
    if (!acc || uri.rfind("sip", 0) != 0 || uri.find_first_of("\r\n <>") != std::string::npos) return kInvalidArgument;
    int id = 0;
    // The id is one above the highest in use: 0 for the first buddy, 5 when 0, 1 and 4 exist. Gaps
    // are not filled.
    for (const auto& buddy : buddies) id = std::max(id, buddy->id + 1);
    // The slot lives on the heap because libre keeps its address as the callback argument; moving
    // the pointer into the list leaves that address unchanged.
    auto buddy = std::make_unique<BuddySlot>();
    buddy->used = true;
    buddy->id = id;
    buddy->accountId = accountId;
    buddy->uri = uri;
    buddy->owner = this;
    buddy->state.buddyId = id;
    buddy->state.uri = uri;
    if (subscribe) {
        const int status = startBuddySubscription(*buddy);
        if (status != kSuccess) return status;
    }
    if (buddyId) *buddyId = id;
    buddies.push_back(std::move(buddy));
    return kSuccess;
}

// Asks for 600 seconds of presence and passes the slot itself as the argument of both callbacks,
// so the slot must outlive buddy.sub. The route text is likewise needed until the call returns.
int Endpoint::Impl::startBuddySubscription(BuddySlot& buddy) {
    AccountSlot* acc = account(buddy.accountId);
    if (!acc) return kInvalidArgument;
    const std::string route = routeOf(*acc);
    const char* routev[1] = {route.c_str()};
    int err = sipevent_subscribe(&buddy.sub, eventSock, buddy.uri.c_str(), nullptr, acc->aor.c_str(), "presence",
                                 nullptr, 600, acc->contactUser.c_str(), route.empty() ? nullptr : routev,
                                 route.empty() ? 0 : 1, &Credentials::authHandler, acc->credentials, true, nullptr, &Impl::onBuddyNotify,
                                 &Impl::onBuddyClose, &buddy, "Accept: application/pidf+xml\r\n");
    if (err) {
        LUM_LOG_ERROR("cannot subscribe to %s: %s", buddy.uri.c_str(), strerror(err));
        return statusFromErrno(err);
    }
    return kSuccess;
}

int Endpoint::Impl::subscribeBuddy(int buddyId, bool subscribe) {
    for (auto& buddy : buddies) {
        if (buddy->id != buddyId) continue;
        if (!subscribe) {
            // Dropping the subscription sends its un-SUBSCRIBE.
            buddy->sub = static_cast<struct sipsub*>(mem_deref(buddy->sub));
            buddy->state.subscriptionActive = false;
            return kSuccess;
        }
        // A set sub means a subscription already exists, so asking again succeeds without a second
        // SUBSCRIBE. After an unsubscribe it is null and a new one starts.
        return buddy->sub ? kSuccess : startBuddySubscription(*buddy);
    }
    return kInvalidArgument;
}

// The subscription is released before the slot is erased, because libre's callbacks point at the
// slot.
int Endpoint::Impl::deleteBuddy(int buddyId) {
    for (auto it = buddies.begin(); it != buddies.end(); ++it) {
        if ((*it)->id != buddyId) continue;
        (*it)->sub = static_cast<struct sipsub*>(mem_deref((*it)->sub));
        buddies.erase(it);
        return kSuccess;
    }
    return kInvalidArgument;
}

// Answers 200 before looking at the body, so the notifier is not kept waiting by parsing or
// callbacks and an unreadable document is not refused.
void Endpoint::Impl::onBuddyNotify(struct sip* sip, const struct sip_msg* msg, void* arg) {
    auto* buddy = static_cast<BuddySlot*>(arg);
    (void)sip_treply(nullptr, sip, msg, 200, "OK");
    const std::string body = bodyOf(msg);
    BuddyStatus status = BuddyStatus::Unknown;
    std::string note;
    // An empty body is accepted quietly and an unreadable one with a warning; both leave the
    // status Unknown and replace the earlier one.
    if (!body.empty() && !parsePidf(body, &status, &note)) {
        LUM_LOG_WARN("presence of %s: unreadable document", buddy->uri.c_str());
    }
    buddy->state.status = status;
    buddy->state.note = note;
    buddy->state.subscriptionActive = true;
    buddy->state.lastStatus = 200;
    if (buddy->owner->callbacks.onBuddySubscriptionState)
        buddy->owner->callbacks.onBuddySubscriptionState(buddy->id, "ACTIVE", "presence", describe(msg));
    if (buddy->owner->callbacks.onBuddyState) buddy->owner->callbacks.onBuddyState(buddy->state);
}

// Called when the subscription ends, by an answer or by an error. The state is reset before the
// callbacks, so they see Unknown and inactive.
void Endpoint::Impl::onBuddyClose(int err, const struct sip_msg* msg, const struct sipevent_substate*, void* arg) {
    auto* buddy = static_cast<BuddySlot*>(arg);
    Impl* impl = buddy->owner;
    buddy->state.subscriptionActive = false;
    buddy->state.status = BuddyStatus::Unknown;
    // A message supplies its own code, such as 403. Without one, a timeout is given as 408 and
    // other errors as 503.
    buddy->state.lastStatus = msg ? msg->scode : (err == ETIMEDOUT ? 408 : 503);
    buddy->state.lastReason = msg && msg->scode ? std::string(msg->reason.p, msg->reason.l)
                                                : (msg ? std::string() : std::string(strerror(err ? err : ECONNRESET)));
    const int id = buddy->id;
    if (impl->callbacks.onBuddySubscriptionState)
        impl->callbacks.onBuddySubscriptionState(id, "TERMINATED", "presence", describe(msg));
    if (impl->callbacks.onBuddyState) impl->callbacks.onBuddyState(buddy->state);
    // libre is still inside this subscription, so it is released in a later task. The task carries
    // the id instead of the slot's address because the buddy may be deleted in between; then
    // nothing matches.
    impl->thread.post([impl, id] {
        for (auto& candidate : impl->buddies) {
            if (candidate->id == id) candidate->sub = static_cast<struct sipsub*>(mem_deref(candidate->sub));
        }
    });
}

// Accepts a watcher of our own presence, or answers with an error. It returns true on each path,
// since the SUBSCRIBE has been answered either way.
bool Endpoint::Impl::onSubscribe(const struct sip_msg* msg, void* arg) {
    auto* impl = static_cast<Impl*>(arg);
    const struct sip_hdr* eventHeader = sip_msg_hdr(msg, SIP_HDR_EVENT);
    struct sipevent_event event;
    // A missing event header, one that cannot be decoded and an event other than presence all get
    // 489. The order matters: the header must exist before it is decoded, and be decoded before it
    // is compared.
    if (!eventHeader || sipevent_event_decode(&event, &eventHeader->val) || pl_strcasecmp(&event.event, "presence")) {
        (void)sip_treply(nullptr, impl->sip, msg, 489, "Bad Event");
        return true;
    }
    AccountSlot* acc = impl->accountFor(msg);
    if (!acc) {
        (void)sip_treply(nullptr, impl->sip, msg, 404, "Not Found");
        return true;
    }
    auto watcher = std::make_unique<Watcher>();
    watcher->accountId = acc->id;
    watcher->owner = impl;
    // 60, 600 and 3600 are the shortest, default and longest subscription in seconds. libre keeps
    // the watcher's address for onWatcherClose(), and it stays the same when the unique_ptr moves
    // into the list.
    int err = sipevent_accept(&watcher->notifier, impl->eventSock, msg, nullptr, &event, 200, "OK", 60, 600, 3600,
                              acc->contactUser.c_str(), "application/pidf+xml", &Credentials::authHandler, acc->credentials, true,
                              &Impl::onWatcherClose, watcher.get(), nullptr);
    if (err) {
        LUM_LOG_WARN("cannot accept SUBSCRIBE: %s", strerror(err));
        (void)sip_treply(nullptr, impl->sip, msg, 500, "Server Internal Error");
        return true;
    }
    // Sends the present state at once, so a new watcher need not wait for the next change.
    impl->notifyWatcher(*watcher);
    impl->watchers.push_back(std::move(watcher));
    return true;
}

// Builds the document from what the account holds now, so callers must store a new status before
// calling. A watcher without an account or a notifier is skipped.
void Endpoint::Impl::notifyWatcher(Watcher& watcher) {
    AccountSlot* acc = account(watcher.accountId);
    if (!acc || !watcher.notifier) return;
    struct mbuf* mb = textBuffer(pidfDocument(acc->aor, acc->online, acc->note));
    (void)sipevent_notify(watcher.notifier, mb, SIPEVENT_ACTIVE, SIPEVENT_DEACTIVATED, 0);
    // Gives up this function's own reference to the buffer.
    mem_deref(mb);
}

void Endpoint::Impl::onWatcherClose(int, const struct sip_msg*, void* arg) {
    auto* watcher = static_cast<Watcher*>(arg);
    Impl* impl = watcher->owner;
    // The release is put off until libre has left the notifier. The pointer is only compared until
    // it is found in the list, and the notifier goes before the Watcher it points back to.
    impl->thread.post([impl, watcher] {
        for (auto it = impl->watchers.begin(); it != impl->watchers.end(); ++it) {
            if (it->get() != watcher) continue;
            mem_deref(watcher->notifier);
            impl->watchers.erase(it);
            return;
        }
    });
}

// Stores the status first, because notifyWatcher() reads it from the account, then notifies this
// account's watchers only.
int Endpoint::Impl::setOnline(int accountId, bool online, const std::string& note) {
    AccountSlot* acc = account(accountId);
    if (!acc) return kInvalidArgument;
    acc->online = online;
    acc->note = note;
    for (auto& watcher : watchers) {
        if (watcher->accountId == accountId) notifyWatcher(*watcher);
    }
    return kSuccess;
}

// Stores the status and sends it in a PUBLISH, but does not notify direct watchers as setOnline()
// does. kSuccess means the request was started; its answer is only logged and used for the entity
// tag.
int Endpoint::Impl::publishStatus(int accountId, bool online, const std::string& note) {
    AccountSlot* acc = account(accountId);
    if (!acc) return kInvalidArgument;
    acc->online = online;
    acc->note = note;
    auto* request = new PublishRequest{this, accountId};
    const std::string route = routeOf(*acc);
    const char* routev[1] = {route.c_str()};
    int err = sip_dialog_alloc(&request->dialog, acc->aor.c_str(), acc->aor.c_str(), nullptr, acc->aor.c_str(),
                               route.empty() ? nullptr : routev, route.empty() ? 0 : 1);
    const std::string body = pidfDocument(acc->aor, online, note);
    // The first PUBLISH has no tag and creates the state; later ones name the last tag, so the
    // server replaces that state. Checking count() first keeps operator[] from adding an empty
    // entry.
    const std::string etag = publishEtags.count(accountId) ? publishEtags[accountId] : std::string();
    const std::string ifMatch = etag.empty() ? std::string() : "SIP-If-Match: " + etag + "\r\n";
    if (!err) {
        err = sip_drequestf(nullptr, sip, true, "PUBLISH", request->dialog, 0, nullptr, nullptr,
            [](int err, const struct sip_msg* msg, void* arg) {
                // Takes ownership, so each return below frees the request. A provisional answer
                // hands it back with release(), since libre will call again with the same pointer.
                std::unique_ptr<PublishRequest> request(static_cast<PublishRequest*>(arg));
                if (!err && msg && msg->scode < 200) {
                    (void)request.release();
                    return;
                }
                // The unique_ptr frees only the struct; the dialog reference has to be given up
                // separately.
                mem_deref(request->dialog);
                if (err || !msg) {
                    LUM_LOG_WARN("PUBLISH failed: %s", strerror(err));
                    return;
                }
                LUM_LOG_DEBUG("PUBLISH answered %u", msg->scode);
                if (msg->scode >= 200 && msg->scode < 300 && request->impl->sip) {
                    const struct sip_hdr* tag = sip_msg_xhdr(msg, "SIP-ETag");
                    // Each successful answer may carry a new tag, which the next PUBLISH must
                    // name.
                    if (tag) request->impl->publishEtags[request->accountId] = plText(tag->val);
                } else if (msg->scode == 412) {
                    // 412 means the server no longer knows the tag. Forgetting it makes the next
                    // PUBLISH start afresh without SIP-If-Match.
                    request->impl->publishEtags.erase(request->accountId);
                }
            },
            request,
            "Event: presence\r\nExpires: 600\r\n%sContent-Type: application/pidf+xml\r\nContent-Length: %zu\r\n\r\n%s",
            ifMatch.c_str(), body.size(), body.c_str());
    }
    if (err) {
        mem_deref(request->dialog);
        delete request;
        return statusFromErrno(err);
    }
    return kSuccess;
}

}  // namespace lumoro::stack
