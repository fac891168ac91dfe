#pragma once
// SRTP for one direction of one stream (libsrtp2, AES_CM_128_HMAC_SHA1_80
// with keys exchanged as SDES "a=crypto" lines).

#include <cstdint>
#include <string>
#include <vector>

namespace lumoro::media {

constexpr const char* kSrtpSuite = "AES_CM_128_HMAC_SHA1_80";

class SrtpContext {
public:
    enum class Direction { Outbound, Inbound };
    SrtpContext() = default;
    ~SrtpContext();
    SrtpContext(const SrtpContext&) = delete;
    SrtpContext& operator=(const SrtpContext&) = delete;

    // `keyBase64` is the inline key of a crypto line (30 bytes of key and salt).
    bool start(Direction direction, const std::string& keyBase64, std::string& error);
    bool active() const { return session_ != nullptr; }
    // Encrypts an RTP packet in place (the vector grows by the auth tag).
    bool protect(std::vector<uint8_t>& packet);
    // Decrypts and checks in place; false for a forged, replayed or broken packet.
    bool unprotect(std::vector<uint8_t>& packet);
    // The same for RTCP (SRTCP, with its index and tag appended).
    bool protectRtcp(std::vector<uint8_t>& packet);
    bool unprotectRtcp(std::vector<uint8_t>& packet);

    // A fresh random key, base64 as a crypto line carries it.
    static std::string newKey();

private:
    void* session_ = nullptr;
};

}  // namespace lumoro::media
