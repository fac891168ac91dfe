#pragma once
// ICE connectivity checks for one audio component over the session's RTP
// socket: STUN Binding requests to each remote candidate with short-term
// credentials, answers to the peer's checks, and the pair that answered
// first (the controlling side nominates it) becomes the media path.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sipengine/media/AudioSdp.h"
#include "sipengine/media/RtpSession.h"
#include "sipengine/media/StunMessage.h"

namespace lumoro::media {

class IceChecker {
public:
    IceChecker(RtpSession& session, std::string localUfrag, std::string localPwd, bool controlling);

    void setRemote(const std::string& ufrag, const std::string& pwd, std::vector<IceCandidateLine> candidates);
    bool onDatagram(const uint8_t* data, size_t size, const NetAddress& from);
    // Sends due checks; called from the session's receive loop.
    void periodic();
    std::optional<NetAddress> selected() const;
    bool waitSelected(int timeoutMs);
    uint64_t checksAnswered() const;

    static std::string randomToken(size_t length);

private:
    void select(const NetAddress& address);

    RtpSession& session_;
    std::string localUfrag_;
    std::string localPwd_;
    bool controlling_;
    uint64_t tieBreaker_;
    mutable std::mutex mutex_;
    std::condition_variable selectedChanged_;
    std::string remoteUfrag_;
    std::string remotePwd_;
    std::vector<IceCandidateLine> remote_;
    std::vector<std::pair<stun::TransactionId, NetAddress>> inFlight_;
    std::optional<NetAddress> selected_;
    unsigned rounds_ = 0;
    uint64_t answered_ = 0;
};

}  // namespace lumoro::media
