#include "SymmetricNatStun.h"

#include <arpa/inet.h>

#include "sipengine/media/StunMessage.h"

namespace enginetest {
namespace {

using namespace lumoro::media;

constexpr uint16_t kChangeRequest = 0x0003;
constexpr uint16_t kOtherAddress = 0x802c;

// True when the request carries CHANGE-REQUEST (attributes follow the 20-byte header).
bool asksForChange(const uint8_t* data, size_t size)
{
    for (size_t at = 20; at + 4 <= size;) {
        const uint16_t type = uint16_t(data[at] << 8 | data[at + 1]);
        const uint16_t length = uint16_t(data[at + 2] << 8 | data[at + 3]);
        if (type == kChangeRequest) return true;
        at += 4 + ((length + 3u) & ~3u);
    }
    return false;
}

// A plain (not XOR-ed) IPv4 address attribute value.
std::vector<uint8_t> plainAddress(const NetAddress& address)
{
    in_addr ip{};
    inet_pton(AF_INET, address.host.c_str(), &ip);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&ip.s_addr);
    return {0, 1, uint8_t(address.port >> 8), uint8_t(address.port), bytes[0], bytes[1], bytes[2], bytes[3]};
}

}  // namespace

SymmetricNatStun::~SymmetricNatStun()
{
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

bool SymmetricNatStun::start(std::string& error)
{
    if (!main_.bind("127.0.0.1", 0, error) || !other_.bind("127.0.0.1", 0, error)) return false;
    running_ = true;
    thread_ = std::thread([this] {
        while (running_) {
            serve(main_, 1111);
            serve(other_, 2222);
        }
    });
    return true;
}

void SymmetricNatStun::serve(UdpSocket& socket, uint16_t mappedPort)
{
    uint8_t buffer[1500];
    NetAddress from;
    const int size = socket.receive(buffer, sizeof buffer, from, 10);
    if (size <= 0) return;
    const auto request = stun::decode(buffer, size_t(size));
    if (!request || request->cls != stun::Request) return;
    std::vector<uint8_t> answer;
    if (asksForChange(buffer, size_t(size))) {
        answer = stun::MessageBuilder(stun::Binding, stun::Error, request->tid).addError(420, "Unknown Attribute").finish({}, false);
    } else {
        const auto other = plainAddress(other_.localAddress());
        answer = stun::MessageBuilder(stun::Binding, stun::Success, request->tid)
                     .addXorAddress(stun::XorMappedAddress, {"10.20.30.40", mappedPort})
                     .addBytes(stun::Attribute(kOtherAddress), other.data(), other.size())
                     .finish({}, false);
    }
    socket.sendTo(from, answer.data(), answer.size());
}

}  // namespace enginetest
