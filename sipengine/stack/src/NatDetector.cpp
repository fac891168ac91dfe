/*
 * Finds out what kind of NAT lies between this host and a STUN server by sending binding requests
 * one after another from a single UDP socket. Incoming datagrams pass from the socket to the STUN
 * transaction, whose handler reads the current step and either sends the next request or finishes.
 * Later steps compare against the mapped address and the alternate server address kept from the
 * first answer. The outcome goes to the shared store and then to the owner's callback.
 */
#include "NatDetector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "EndpointImpl.h"
#include "platform/core/Log.h"
#include "sipengine/stack/NatTypeStore.h"

namespace lumoro::stack {

namespace {

// The local address the system would use towards `server`.
bool sourceAddressFor(const struct sa& server, struct sa* local) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    // Connecting a datagram socket sends nothing; it only makes the system pick a route and source
    // address, which getsockname then reads.
    bool ok = ::connect(fd, &server.u.sa, server.len) == 0;
    struct sockaddr_in addr {};
    socklen_t len = sizeof addr;
    ok = ok && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    ::close(fd);
    if (!ok) return false;
    sa_init(local, AF_INET);
    sa_set_in(local, ntohl(addr.sin_addr.s_addr), 0);
    return true;
}

}  // namespace

NatDetector::NatDetector(Endpoint::Impl& owner) : owner_(owner) {}

NatDetector::~NatDetector() {
    // The transaction goes first because it uses both the socket and the STUN instance. mem_deref
    // accepts null, so a detector that never started or stopped half way is released the same way.
    transaction_ = static_cast<struct stun_ctrans*>(mem_deref(transaction_));
    socket_ = static_cast<struct udp_sock*>(mem_deref(socket_));
    stun_ = static_cast<struct stun*>(mem_deref(stun_));
}

int NatDetector::start(const std::string& server) {
    // The server must be a numeric IPv4 address, since sa_decode does no name lookup.
    if (sa_decode(&server_, server.c_str(), server.size()) != 0 || sa_af(&server_) != AF_INET) {
        LUM_LOG_ERROR("NAT detection: invalid STUN server \"%s\"", server.c_str());
        return kInvalidArgument;
    }
    if (!sourceAddressFor(server_, &local_)) {
        LUM_LOG_ERROR("NAT detection: no route to %s", server.c_str());
        return kInvalidOperation;
    }
    // Short retransmissions: a missing answer is an expected outcome here.
    struct stun_conf conf = {100, 4, 8, 1000, 0};
    int err = stun_alloc(&stun_, &conf, nullptr, nullptr);
    if (!err) err = udp_listen(&socket_, &local_, &NatDetector::onReceive, this);
    // The socket was bound with port 0, so the port the system chose is read back; the later
    // comparison with the mapped address includes the port.
    if (!err) err = udp_local_get(socket_, &local_);
    if (err) {
        LUM_LOG_ERROR("NAT detection cannot start: %s", strerror(err));
        return Endpoint::Impl::statusFromErrno(err);
    }
    busy_ = true;
    step_ = Step::TestOne;
    send(server_, false, false);
    return kSuccess;
}

// Replaces the previous transaction, so one request is outstanding at a time. A request that
// cannot be sent ends the detection through finish, which means the callback can run before start
// returns kSuccess.
void NatDetector::send(const struct sa& to, bool changeIp, bool changePort) {
    transaction_ = static_cast<struct stun_ctrans*>(mem_deref(transaction_));
    struct stun_change_req change = {changeIp, changePort};
    int err = changeIp || changePort
                  ? stun_request(&transaction_, stun_, IPPROTO_UDP, socket_, &to, 0, STUN_METHOD_BINDING, nullptr, 0,
                                 false, &NatDetector::onStunResponse, this, 1, STUN_ATTR_CHANGE_REQ, &change)
                  : stun_request(&transaction_, stun_, IPPROTO_UDP, socket_, &to, 0, STUN_METHOD_BINDING, nullptr, 0,
                                 false, &NatDetector::onStunResponse, this, 0);
    if (err) finish(int(NatType::ErrUnknown), err);
}

// Datagrams that do not decode as STUN are dropped; the rest are matched to the pending
// transaction, which calls onStunResponse.
void NatDetector::onReceive(const struct sa*, struct mbuf* mb, void* arg) {
    auto* self = static_cast<NatDetector*>(arg);
    struct stun_msg* msg = nullptr;
    struct stun_unknown_attr unknown {};
    if (stun_msg_decode(&msg, mb, &unknown) == 0) {
        (void)stun_ctrans_recv(self->stun_, msg, &unknown);
        mem_deref(msg);
    }
}

void NatDetector::onStunResponse(int err, uint16_t scode, const char*, const struct stun_msg* msg, void* arg) {
    static_cast<NatDetector*>(arg)->onResponse(err, scode, msg);
}

void NatDetector::onResponse(int err, uint16_t scode, const struct stun_msg* msg) {
    // An error answer to CHANGE-REQUEST counts as no answer: the server
    // could not send from another address.
    const bool answered = !err && scode == 0 && msg;
    struct sa mapped {};
    if (answered) {
        struct stun_attr* attr = stun_msg_attr(msg, STUN_ATTR_XOR_MAPPED_ADDR);
        // Falls back to the plain mapped address for servers that do not send the XOR form.
        if (!attr) attr = stun_msg_attr(msg, STUN_ATTR_MAPPED_ADDR);
        if (attr) mapped = attr->v.sa;
    }
    switch (step_) {
    case Step::TestOne: {
        if (!answered) {
            // A timeout or an error answer counts as blocked; other local failures leave the type
            // unknown.
            finish(err == ETIMEDOUT || err == 0 ? int(NatType::Blocked) : int(NatType::ErrUnknown), err);
            return;
        }
        mapped_ = mapped;
        struct stun_attr* other = stun_msg_attr(msg, STUN_ATTR_OTHER_ADDR);
        haveChanged_ = other != nullptr;
        if (other) changed_ = other->v.sa;
        step_ = Step::TestTwo;
        send(server_, true, true);
        return;
    }
    case Step::TestTwo: {
        // A mapped address and port equal to the local ones mean no translation. Silence in this
        // step then points to a firewall that filters unsolicited senders, not to a NAT.
        const bool open = sa_cmp(&mapped_, &local_, SA_ALL);
        if (open) {
            finish(answered ? int(NatType::Open) : int(NatType::SymmetricUdp), 0);
        } else if (answered) {
            finish(int(NatType::FullCone), 0);
        } else if (haveChanged_) {
            // The same socket now asks the alternate address, to see whether the mapping depends
            // on the destination. Without an alternate address this check is skipped.
            step_ = Step::TestOneChanged;
            send(changed_, false, false);
        } else {
            step_ = Step::TestThree;
            send(server_, false, true);
        }
        return;
    }
    case Step::TestOneChanged:
        if (!answered) {
            finish(int(NatType::ErrUnknown), err);
        } else if (!sa_cmp(&mapped, &mapped_, SA_ALL)) {
            // For example, port 40000 seen by the first address and 40001 by the second means a
            // mapping per destination.
            finish(int(NatType::Symmetric), 0);
        } else {
            step_ = Step::TestThree;
            send(changed_, false, true);
        }
        return;
    case Step::TestThree:
        // Only the port was to change here, so an answer shows that the NAT filters by address
        // alone, and silence that it filters by port too.
        finish(answered ? int(NatType::Restricted) : int(NatType::PortRestricted), 0);
        return;
    }
}

void NatDetector::finish(int type, int status) {
    busy_ = false;
    const std::string name = natTypeName(NatType(type));
    // The store is written before anyone is told, so a REGISTER built in the
    // callback already carries the new value.
    NatTypeStore::shared().set(type, name);
    LUM_LOG_INFO("NAT detected: %d %s (status %d)", type, name.c_str(), status);
    if (owner_.callbacks.onNatDetect) owner_.callbacks.onNatDetect(type, name, status);
}

}  // namespace lumoro::stack
