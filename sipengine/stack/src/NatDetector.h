#pragma once
// NAT type detection after RFC 3489 with STUN binding requests and
// CHANGE-REQUEST, run on the stack thread.

#include <string>

#include "LibreIncludes.h"
#include "sipengine/stack/Endpoint.h"

namespace lumoro::stack {

class NatDetector {
public:
    explicit NatDetector(Endpoint::Impl& owner);
    ~NatDetector();
    NatDetector(const NatDetector&) = delete;
    NatDetector& operator=(const NatDetector&) = delete;

    // Starts against "host:port" (numeric host); the result reaches the store and the callback.
    int start(const std::string& server);
    bool busy() const { return busy_; }

private:
    enum class Step { TestOne, TestTwo, TestOneChanged, TestThree };

    void send(const struct sa& to, bool changeIp, bool changePort);
    void onResponse(int err, uint16_t scode, const struct stun_msg* msg);
    void finish(int type, int status);
    static void onReceive(const struct sa* src, struct mbuf* mb, void* arg);
    static void onStunResponse(int err, uint16_t scode, const char* reason, const struct stun_msg* msg, void* arg);

    Endpoint::Impl& owner_;
    struct stun* stun_ = nullptr;
    struct udp_sock* socket_ = nullptr;
    struct stun_ctrans* transaction_ = nullptr;
    struct sa server_ {};
    struct sa local_ {};
    struct sa mapped_ {};
    struct sa changed_ {};
    bool haveChanged_ = false;
    Step step_ = Step::TestOne;
    bool busy_ = false;
};

}  // namespace lumoro::stack
