// RTCP datagrams arriving on a session's RTCP socket over loopback, one
// session plain and one with SRTP (where a datagram is either sealed with
// the peer's key first or sent as it is). Each input is followed by a
// sender report, and the input ends once the receive thread has counted a
// report, so each datagram is handled before the next input starts.
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "sipengine/media/RtpSession.h"
#include "sipengine/media/SrtpContext.h"
#include "sipengine/media/UdpSocket.h"

using namespace lumoro::media;

namespace {

constexpr const char* kOurKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwd";
constexpr const char* kPeerKey = "ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CB";

struct Receiver {
    RtpSession session;
    SrtpContext peer;
    bool srtp = false;
};

Receiver* plain;
Receiver* secure;
UdpSocket* sender;

void open(Receiver& receiver, bool srtp) {
    std::string error;
    if (!receiver.session.open("127.0.0.1", 0, 0, error)) std::abort();
    if (srtp && (!receiver.session.enableSrtp(kOurKey, kPeerKey, error) ||
                 !receiver.peer.start(SrtpContext::Direction::Outbound, kPeerKey, error))) {
        std::abort();
    }
    receiver.srtp = srtp;
    receiver.session.start();
}

std::vector<uint8_t> senderReport() {
    std::vector<uint8_t> report = {0x80, 200, 0, 6};
    report.resize(28, 0x11);
    return report;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plain = new Receiver;
    secure = new Receiver;
    open(*plain, false);
    open(*secure, true);
    sender = new UdpSocket;
    std::string error;
    if (!sender->bind("127.0.0.1", 0, error)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Receiver& to = (data[0] & 1) ? *secure : *plain;
    const bool seal = to.srtp && (data[0] & 2);
    std::vector<uint8_t> datagram(data + 1, data + size);
    std::vector<uint8_t> report = senderReport();
    if (seal) to.peer.protectRtcp(datagram);
    if (to.srtp) to.peer.protectRtcp(report);

    const uint64_t before = to.session.stats().rtcpReceived;
    const NetAddress address = to.session.localRtcp();
    sender->sendTo(address, datagram.data(), datagram.size());
    sender->sendTo(address, report.data(), report.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (to.session.stats().rtcpReceived <= before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return 0;
}
