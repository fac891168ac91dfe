// The account table and its registration clients.

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "EndpointImpl.h"
#include "RegistrationCredentials.h"
#include "platform/core/Log.h"
#include "sipengine/stack/NatTypeStore.h"

namespace lumoro::stack {

namespace {

std::string bareUri(std::string uri) {
    if (!uri.empty() && uri.front() == '<') uri = uri.substr(1, uri.find('>') - 1);
    return uri;
}

struct ExpirySearch {
    const std::string* contactUser;
    uint32_t expires = 0;
    bool found = false;
};

bool matchContact(const struct sip_hdr* hdr, const struct sip_msg*, void* arg) {
    auto* search = static_cast<ExpirySearch*>(arg);
    struct sip_addr addr;
    if (sip_addr_decode(&addr, &hdr->val)) return false;
    if (plText(addr.uri.user) != *search->contactUser) return false;
    struct pl value;
    if (msg_param_decode(&addr.params, "expires", &value) != 0) return false;
    search->expires = pl_u32(&value);
    search->found = true;
    return true;
}

uint32_t grantedExpiry(const struct sip_msg* msg, const std::string& contactUser) {
    ExpirySearch search{&contactUser};
    sip_msg_hdr_apply(msg, true, SIP_HDR_CONTACT, &matchContact, &search);
    if (!search.found && msg->expires.p) return pl_u32(&msg->expires);
    return search.expires;
}

}  // namespace

AccountSlot* Endpoint::Impl::account(int accountId) {
    if (accountId < 0 || accountId >= kMaxAccounts) return nullptr;
    AccountSlot& slot = accounts[size_t(accountId)];
    return slot.used ? &slot : nullptr;
}

AccountSlot* Endpoint::Impl::accountFor(const struct sip_msg* msg) {
    AccountSlot* first = nullptr;
    const std::string user = msg ? plText(msg->uri.user) : std::string();
    for (auto& slot : accounts) {
        if (!slot.used) continue;
        if (!first) first = &slot;
        if (slot.contactUser == user || slot.user == user) return &slot;
    }
    return first;
}

// libre writes each route as "Route: <uri;lr>"; an "lr" parameter the caller
// put in the URI would appear twice.
std::string Endpoint::Impl::routeOf(const AccountSlot& slot) const {
    std::string uri = slot.config.proxyUri;
    for (size_t at = 0; (at = uri.find(';', at)) != std::string::npos;) {
        const size_t end = std::min(uri.find_first_of(";>", at + 1), uri.size());
        if (strncasecmp(uri.c_str() + at + 1, "lr", 2) == 0 && end == at + 3) uri.erase(at, end - at);
        else at = end;
    }
    return uri;
}

// The server a TLS connection of the account goes to: its outbound proxy, else its registrar.
static std::string serverUriOf(const Endpoint::Impl& impl, const AccountSlot& slot) {
    const std::string route = impl.routeOf(slot);
    return route.empty() ? slot.config.registrarUri : route;
}

std::vector<std::string> Endpoint::Impl::tlsServerNames() const {
    std::vector<std::string> names;
    for (const auto& slot : accounts) {
        if (!slot.used) continue;
        const std::string host = certificateHostOf(serverUriOf(*this, slot));
        if (!host.empty() && std::find(names.begin(), names.end(), host) == names.end()) names.push_back(host);
    }
    return names;
}

void Endpoint::Impl::noteTlsVerdict(const std::string& refusal) {
    if (!refusal.empty()) LUM_LOG_ERROR("TLS: the server's certificate is refused: %s", refusal.c_str());
    tlsRefusal = refusal;
    // The alert that ends the handshake then says nothing more.
    if (!refusal.empty()) tlsHandshakeToldWhy = true;
}

// A server that took the connection and then did not finish the handshake
// was reached: it is refused, never taken for one that cannot be reached.
void Endpoint::Impl::noteTlsHandshake(TlsHandshake step, const std::string& detail) {
    switch (step) {
        case TlsHandshake::Started:
            if (tlsHandshakeFailure.empty()) tlsHandshakeFailure = "the server did not finish the secure handshake";
            tlsHandshakeToldWhy = false;
            break;
        case TlsHandshake::Alert:
        case TlsHandshake::Failed:
            // The alert says more than the failure that follows it.
            if (tlsHandshakeToldWhy) break;
            LUM_LOG_ERROR("TLS: %s", detail.c_str());
            tlsHandshakeFailure = detail;
            tlsHandshakeToldWhy = true;
            break;
        case TlsHandshake::Finished:
            tlsHandshakeFailure.clear();
            break;
    }
}

void Endpoint::Impl::noteAnsweredOver(int accountId, const struct sip_msg* msg) {
    AccountSlot* slot = account(accountId);
    if (slot && slot->flow && slot->reg) slot->flow->answeredOver(msg);
}

void Endpoint::Impl::releaseAccount(AccountSlot& slot) {
    dropRegistrationClient(slot);
    mem_deref(slot.credentials);
    slot = AccountSlot{};
    slot.owner = this;
}

int Endpoint::Impl::addAccount(const AccountConfig& config, int* accountId) {
    const std::string aor = bareUri(config.idUri);
    const std::string user = userOfUri(aor);
    if (aor.rfind("sip", 0) != 0 || user.empty()) {
        LUM_LOG_ERROR("Error adding account: invalid identity \"%s\"", config.idUri.c_str());
        return kInvalidArgument;
    }
    std::string checked;
    if (!formatHeaders(config.regHeaders, &checked)) {
        LUM_LOG_ERROR("Error adding account: invalid registration header");
        return kInvalidArgument;
    }
    // The instance id is written into the Contact header as it is given.
    if (config.instanceId.find_first_of("\r\n\"<>; ") != std::string::npos) {
        LUM_LOG_ERROR("Error adding account: invalid instance id");
        return kInvalidArgument;
    }
    AccountSlot* slot = nullptr;
    for (auto& candidate : accounts) {
        if (!candidate.used) {
            slot = &candidate;
            break;
        }
    }
    if (!slot) {
        LUM_LOG_ERROR("Error adding account: account table is full");
        return kTooMany;
    }
    const int id = int(slot - accounts.data());
    *slot = AccountSlot{};
    slot->owner = this;
    slot->id = id;
    slot->used = true;
    slot->config = config;
    slot->aor = aor;
    slot->user = user;
    slot->contactUser = user;
    slot->credentials = Credentials::make(config, user);
    slot->flow = std::make_unique<RegistrationFlow>(sip, id, [this, id] {
        AccountSlot* again = account(id);
        return again ? startRegistrationClient(*again, again->clientHeaders) : kInvalidArgument;
    });
    if (!config.registrarUri.empty() && config.registerOnAdd) {
        int status = setRegistration(id, true, 0);
        if (status != kSuccess) {
            // A refused account leaves the stack and the other accounts as they were.
            LUM_LOG_ERROR("Error adding account %s: %d", aor.c_str(), status);
            releaseAccount(*slot);
            return status;
        }
    }
    if (accountId) *accountId = id;
    LUM_LOG_DEBUG("Account %d added: %s", id, aor.c_str());
    return kSuccess;
}

// The client goes on by itself until its un-REGISTER has ended.
void Endpoint::Impl::dropRegistrationClient(AccountSlot& slot) {
    slot.reg = static_cast<struct sipreg*>(mem_deref(slot.reg));
    slot.client = nullptr;
}

void Endpoint::Impl::registrationClientEnded(RegistrationCredentials* client) {
    auto it = std::find(registrationClients.begin(), registrationClients.end(), client);
    if (it != registrationClients.end()) registrationClients.erase(it);
}

int Endpoint::Impl::deleteAccount(int accountId) {
    AccountSlot* slot = account(accountId);
    if (!slot) return kInvalidArgument;
    for (auto& buddy : buddies) {
        if (buddy && buddy->accountId == accountId) buddy->sub = static_cast<struct sipsub*>(mem_deref(buddy->sub));
    }
    // The registration client sends its un-REGISTER as it goes and answers
    // the registrar's challenge with its own reference to the credentials.
    releaseAccount(*slot);
    return kSuccess;
}

int Endpoint::Impl::startRegistrationClient(AccountSlot& slot, const HeaderList& headers) {
    std::string headerText;
    if (!formatHeaders(headers, &headerText)) return kInvalidArgument;
    if (slot.reg) {
        // A new client gets its own contact, so the old client's unregistration
        // (sent as it goes) cannot remove the new binding.
        dropRegistrationClient(slot);
        ++slot.generation;
        slot.contactUser = slot.user + "-" + std::to_string(slot.generation);
    }
    const std::string route = routeOf(slot);
    const char* routev[1] = {route.c_str()};
    const std::string contactParams =
        slot.config.instanceId.empty() ? std::string() : "+sip.instance=\"<" + slot.config.instanceId + ">\"";
    RegistrationCredentials* clientCredentials = RegistrationCredentials::make(slot.credentials, slot.aor, this);
    if (!clientCredentials) return kInvalidOperation;
    int err = sipreg_register(&slot.reg, sip, slot.config.registrarUri.c_str(), slot.aor.c_str(), nullptr,
                              slot.aor.c_str(), slot.config.regExpiry, slot.contactUser.c_str(),
                              route.empty() ? nullptr : routev, route.empty() ? 0 : 1, 0,
                              &RegistrationCredentials::authHandler, clientCredentials, true,
                              &Impl::onRegisterResponse, &slot, contactParams.empty() ? nullptr : contactParams.c_str(),
                              "%s", headerText.c_str());
    // The client holds its own reference, and lets go of it as it ends.
    mem_deref(clientCredentials);
    if (err) {
        LUM_LOG_ERROR("Acc %d: registration failed to start: %d", slot.id, err);
        return statusFromErrno(err);
    }
    slot.client = clientCredentials;
    slot.clientHeaders = headers;
    LUM_LOG_DEBUG("Acc %d: REGISTER sent", slot.id);
    return kSuccess;
}

int Endpoint::Impl::setRegistration(int accountId, bool renew, int refreshNat) {
    AccountSlot* slot = account(accountId);
    if (!slot) return kInvalidArgument;
    if (slot->config.registrarUri.empty()) return kInvalidOperation;
    auto& store = NatTypeStore::shared();
    if (!renew) return unregister(*slot);
    HeaderList headers;
    if (!slot->reg) {
        headers = slot->config.regHeaders;
        if (store.type() != 0) {
            LUM_LOG_DEBUG("setting the nat type header..");
            LUM_LOG_DEBUG("setting the nat type header1..");
            headers.push_back({"X-nat", store.headerValue()});
            LUM_LOG_DEBUG("setting the nat type header2..");
        }
    } else if (refreshNat == 1 && store.type() != 0) {
        LUM_LOG_DEBUG("setting the nat type header..");
        LUM_LOG_DEBUG("setting the nat type header1..");
        headers = {{"X-nat", store.headerValue()}};
        LUM_LOG_DEBUG("setting the nat type header2..");
    } else {
        headers = slot->clientHeaders;
    }
    return startRegistrationClient(*slot, headers);
}

void Endpoint::Impl::onRegisterResponse(int err, const struct sip_msg* msg, void* arg) {
    auto* slot = static_cast<AccountSlot*>(arg);
    Impl* impl = slot->owner;
    setNoDelay(msg);
    if (msg && slot->client) slot->client->heard = true;
    RegistrationInfo info;
    info.accountId = slot->id;
    info.renew = true;
    info.error = err;
    const std::string algorithm = unsupportedChallengeAlgorithm(msg);
    if (!algorithm.empty()) {
        LUM_LOG_ERROR("Acc %d: the registrar challenges with the digest algorithm \"%s\", which is not supported",
                      slot->id, algorithm.c_str());
    }
    if (!msg || (err && msg->scode < 200)) {
        info.statusCode = err == ETIMEDOUT ? 408 : 503;
        info.reason = err ? strerror(err) : "no response";
        if (serverUriOf(*impl, *slot).find("transport=tls") != std::string::npos) {
            if (!impl->tlsRefusal.empty()) {
                info.tlsRefusal = impl->tlsRefusal;
                info.reason = "the server's certificate is refused: " + impl->tlsRefusal;
            } else if (!impl->tlsHandshakeFailure.empty()) {
                info.tlsRefusal = impl->tlsHandshakeFailure;
                info.reason = impl->tlsHandshakeFailure;
            }
            impl->tlsHandshakeFailure.clear();
        }
    } else {
        // A challenge that could not be answered still ends in the registrar's own refusal.
        info.statusCode = msg->scode;
        info.reason = plText(msg->reason);
        if (msg->scode >= 200 && msg->scode < 300) {
            for (const auto& header : headersOf(msg)) {
                if (strcasecmp(header.name.c_str(), "Contact") == 0 || header.name == "m") info.contacts.push_back(header.value);
            }
            info.expires = grantedExpiry(msg, slot->contactUser);
        }
    }
    if (msg && msg->scode < 200) return;
    if (slot->flow) {
        if (!msg) slot->flow->registrationFailed(err);
        else if (msg->scode < 300 && info.expires > 0) slot->flow->registered(msg);
        else slot->flow->registrationRefused();
    }
    LUM_LOG_DEBUG("Acc %d: registration status %d %s, expires %u", slot->id, info.statusCode, info.reason.c_str(),
                 info.expires);
    if (impl->callbacks.onRegState) impl->callbacks.onRegState(info);
}

// Unregistration is our own REGISTER with expiry 0 for the client's contact,
// so its answer can be reported (libre's own one goes out unseen).
struct UnregisterRequest {
    Endpoint::Impl* impl = nullptr;
    int accountId = -1;
    std::string contact;
    struct sip_dialog* dialog = nullptr;
    struct sip_auth* auth = nullptr;
    int attempts = 0;
    bool done = false;
};

namespace {

int sendUnregister(UnregisterRequest* request, struct sip* sip, sip_resp_h* handler) {
    ++request->attempts;
    return sip_drequestf(nullptr, sip, true, "REGISTER", request->dialog, 0, request->auth, nullptr, handler, request,
                         "Contact: %s;expires=0\r\nExpires: 0\r\nContent-Length: 0\r\n\r\n",
                         request->contact.c_str());
}

void onUnregisterResponse(int err, const struct sip_msg* msg, void* arg) {
    auto* request = static_cast<UnregisterRequest*>(arg);
    Endpoint::Impl* impl = request->impl;
    if (request->done || !impl->sip) return;
    if (!err && msg && (msg->scode == 401 || msg->scode == 407) && request->attempts < 2 &&
        sip_auth_authenticate(request->auth, msg) == 0 && sendUnregister(request, impl->sip, &onUnregisterResponse) == 0) {
        return;
    }
    if (!err && msg && msg->scode < 200) return;
    const std::string algorithm = unsupportedChallengeAlgorithm(msg);
    if (!algorithm.empty()) {
        LUM_LOG_ERROR("Acc %d: the registrar challenges the unregistration with the digest algorithm \"%s\", which is "
                      "not supported", request->accountId, algorithm.c_str());
    }
    impl->finishUnregister(request, err, msg);
}

enum sip_transp transportOfUri(const std::string& uri) {
    if (uri.find("transport=tls") != std::string::npos) return SIP_TRANSP_TLS;
    if (uri.find("transport=tcp") != std::string::npos) return SIP_TRANSP_TCP;
    return SIP_TRANSP_UDP;
}

}  // namespace

int Endpoint::Impl::unregister(AccountSlot& slot) {
    if (!slot.reg) return kInvalidOperation;
    if (slot.flow) slot.flow->stop();
    const struct sa* laddr = sipreg_laddr(slot.reg);
    if (!laddr || !sa_isset(laddr, SA_ALL)) {
        // Never got as far as sending: nothing is registered to remove.
        dropRegistrationClient(slot);
        return kSuccess;
    }
    char contact[256];
    (void)re_snprintf(contact, sizeof contact, "<sip:%s@%J%s>", slot.contactUser.c_str(), laddr,
                      sip_transp_param(transportOfUri(slot.config.registrarUri)));
    dropRegistrationClient(slot);
    auto* request = new UnregisterRequest{this, slot.id, contact};
    const std::string route = routeOf(slot);
    const char* routev[1] = {route.c_str()};
    int err = sip_dialog_alloc(&request->dialog, slot.config.registrarUri.c_str(), slot.aor.c_str(), nullptr,
                               slot.aor.c_str(), route.empty() ? nullptr : routev, route.empty() ? 0 : 1);
    if (!err) err = sip_auth_alloc(&request->auth, &Credentials::authHandler, slot.credentials, true);
    if (!err) err = sendUnregister(request, sip, &onUnregisterResponse);
    if (err) {
        LUM_LOG_ERROR("Acc %d: unregistration failed to start: %s", slot.id, strerror(err));
        mem_deref(request->dialog);
        mem_deref(request->auth);
        delete request;
        return statusFromErrno(err);
    }
    unregisterRequests.push_back(request);
    return kSuccess;
}

void Endpoint::Impl::finishUnregister(UnregisterRequest* request, int err, const struct sip_msg* msg) {
    request->done = true;
    RegistrationInfo info;
    info.accountId = request->accountId;
    info.renew = false;
    info.error = err;
    info.statusCode = err || !msg ? (err == ETIMEDOUT ? 408 : 503) : msg->scode;
    info.reason = msg ? plText(msg->reason) : std::string(err ? strerror(err) : "no response");
    LUM_LOG_DEBUG("Acc %d: unregistration status %d %s", info.accountId, info.statusCode, info.reason.c_str());
    if (callbacks.onRegState) callbacks.onRegState(info);
    thread.post([this, request] {
        auto it = std::find(unregisterRequests.begin(), unregisterRequests.end(), request);
        if (it == unregisterRequests.end()) return;
        unregisterRequests.erase(it);
        mem_deref(request->dialog);
        mem_deref(request->auth);
        delete request;
    });
}

void Endpoint::Impl::silenceUnregisters() {
    for (auto* request : unregisterRequests) request->done = true;
}

void Endpoint::Impl::dropUnregisters() {
    for (auto* request : unregisterRequests) {
        mem_deref(request->dialog);
        mem_deref(request->auth);
        delete request;
    }
    unregisterRequests.clear();
}

}  // namespace lumoro::stack
