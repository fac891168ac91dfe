#include "sipengine/media/SrtpContext.h"

#include <srtp2/srtp.h>

#include <mutex>
#include <random>

extern "C" {
#include <re/re_types.h>
#include <re/re_base64.h>
}

namespace lumoro::media {
namespace {

constexpr size_t kKeyAndSaltBytes = 30;

bool initSrtp()
{
    static const bool ready = srtp_init() == srtp_err_status_ok;
    return ready;
}

}  // namespace

SrtpContext::~SrtpContext()
{
    if (session_) srtp_dealloc(static_cast<srtp_t>(session_));
}

bool SrtpContext::protectRtcp(std::vector<uint8_t>& packet)
{
    if (!session_) return false;
    int length = static_cast<int>(packet.size());
    packet.resize(packet.size() + (SRTP_MAX_TRAILER_LEN + 4));
    if (srtp_protect_rtcp(static_cast<srtp_t>(session_), packet.data(), &length) != srtp_err_status_ok) {
        packet.resize(packet.size() - (SRTP_MAX_TRAILER_LEN + 4));
        return false;
    }
    packet.resize(length);
    return true;
}

bool SrtpContext::unprotectRtcp(std::vector<uint8_t>& packet)
{
    if (!session_ || packet.size() < 8) return false;
    int length = static_cast<int>(packet.size());
    if (srtp_unprotect_rtcp(static_cast<srtp_t>(session_), packet.data(), &length) != srtp_err_status_ok) return false;
    packet.resize(length);
    return true;
}

std::string SrtpContext::newKey()
{
    std::random_device device;
    uint8_t key[kKeyAndSaltBytes];
    for (auto& b : key) b = static_cast<uint8_t>(device());
    char text[64] = {};
    size_t length = sizeof text;
    base64_encode(key, sizeof key, text, &length);
    return std::string(text, length);
}

bool SrtpContext::start(Direction direction, const std::string& keyBase64, std::string& error)
{
    if (!initSrtp()) {
        error = "SRTP library failed to start";
        return false;
    }
    uint8_t key[64] = {};
    size_t length = sizeof key;
    if (base64_decode(keyBase64.data(), keyBase64.size(), key, &length) != 0 || length != kKeyAndSaltBytes) {
        error = "SRTP key is not 30 bytes of base64";
        return false;
    }
    srtp_policy_t policy{};
    srtp_crypto_policy_set_rtp_default(&policy.rtp);
    srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
    policy.ssrc.type = direction == Direction::Outbound ? ssrc_any_outbound : ssrc_any_inbound;
    policy.key = key;
    policy.window_size = 128;
    policy.allow_repeat_tx = 0;
    srtp_t session = nullptr;
    if (srtp_create(&session, &policy) != srtp_err_status_ok) {
        error = "SRTP session could not be created";
        return false;
    }
    if (session_) srtp_dealloc(static_cast<srtp_t>(session_));
    session_ = session;
    return true;
}

bool SrtpContext::protect(std::vector<uint8_t>& packet)
{
    if (!session_) return false;
    int length = static_cast<int>(packet.size());
    packet.resize(packet.size() + SRTP_MAX_TRAILER_LEN);
    if (srtp_protect(static_cast<srtp_t>(session_), packet.data(), &length) != srtp_err_status_ok) {
        packet.resize(packet.size() - SRTP_MAX_TRAILER_LEN);
        return false;
    }
    packet.resize(length);
    return true;
}

bool SrtpContext::unprotect(std::vector<uint8_t>& packet)
{
    if (!session_ || packet.size() < 12) return false;
    int length = static_cast<int>(packet.size());
    if (srtp_unprotect(static_cast<srtp_t>(session_), packet.data(), &length) != srtp_err_status_ok) return false;
    packet.resize(length);
    return true;
}

}  // namespace lumoro::media
