#pragma once
// SIPp on 127.0.0.1 running one scenario: a built-in one ("uas", "uac",
// "regexp", ...) or an XML file. Its SIP, control and media ports are
// chosen free at start (its defaults are fixed ports shared by every SIPp
// on the machine); start() returns once its SIP port is bound. A UAC
// scenario calls `remote`; a run with `calls` set ends by itself, and its
// exit code tells whether every call went through (0) or some failed (1).
// Stopped with its process group at the end.
//
//   testsupport::Sipp uas;                              // answers calls
//   ASSERT_TRUE(uas.start()) << uas.error();
//   ... call uas.uri("service") ...
//
//   testsupport::Sipp uac({.scenario = "uac", .remote = "127.0.0.1:5060", .calls = 5});
//   ASSERT_TRUE(uac.start());
//   EXPECT_EQ(uac.waitForExit(30), 0) << uac.log();

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/Peer.h"

namespace testsupport {

class Sipp : public Peer {
public:
    struct Options {
        std::string scenario = "uas";   // a built-in scenario name, or the path of an XML scenario
        std::string remote{};             // "host:port" a client scenario sends to
        std::string transport = "u1";   // SIPp's -t: u1 (UDP, one socket) or t1 (TCP, one connection)
        int calls = 0;                  // end after this many calls; 0 for no end
        double rate = 10;               // new calls per second
        bool answerOthers = true;       // answer OPTIONS, INFO, NOTIFY and UPDATE outside the scenario with 200
        std::vector<std::string> extraArguments{};
    };

    Sipp() : Sipp(Options{}) {}
    explicit Sipp(Options options) : options_(std::move(options)) {}

    static bool available();

    bool start();

    uint16_t sipPort() const { return sipPort_; }
    // "sip:<user>@127.0.0.1:<port>".
    std::string uri(const std::string& user = "sipp") const;
    // The exit code once the run ended by itself within `seconds`.
    std::optional<int> waitForExit(double seconds) { return process_.waitForExit(seconds); }

    // The screens SIPp printed, then the messages it did not expect.
    std::string log() const override;

private:
    bool launchOnce();
    std::vector<std::string> arguments() const;
    bool bound() const;

    Options options_;
    uint16_t sipPort_ = 0;
    uint16_t controlPort_ = 0;
    uint16_t mediaPort_ = 0;
};

}  // namespace testsupport
