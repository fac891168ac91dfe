#pragma once
// A UDP relay on loopback between two parties, A and B, that can lose
// datagrams on purpose: A sends to `aPort()`, B to `bPort()`; each datagram
// goes on to the other party from the relay's other socket, so each party
// sees the relay as its one peer. A rule per direction decides what is
// dropped (a fixed choice, or a loss rate with a fixed seed); everything
// that passes can also be watched. Runs its own thread; stops when it goes.
//
//   testsupport::LossRelay relay;
//   relay.start();
//   relay.setB(peerPort);
//   relay.setRuleFromA([](const uint8_t* d, size_t n) { return n > 12 && d[3] == 7; });

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

namespace testsupport {

class LossRelay {
public:
    using Rule = std::function<bool(const uint8_t* data, size_t size)>;  // true: drop
    using Watch = std::function<void(const uint8_t* data, size_t size)>;

    LossRelay() = default;
    ~LossRelay();
    LossRelay(const LossRelay&) = delete;
    LossRelay& operator=(const LossRelay&) = delete;

    bool start();
    void stop();
    uint16_t aPort() const { return aPort_; }
    uint16_t bPort() const { return bPort_; }
    // Where each party listens (its RTP port on 127.0.0.1).
    void setA(uint16_t port);
    void setB(uint16_t port);

    void setRuleFromA(Rule rule);
    void setRuleFromB(Rule rule);
    // Drops this share of A's datagrams that `eligible` picks (all when null), from a fixed seed.
    void setLossFromA(double share, unsigned seed, Rule eligible = nullptr);
    // Sees every datagram that passes, per direction (on the relay's thread).
    void setWatchFromA(Watch watch);
    void setWatchFromB(Watch watch);

    uint64_t passedFromA() const { return passedA_; }
    uint64_t droppedFromA() const { return droppedA_; }
    uint64_t passedFromB() const { return passedB_; }
    uint64_t droppedFromB() const { return droppedB_; }

private:
    void run();
    bool dropFromA(const uint8_t* data, size_t size);

    int aSocket_ = -1, bSocket_ = -1;
    uint16_t aPort_ = 0, bPort_ = 0;
    std::atomic<uint16_t> aPeer_{0}, bPeer_{0};
    std::mutex lock_;
    Rule ruleA_, ruleB_, eligibleA_;
    Watch watchA_, watchB_;
    double lossA_ = 0;
    std::mt19937 random_;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::atomic<uint64_t> passedA_{0}, droppedA_{0}, passedB_{0}, droppedB_{0};
};

}  // namespace testsupport
