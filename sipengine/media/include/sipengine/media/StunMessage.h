#pragma once
// STUN messages (RFC 5389) with the TURN (RFC 5766) and ICE (RFC 8445)
// attributes the media path uses: encoded and decoded here so that STUN,
// TURN and media share one socket and one receive thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sipengine/media/UdpSocket.h"

namespace lumoro::media::stun {

enum Method : uint16_t { Binding = 0x001, Allocate = 0x003, Refresh = 0x004, Send = 0x006, Data = 0x007,
                         CreatePermission = 0x008, ChannelBind = 0x009 };
enum Class : uint8_t { Request = 0, Indication = 1, Success = 2, Error = 3 };
enum Attribute : uint16_t {
    MappedAddress = 0x0001, Username = 0x0006, MessageIntegrity = 0x0008, ErrorCode = 0x0009,
    ChannelNumber = 0x000c, Lifetime = 0x000d, XorPeerAddress = 0x0012, DataAttr = 0x0013, Realm = 0x0014,
    Nonce = 0x0015, XorRelayedAddress = 0x0016, RequestedTransport = 0x0019, XorMappedAddress = 0x0020,
    Priority = 0x0024, UseCandidate = 0x0025, Software = 0x8022, Fingerprint = 0x8028,
    IceControlled = 0x8029, IceControlling = 0x802a,
};

using TransactionId = std::array<uint8_t, 12>;
TransactionId newTransactionId();

// True when the first bytes look like a STUN message (top bits 00, magic cookie).
bool looksLikeStun(const uint8_t* data, size_t size);

class MessageBuilder {
public:
    MessageBuilder(Method method, Class cls, const TransactionId& tid);
    MessageBuilder& addString(Attribute type, const std::string& value);
    MessageBuilder& addU32(Attribute type, uint32_t value);
    MessageBuilder& addU64(Attribute type, uint64_t value);
    MessageBuilder& addBytes(Attribute type, const uint8_t* data, size_t size);
    MessageBuilder& addXorAddress(Attribute type, const NetAddress& address);
    MessageBuilder& addError(int code, const std::string& reason);
    MessageBuilder& addFlag(Attribute type);
    // Ends the message: MESSAGE-INTEGRITY when `key` is non-empty, then FINGERPRINT when asked.
    std::vector<uint8_t> finish(const std::string& key, bool fingerprint);

private:
    void addRaw(uint16_t type, const uint8_t* data, size_t size);
    std::vector<uint8_t> bytes_;
    TransactionId tid_;
};

struct Message {
    Method method = Binding;
    Class cls = Request;
    TransactionId tid{};
    int errorCode = 0;
    std::string username, realm, nonce;
    std::optional<NetAddress> xorMapped, xorRelayed, xorPeer;
    std::vector<uint8_t> data;
    std::optional<uint32_t> lifetime, priority, channel;
    bool useCandidate = false, controlling = false, controlled = false;
    bool hasIntegrity = false;
    std::vector<uint8_t> raw;
    size_t integrityOffset = 0;  // where MESSAGE-INTEGRITY starts in raw

    // Checks MESSAGE-INTEGRITY against `key` (short-term: the password;
    // long-term: see longTermKey).
    bool integrityMatches(const std::string& key) const;
};

// Answers nothing for datagrams that are not well-formed STUN.
std::optional<Message> decode(const uint8_t* data, size_t size);
// MD5(username ":" realm ":" password) as TURN's long-term credential key.
std::string longTermKey(const std::string& username, const std::string& realm, const std::string& password);

}  // namespace lumoro::media::stun
