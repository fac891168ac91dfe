#pragma once
// A STUN server on loopback that makes a NAT type detection find a
// symmetric NAT: it maps the client to one address on its main socket and
// to another on its second one, and refuses CHANGE-REQUEST with an error.

#include <atomic>
#include <string>
#include <thread>

#include "sipengine/media/UdpSocket.h"

namespace enginetest {

class SymmetricNatStun {
public:
    SymmetricNatStun() = default;
    ~SymmetricNatStun();
    bool start(std::string& error);
    std::string address() const { return main_.localAddress().text(); }

private:
    void serve(lumoro::media::UdpSocket& socket, uint16_t mappedPort);
    lumoro::media::UdpSocket main_, other_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace enginetest
