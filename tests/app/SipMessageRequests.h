#pragma once
// Instant messages to alice as SIP MESSAGE requests from a raw peer through
// kamailio, written out as a colleague's softphone sends them.

#include <string>

#include "testsupport/Kamailio.h"
#include "testsupport/RawSipPeer.h"

namespace apptest {

// A MESSAGE from `from` to alice (7881000001) carrying `body`; `id` makes its
// branch, tag and Call-ID ("<id>@raw").
inline std::string sipMessageToAlice(const testsupport::Kamailio& kamailio, const testsupport::RawSipPeer& raw,
                                     const std::string& from, const std::string& id, const std::string& body) {
    const std::string domain = kamailio.domain();
    const std::string via = "127.0.0.1:" + std::to_string(raw.port());
    return "MESSAGE sip:7881000001@" + domain + " SIP/2.0\r\nVia: SIP/2.0/UDP " + via + ";rport;branch=z9hG4bK-" + id +
           "\r\nMax-Forwards: 70\r\nFrom: <sip:" + from + "@" + domain + ">;tag=" + id + "\r\nTo: <sip:7881000001@" +
           domain + ">\r\nCall-ID: " + id + "@raw\r\nCSeq: 1 MESSAGE\r\nContact: <sip:" + from + "@" + via +
           ">\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends it; true once kamailio's final answer to it is 200.
inline bool sendSipMessageToAlice(testsupport::RawSipPeer& raw, const testsupport::Kamailio& kamailio,
                                  const std::string& from, const std::string& id, const std::string& body) {
    if (!raw.sendTo(kamailio.udpPort(), sipMessageToAlice(kamailio, raw, from, id, body))) return false;
    const std::string answer = raw.waitFor([&](const std::string& m) {
        return testsupport::sipStatus(m) >= 200 && m.find(id + "@raw") != std::string::npos;
    }, 10);
    return testsupport::sipStatus(answer) == 200;
}

}  // namespace apptest
