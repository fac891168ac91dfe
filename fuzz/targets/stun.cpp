// A datagram on the RTP socket that is not RTP: the transport hook of a call
// with TURN and ICE hands it to the TURN client, then to the ICE checks.
// The first byte picks the sender (the TURN server or a peer) and which
// side of the checks we are.
#include <cstdint>
#include <memory>

#include "sipengine/media/IceChecker.h"
#include "sipengine/media/RtpSession.h"
#include "sipengine/media/StunMessage.h"
#include "sipengine/media/TurnClient.h"

namespace {

using namespace lumoro::media;

const NetAddress kServer{"127.0.0.1", 3478};
const NetAddress kPeer{"127.0.0.1", 40000};

struct Call {
    RtpSession session;
    TurnClient turn{session, kServer, "user", "secret"};
    IceChecker ice;
    explicit Call(bool controlling) : ice(session, "localufrag", "localpassword0123456789", controlling) {
        ice.setRemote("peerufrag", "peerpassword0123456789", {});
    }
};

Call* controlling;
Call* controlled;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    controlling = new Call(true);
    controlled = new Call(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    ++data, --size;
    Call& call = (selector & 1) ? *controlling : *controlled;
    const NetAddress& from = (selector & 2) ? kServer : kPeer;
    stun::looksLikeStun(data, size);
    if (auto message = stun::decode(data, size)) {
        message->integrityMatches("localpassword0123456789");
        message->integrityMatches(stun::longTermKey("user", message->realm, "secret"));
    }
    if (!call.turn.onDatagram(data, size, from)) call.ice.onDatagram(data, size, from);
    return 0;
}
