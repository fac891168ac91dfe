/*
 * Follows the connection that a successful REGISTER was answered over and registers again when it
 * is lost. registered() starts the keep-alive and clears the failures; a lost or replaced
 * connection starts the timer with no delay, a failed attempt with a growing one. Both lead to
 * onRetryDue(), which calls the account's callback. There is one timer, so a new start replaces a
 * waiting one.
 */
#include "RegistrationFlow.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"

namespace lumoro::stack {

namespace {

bool overConnection(const struct sip_msg* msg) {
    return msg && (msg->tp == SIP_TRANSP_TCP || msg->tp == SIP_TRANSP_TLS) && msg->sock;
}

// A missing or zero Flow-Timer falls back to 20 seconds.
uint32_t keepAliveSecondsOf(const struct sip_msg* msg) {
    const struct sip_hdr* flowTimer = sip_msg_hdr(msg, SIP_HDR_FLOW_TIMER);
    const uint32_t asked = flowTimer ? pl_u32(&flowTimer->val) : 0;
    return asked > 0 ? asked : RegistrationFlow::kKeepAliveSeconds;
}

}  // namespace

RegistrationFlow::RegistrationFlow(struct sip* sip, int accountId, std::function<int()> registerAgain)
    : sip_(sip), accountId_(accountId), registerAgain_(std::move(registerAgain)) {
    tmr_init(&retry_);
    sa_init(&server_, AF_UNSPEC);
}

RegistrationFlow::~RegistrationFlow() {
    tmr_cancel(&retry_);
    forgetConnection();
}

void RegistrationFlow::forgetConnection() {
    // libre lets go of a keep-alive whose connection ended, and clears our pointer to it.
    keepAlive_ = static_cast<struct sip_keepalive*>(mem_deref(keepAlive_));
    connection_ = nullptr;
}

void RegistrationFlow::stop() {
    tmr_cancel(&retry_);
    forgetConnection();
    hadFlow_ = pending_ = false;
    failures_ = 0;
}

void RegistrationFlow::registered(const struct sip_msg* msg) {
    tmr_cancel(&retry_);
    pending_ = false;
    failures_ = 0;
    if (!overConnection(msg)) {
        forgetConnection();
        return;
    }
    hadFlow_ = true;
    server_ = msg->src;
    // A refresh over the same connection leaves the running keep-alive alone; another connection
    // replaces it.
    if (keepAlive_ && connection_ == msg->sock) return;
    forgetConnection();
    const uint32_t seconds = keepAliveSecondsOf(msg);
    const int err = sip_keepalive_start(&keepAlive_, sip_, msg, seconds, &RegistrationFlow::onKeepAliveEnded, this);
    if (err) {
        LUM_LOG_WARN("Acc %d: the registration's connection cannot be kept alive: %s", accountId_, strerror(err));
        // connection_ stays null too, so the next successful REGISTER tries to start a keep-alive
        // again.
        keepAlive_ = nullptr;
        return;
    }
    connection_ = msg->sock;
    LUM_LOG_INFO("Acc %d: the registration's %s connection is kept alive every %u s", accountId_,
                 sip_transp_name(msg->tp), seconds);
}

void RegistrationFlow::onKeepAliveEnded(int err, void* arg) {
    auto* flow = static_cast<RegistrationFlow*>(arg);
    flow->keepAlive_ = nullptr;  // libre has let go of it
    flow->connection_ = nullptr;
    LUM_LOG_WARN("Acc %d: the registration's connection is lost (%s); registering again over a new one",
                 flow->accountId_, strerror(err ? err : ECONNRESET));
    // Not from inside libre's closing of the connection.
    flow->registerAgainIn(0);
}

void RegistrationFlow::registrationFailed(int err) {
    pending_ = false;
    // An account that never had a flow gets no retry from here.
    if (!hadFlow_) return;
    // Read before the count goes up, so the first failure waits 1 second and the second 2.
    const uint32_t seconds = nextBackOffSeconds();
    ++failures_;
    LUM_LOG_WARN("Acc %d: registering again failed (%s); back-off: the next attempt in %u s", accountId_,
                 strerror(err ? err : ETIMEDOUT), seconds);
    registerAgainIn(seconds);
}

void RegistrationFlow::answeredOver(const struct sip_msg* msg) {
    // While a REGISTER is pending, its own answer will settle which connection is the flow.
    if (!hadFlow_ || pending_ || !overConnection(msg) || msg->sock == connection_) return;
    // Address and port must both match, so answers to other peers do not trigger a registration.
    if (!sa_cmp(&msg->src, &server_, SA_ALL)) return;
    LUM_LOG_INFO("Acc %d: a request was answered over a new connection; registering again over it", accountId_);
    registerAgainIn(0);
}

uint32_t RegistrationFlow::nextBackOffSeconds() const {
    // Counts 0 to 5 give 1, 2, 4, 8, 16 and 32 seconds, and from 6 on it is 60. The early cut also
    // keeps the shift within 32 bits however long the failures last.
    return failures_ >= 6 ? kLongestBackOffSeconds : std::min(kLongestBackOffSeconds, 1u << failures_);
}

void RegistrationFlow::registerAgainIn(uint32_t seconds) {
    tmr_start(&retry_, uint64_t(seconds) * 1000, &RegistrationFlow::onRetryDue, this);
}

void RegistrationFlow::onRetryDue(void* arg) {
    auto* flow = static_cast<RegistrationFlow*>(arg);
    // Set before the callback, so answeredOver() does not schedule a second REGISTER meanwhile.
    flow->pending_ = true;
    // A registration that cannot even start counts as a failed attempt, so the back-off goes on.
    if (const int status = flow->registerAgain_(); status != 0) {
        LUM_LOG_WARN("Acc %d: the new registration could not start: %d", flow->accountId_, status);
        flow->registrationFailed(0);
    }
}

}  // namespace lumoro::stack
