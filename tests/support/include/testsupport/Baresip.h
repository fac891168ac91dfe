#pragma once
// baresip as a far end for SIP tests: a user agent on 127.0.0.1 with one
// account, reached directly on its own free port or registered at a
// registrar, answering calls by itself (or not), sending a 440 Hz tone in
// G.711 (or the codecs asked for), and driven by commands over its TCP control socket ("dial",
// "hangup", "accept", "callstat", ...). start() returns once the agent
// answers SIP OPTIONS and, with a registrar, once its registration succeeded.
// Stopped with its process group at the end.
//
//   testsupport::Baresip far({.user = "bob"});
//   ASSERT_TRUE(far.start()) << far.error();
//   ... call far.uri() ...
//   EXPECT_TRUE(far.waitForLog("Call established", 10));
//   far.command("hangup");

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/Peer.h"

namespace testsupport {

class Baresip : public Peer {
public:
    struct Options {
        std::string user = "baresip";
        // With a registrar ("sip:127.0.0.1:<port>;transport=udp") the account
        // is "sip:<user>@<domain>" and registers there with this password.
        std::string registrar{};
        std::string domain{};
        std::string password{};
        bool autoAnswer = true;
        std::vector<std::string> codecModules = {"g711"};  // in order of preference ("opus", "g722", ...)
        std::vector<std::string> extraConfig{};  // more lines for baresip's config file
        bool sipTrace = false;  // every SIP message sent and received goes to its log
        // Addresses ("sip:<user>@<domain>") for the contact commands: the first
        // is current, so "message <text>" sends it a text/plain MESSAGE.
        std::vector<std::string> contacts{};
    };

    Baresip() : Baresip(Options{}) {}
    explicit Baresip(Options options) : options_(std::move(options)) {}

    static bool available();

    bool start();

    uint16_t sipPort() const { return sipPort_; }
    // "sip:<user>@127.0.0.1:<port>": the agent itself, without a registrar.
    std::string uri() const;

    // Runs one control command; answers its reply text, or nothing when the
    // command failed or no reply came within `seconds`.
    std::optional<std::string> command(const std::string& name, const std::string& params = "",
                                       double seconds = 5);

private:
    bool launchOnce();
    void writeFiles() const;

    Options options_;
    uint16_t sipPort_ = 0;
    uint16_t controlPort_ = 0;
    int commandCount_ = 0;
};

}  // namespace testsupport
