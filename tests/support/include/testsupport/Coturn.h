#pragma once
// coturn on loopback: a TURN relay with static long-term credentials and
// loopback peers allowed, or a plain STUN server. It listens on a free UDP
// port chosen at start (a launch whose port was taken meanwhile is made
// again on fresh ports), answers a STUN binding request before start()
// returns, and is stopped with its process group at the end.
//
//   testsupport::Coturn turn;                        // relay
//   ASSERT_TRUE(turn.start()) << turn.error();
//   ... TurnSettings{{turn.host(), turn.port()}, Coturn::kUser, Coturn::kPassword} ...
//
//   testsupport::Coturn stun({.mode = testsupport::Coturn::Mode::StunOnly, .alternateAddress = true});
//
// Media goes over UDP only: TCP and TLS listeners would be more ports that
// must happen to be free.

#include <cstdint>
#include <string>

#include "testsupport/Peer.h"

namespace testsupport {

class Coturn : public Peer {
public:
    static constexpr const char* kUser = "lumoro";
    static constexpr const char* kPassword = "relay-secret";
    static constexpr const char* kRealm = "lumoro.test";

    enum class Mode { Relay, StunOnly };
    struct Options {
        Mode mode = Mode::Relay;
        // STUN only: also listen on 127.0.0.2 and on the port above, so a
        // CHANGE-REQUEST can be answered from another address and port.
        bool alternateAddress = false;
    };

    Coturn() : Coturn(Options{}) {}
    explicit Coturn(Options options) : options_(options) {}

    static bool available();

    bool start();

    std::string host() const { return "127.0.0.1"; }
    uint16_t port() const { return port_; }
    // "127.0.0.1:<port>".
    std::string address() const { return host() + ":" + std::to_string(port_); }
    std::string log() const override;

private:
    bool launchOnce();
    bool pickPorts();
    bool answers() const;
    std::vector<std::string> arguments() const;

    Options options_;
    uint16_t port_ = 0;
};

}  // namespace testsupport
