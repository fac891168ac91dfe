#pragma once
// A kamailio registrar and proxy on 127.0.0.1 for SIP tests. It listens on
// free UDP, TCP and TLS ports chosen at start, authenticates REGISTER with
// one digest password, keeps bindings in memory and logs one line per request
// ("REQ <method> ... X-nat=[...] ... auth=[<digest user>]") and per reply
// ("REPLY <code> ..."); bindings() lists what it holds for a user.
//
//   testsupport::Kamailio kamailio;
//   ASSERT_TRUE(kamailio.start()) << kamailio.error();
//   account.registrarUri = kamailio.registrar("tcp");
//   account.proxyUri = kamailio.proxy("tcp");
//   EXPECT_TRUE(kamailio.waitForLog("REQ REGISTER", 5));
//
// The TLS listener uses a self-signed certificate for 127.0.0.1 made at
// start (or Options::tlsCertificate); caFile() is that certificate,
// certificateFile() the same certificate with its key in one PEM file
// (usable by a test's own TLS side).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/Peer.h"
#include "testsupport/TestCertificate.h"

namespace testsupport {

class Kamailio : public Peer {
public:
    struct Options {
        std::string domain = "lumoro.test";
        std::string password = "secret";
        // The TLS listener's certificate and key; null: a self-signed one made at start.
        const TestCertificate* tlsCertificate = nullptr;
        // The longest registration it grants (seconds); a short one makes
        // clients re-register soon.
        uint32_t maxExpires = 3600;
    };

    Kamailio();
    explicit Kamailio(Options options);

    // True when the kamailio binary and its TLS module are installed.
    static bool available();

    bool start();

    uint16_t udpPort() const { return udpPort_; }
    uint16_t tcpPort() const { return tcpPort_; }
    uint16_t tlsPort() const { return tlsPort_; }
    const std::string& domain() const { return options_.domain; }
    const std::string& password() const { return options_.password; }
    // "sip:127.0.0.1:<port>;transport=<transport>" for "udp", "tcp" or "tls".
    std::string registrar(const std::string& transport) const;
    // The same with ";lr", for use as an outbound proxy.
    std::string proxy(const std::string& transport) const;

    std::filesystem::path caFile() const { return folder_ / "cert.pem"; }
    std::filesystem::path certificateFile() const { return folder_ / "combined.pem"; }

    size_t countInLog(const std::string& fragment) const;

    // The contacts the registrar holds for `user` of its domain (its own
    // location listing), empty when it holds none.
    std::vector<std::string> bindings(const std::string& user) const;

    // A call as the proxy keeps it (its dialog listing): the caller's and
    // the callee's URIs as the INVITE's From and To carried them, and its
    // state (1 unconfirmed, 2 early, 3 and 4 confirmed, 5 ended).
    struct Dialog {
        std::string from, to;
        int state = 0;
        bool confirmed() const { return state == 3 || state == 4; }
    };
    std::vector<Dialog> dialogs() const;
    // A call to `number` rings every registered member at once (false when kamcmd refused).
    bool setRingGroup(const std::string& number, const std::vector<std::string>& members) const;

private:
    bool makeCertificate();
    bool writeConfig();
    bool launchOnce();
    std::filesystem::path controlSocket() const;
    // The shell command running kamcmd with `arguments` on the control socket.
    std::string controlCommand(const std::string& arguments) const;

    Options options_;
    uint16_t udpPort_ = 0;
    uint16_t tcpPort_ = 0;
    uint16_t tlsPort_ = 0;
};

}  // namespace testsupport
