#pragma once
// The connection an account's registration runs on over TCP or TLS (its
// flow). The registrar reaches a client over TCP or TLS only through the
// connection it registered on, so the flow is kept alive with CRLF
// keep-alives (libre's, at 80 to 100 % of 20 s, or of the registrar's
// Flow-Timer, waiting 10 s for each answer: a connection that died is
// noticed within 30 s, one that closed at once), and when it
// closes or stops answering, or a request of the account was answered over
// another connection, the account registers again at once; a registration
// that then fails is tried again after 1, 2, 4 ... up to 60 s. Stack thread
// only.

#include <cstdint>
#include <functional>

#include "LibreIncludes.h"

namespace lumoro::stack {

class RegistrationFlow {
public:
    static constexpr uint32_t kKeepAliveSeconds = 20;
    static constexpr uint32_t kLongestBackOffSeconds = 60;

    // `registerAgain` makes a new registration client for the account and
    // answers 0, or a status when it could not.
    RegistrationFlow(struct sip* sip, int accountId, std::function<int()> registerAgain);
    ~RegistrationFlow();
    RegistrationFlow(const RegistrationFlow&) = delete;
    RegistrationFlow& operator=(const RegistrationFlow&) = delete;

    // A 2xx to the account's REGISTER: its connection is the flow now.
    void registered(const struct sip_msg* msg);
    // A REGISTER of the account got no answer: after a flow was had, the
    // next attempt follows the back-off.
    void registrationFailed(int err);
    // The registrar refused a REGISTER: the registration client retries by itself.
    void registrationRefused() { pending_ = false; }
    // The account unregistered: no flow is kept until it registers again.
    void stop();
    // A request of the account was answered over `msg`'s connection; one
    // from the registration's server over another connection than the
    // flow's means the flow is gone.
    void answeredOver(const struct sip_msg* msg);
    // The seconds the next failed attempt waits (the back-off's next step).
    uint32_t nextBackOffSeconds() const;

private:
    static void onKeepAliveEnded(int err, void* arg);
    static void onRetryDue(void* arg);
    void registerAgainIn(uint32_t seconds);
    void forgetConnection();

    struct sip* sip_;
    int accountId_;
    std::function<int()> registerAgain_;
    struct sip_keepalive* keepAlive_ = nullptr;
    const void* connection_ = nullptr;  // libre's connection of the flow; null while none
    struct sa server_;                  // the address the registrar answered from
    bool hadFlow_ = false;
    bool pending_ = false;              // a REGISTER of ours is under way
    uint32_t failures_ = 0;             // failed attempts since the flow was lost
    struct tmr retry_;
};

}  // namespace lumoro::stack
