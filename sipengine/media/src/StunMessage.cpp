#include "sipengine/media/StunMessage.h"

#include <arpa/inet.h>

#include <cstring>
#include <random>

extern "C" {
#include <re/re_types.h>
#include <re/re_hmac.h>
#include <re/re_md5.h>
}

extern "C" uint32_t crc32(uint32_t crc, const void* buf, uint32_t size);

namespace lumoro::media::stun {
namespace {

constexpr uint32_t kMagicCookie = 0x2112A442;
constexpr uint32_t kFingerprintXor = 0x5354554e;

void put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { v[at] = static_cast<uint8_t>(x >> 8); v[at + 1] = static_cast<uint8_t>(x); }
void push16(std::vector<uint8_t>& v, uint16_t x) { v.push_back(static_cast<uint8_t>(x >> 8)); v.push_back(static_cast<uint8_t>(x)); }
void push32(std::vector<uint8_t>& v, uint32_t x) { for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s)); }
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t get32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

uint16_t messageType(Method method, Class cls)
{
    return static_cast<uint16_t>((method & 0x000f) | ((method & 0x0070) << 1) | ((method & 0x0f80) << 2) |
                                 ((cls & 1) << 4) | ((cls & 2) << 7));
}

std::optional<NetAddress> xorAddress(const uint8_t* value, size_t size)
{
    if (size < 8 || value[1] != 0x01) return std::nullopt;  // IPv4 only
    const uint16_t port = get16(value + 2) ^ static_cast<uint16_t>(kMagicCookie >> 16);
    const uint32_t ip = get32(value + 4) ^ kMagicCookie;
    in_addr addr{htonl(ip)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr, text, sizeof text);
    return NetAddress{text, port};
}

}  // namespace

TransactionId newTransactionId()
{
    static thread_local std::mt19937 generator{std::random_device{}()};
    TransactionId tid;
    for (auto& b : tid) b = static_cast<uint8_t>(generator());
    return tid;
}

bool looksLikeStun(const uint8_t* data, size_t size)
{
    return size >= 20 && (data[0] & 0xc0) == 0 && get32(data + 4) == kMagicCookie;
}

MessageBuilder::MessageBuilder(Method method, Class cls, const TransactionId& tid) : tid_(tid)
{
    push16(bytes_, messageType(method, cls));
    push16(bytes_, 0);
    push32(bytes_, kMagicCookie);
    bytes_.insert(bytes_.end(), tid.begin(), tid.end());
}

void MessageBuilder::addRaw(uint16_t type, const uint8_t* data, size_t size)
{
    push16(bytes_, type);
    push16(bytes_, static_cast<uint16_t>(size));
    if (size) bytes_.insert(bytes_.end(), data, data + size);
    while (bytes_.size() % 4) bytes_.push_back(0);
    put16(bytes_, 2, static_cast<uint16_t>(bytes_.size() - 20));
}

MessageBuilder& MessageBuilder::addString(Attribute type, const std::string& value)
{
    addRaw(type, reinterpret_cast<const uint8_t*>(value.data()), value.size());
    return *this;
}

MessageBuilder& MessageBuilder::addU32(Attribute type, uint32_t value)
{
    std::vector<uint8_t> v;
    push32(v, value);
    addRaw(type, v.data(), v.size());
    return *this;
}

MessageBuilder& MessageBuilder::addU64(Attribute type, uint64_t value)
{
    std::vector<uint8_t> v;
    push32(v, static_cast<uint32_t>(value >> 32));
    push32(v, static_cast<uint32_t>(value));
    addRaw(type, v.data(), v.size());
    return *this;
}

MessageBuilder& MessageBuilder::addBytes(Attribute type, const uint8_t* data, size_t size)
{
    addRaw(type, data, size);
    return *this;
}

MessageBuilder& MessageBuilder::addXorAddress(Attribute type, const NetAddress& address)
{
    in_addr addr{};
    inet_pton(AF_INET, address.host.c_str(), &addr);
    std::vector<uint8_t> v = {0, 0x01};
    push16(v, address.port ^ static_cast<uint16_t>(kMagicCookie >> 16));
    push32(v, ntohl(addr.s_addr) ^ kMagicCookie);
    addRaw(type, v.data(), v.size());
    return *this;
}

MessageBuilder& MessageBuilder::addError(int code, const std::string& reason)
{
    std::vector<uint8_t> v = {0, 0, static_cast<uint8_t>(code / 100), static_cast<uint8_t>(code % 100)};
    v.insert(v.end(), reason.begin(), reason.end());
    addRaw(ErrorCode, v.data(), v.size());
    return *this;
}

MessageBuilder& MessageBuilder::addFlag(Attribute type)
{
    addRaw(type, nullptr, 0);
    return *this;
}

std::vector<uint8_t> MessageBuilder::finish(const std::string& key, bool fingerprint)
{
    if (!key.empty()) {
        // The length covers the integrity attribute while it is computed.
        put16(bytes_, 2, static_cast<uint16_t>(bytes_.size() - 20 + 24));
        uint8_t mac[20];
        hmac_sha1(reinterpret_cast<const uint8_t*>(key.data()), key.size(), bytes_.data(), bytes_.size(), mac, sizeof mac);
        addRaw(MessageIntegrity, mac, sizeof mac);
    }
    if (fingerprint) {
        put16(bytes_, 2, static_cast<uint16_t>(bytes_.size() - 20 + 8));
        const uint32_t crc = crc32(0, bytes_.data(), static_cast<uint32_t>(bytes_.size())) ^ kFingerprintXor;
        std::vector<uint8_t> v;
        push32(v, crc);
        addRaw(Fingerprint, v.data(), v.size());
    }
    return bytes_;
}

std::optional<Message> decode(const uint8_t* data, size_t size)
{
    if (!looksLikeStun(data, size)) return std::nullopt;
    const uint16_t type = get16(data);
    const size_t length = get16(data + 2);
    if (length % 4 || 20 + length > size) return std::nullopt;
    Message msg;
    msg.method = static_cast<Method>((type & 0x000f) | ((type & 0x00e0) >> 1) | ((type & 0x3e00) >> 2));
    msg.cls = static_cast<Class>(((type >> 4) & 1) | ((type >> 7) & 2));
    std::memcpy(msg.tid.data(), data + 8, 12);
    msg.raw.assign(data, data + 20 + length);
    size_t at = 20;
    while (at + 4 <= 20 + length) {
        const uint16_t attr = get16(data + at);
        const size_t len = get16(data + at + 2);
        const uint8_t* value = data + at + 4;
        if (at + 4 + len > 20 + length) return std::nullopt;
        if (msg.hasIntegrity && attr != Fingerprint) {
            // Attributes after the integrity check are not covered by it.
            at += 4 + ((len + 3) & ~size_t(3));
            continue;
        }
        switch (attr) {
        case Username: msg.username.assign(reinterpret_cast<const char*>(value), len); break;
        case Realm: msg.realm.assign(reinterpret_cast<const char*>(value), len); break;
        case Nonce: msg.nonce.assign(reinterpret_cast<const char*>(value), len); break;
        case ErrorCode: if (len >= 4) msg.errorCode = (value[2] & 7) * 100 + value[3]; break;
        case XorMappedAddress: msg.xorMapped = xorAddress(value, len); break;
        case XorRelayedAddress: msg.xorRelayed = xorAddress(value, len); break;
        case XorPeerAddress: msg.xorPeer = xorAddress(value, len); break;
        case DataAttr: msg.data.assign(value, value + len); break;
        case Lifetime: if (len == 4) msg.lifetime = get32(value); break;
        case Priority: if (len == 4) msg.priority = get32(value); break;
        case ChannelNumber: if (len == 4) msg.channel = get16(value); break;
        case UseCandidate: msg.useCandidate = true; break;
        case IceControlling: msg.controlling = true; break;
        case IceControlled: msg.controlled = true; break;
        case MessageIntegrity:
            if (len != 20) return std::nullopt;
            msg.hasIntegrity = true;
            msg.integrityOffset = at;
            break;
        default: break;
        }
        at += 4 + ((len + 3) & ~size_t(3));
    }
    return msg;
}

bool Message::integrityMatches(const std::string& key) const
{
    if (!hasIntegrity || integrityOffset + 24 > raw.size()) return false;
    std::vector<uint8_t> covered(raw.begin(), raw.begin() + static_cast<long>(integrityOffset));
    put16(covered, 2, static_cast<uint16_t>(integrityOffset - 20 + 24));
    uint8_t mac[20];
    hmac_sha1(reinterpret_cast<const uint8_t*>(key.data()), key.size(), covered.data(), covered.size(), mac, sizeof mac);
    return std::memcmp(mac, raw.data() + integrityOffset + 4, 20) == 0;
}

std::string longTermKey(const std::string& username, const std::string& realm, const std::string& password)
{
    const std::string text = username + ":" + realm + ":" + password;
    uint8_t digest[16];
    md5(reinterpret_cast<const uint8_t*>(text.data()), text.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

}  // namespace lumoro::media::stun
