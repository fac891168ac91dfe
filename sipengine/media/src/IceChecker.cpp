/*
 * Finds a working media path by exchanging STUN binding checks over the RTP socket. Once
 * setRemote() has supplied the peer's credentials, periodic() sends signed requests to its
 * candidates, while onDatagram() answers the peer's own requests and pairs responses with those
 * sent. The controlling side selects an address when a check to it is answered; the controlled
 * side selects the one the peer nominates. The state they share is guarded by mutex_, which is
 * released before a datagram is sent.
 */
#include "sipengine/media/IceChecker.h"

#include <algorithm>
#include <random>

#include "platform/core/Log.h"

namespace lumoro::media {
namespace {

// Checks go out every receive-loop turn (about 20 ms) for the first rounds,
// then stop; a path that never answered leaves the plain SDP address in use.
constexpr unsigned kMaxCheckRounds = 250;
// The standard ICE formula: type preference 126 for a host candidate, the highest local
// preference, and 256 minus component 1. The result is 2130706431.
constexpr uint32_t kHostPriority = (126u << 24) | (65535u << 8) | 255u;

}  // namespace

std::string IceChecker::randomToken(size_t length)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/";
    std::random_device device;
    std::string token;
    // The alphabet has exactly 64 characters, so the remainder favours none of them and each adds
    // 6 random bits.
    for (size_t i = 0; i < length; ++i) token += kAlphabet[device() % 64];
    return token;
}

IceChecker::IceChecker(RtpSession& session, std::string localUfrag, std::string localPwd, bool controlling)
    : session_(session), localUfrag_(std::move(localUfrag)), localPwd_(std::move(localPwd)), controlling_(controlling)
{
    std::random_device device;
    tieBreaker_ = (uint64_t(device()) << 32) | device();
}

void IceChecker::setRemote(const std::string& ufrag, const std::string& pwd, std::vector<IceCandidateLine> candidates)
{
    std::lock_guard lock(mutex_);
    remoteUfrag_ = ufrag;
    remotePwd_ = pwd;
    // Component 1 is RTP; candidates for a separate RTCP port are not checked.
    std::erase_if(candidates, [](const IceCandidateLine& c) { return c.component != 1; });
    // Stable, so candidates of equal priority keep the order in which the peer listed them.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const IceCandidateLine& a, const IceCandidateLine& b) { return a.priority > b.priority; });
    remote_ = std::move(candidates);
    rounds_ = 0;
}

// The caller must hold mutex_. The first selection stands and later ones are ignored.
void IceChecker::select(const NetAddress& address)
{
    if (selected_) return;
    selected_ = address;
    LUM_LOG_INFO("ICE: media path to %s selected", address.text().c_str());
    selectedChanged_.notify_all();
}

// Returns true when the datagram was a STUN binding message and is used up, false when the caller
// should treat it as something else.
bool IceChecker::onDatagram(const uint8_t* data, size_t size, const NetAddress& from)
{
    auto msg = stun::decode(data, size);
    if (!msg || msg->method != stun::Binding) return false;
    std::unique_lock lock(mutex_);
    if (msg->cls == stun::Request) {
        // A check from the peer: it must name our ufrag and be signed with our password.
        if (msg->username.rfind(localUfrag_ + ":", 0) != 0 || !msg->integrityMatches(localPwd_)) {
            stun::MessageBuilder reply(stun::Binding, stun::Error, msg->tid);
            reply.addError(401, "Unauthorized");
            const auto bytes = reply.finish({}, true);
            lock.unlock();
            session_.rtpSocket().sendTo(from, bytes.data(), bytes.size());
            return true;
        }
        // Selects the address the request really came from, which behind a NAT may differ from the
        // candidates listed.
        if (!controlling_ && msg->useCandidate) select(from);
        stun::MessageBuilder reply(stun::Binding, stun::Success, msg->tid);
        reply.addXorAddress(stun::XorMappedAddress, from);
        const auto bytes = reply.finish(localPwd_, true);
        lock.unlock();
        session_.rtpSocket().sendTo(from, bytes.data(), bytes.size());
        return true;
    }
    for (auto it = inFlight_.begin(); it != inFlight_.end(); ++it) {
        if (it->first != msg->tid) continue;
        // Copied before the erase, which destroys the entry it comes from.
        const NetAddress to = it->second;
        inFlight_.erase(it);
        if (msg->cls == stun::Success && msg->integrityMatches(remotePwd_)) {
            ++answered_;
            if (controlling_) select(to);
        }
        return true;
    }
    return true;
}

void IceChecker::periodic()
{
    std::vector<std::pair<NetAddress, std::vector<uint8_t>>> out;
    {
        std::lock_guard lock(mutex_);
        // Tested before counting, so the round that reaches the limit is still sent. If the
        // controlling side selects after round 3, rounds 4 to 11 go out and the eleventh sets the
        // limit.
        if (remoteUfrag_.empty() || (selected_ && !controlling_) || rounds_ >= kMaxCheckRounds) return;
        // Once nominated the controlling side keeps checking the chosen pair
        // a few more rounds so the controlled side sees USE-CANDIDATE.
        if (selected_ && ++rounds_ > 10 && rounds_ < kMaxCheckRounds) rounds_ = kMaxCheckRounds;
        if (!selected_) ++rounds_;
        // Entries are in sending order, so this forgets the oldest 32 unanswered checks; a late
        // answer to one of them no longer counts.
        if (inFlight_.size() > 64) inFlight_.erase(inFlight_.begin(), inFlight_.begin() + 32);
        for (const auto& candidate : remote_) {
            if (selected_ && !(candidate.address == *selected_)) continue;
            const auto tid = stun::newTransactionId();
            stun::MessageBuilder request(stun::Binding, stun::Request, tid);
            // The receiver's fragment comes first: with "abcd" remote and "wxyz" local the name is
            // "abcd:wxyz". onDatagram() expects the mirror image.
            request.addString(stun::Username, remoteUfrag_ + ":" + localUfrag_).addU32(stun::Priority, kHostPriority);
            if (controlling_) {
                request.addU64(stun::IceControlling, tieBreaker_).addFlag(stun::UseCandidate);
            } else {
                request.addU64(stun::IceControlled, tieBreaker_);
            }
            out.emplace_back(candidate.address, request.finish(remotePwd_, true));
            // Recorded before the request is sent, so even an immediate answer finds its entry.
            inFlight_.emplace_back(tid, candidate.address);
        }
    }
    for (const auto& [to, bytes] : out) session_.rtpSocket().sendTo(to, bytes.data(), bytes.size());
}

std::optional<NetAddress> IceChecker::selected() const
{
    std::lock_guard lock(mutex_);
    return selected_;
}

bool IceChecker::waitSelected(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return selectedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return selected_.has_value(); });
}

uint64_t IceChecker::checksAnswered() const
{
    std::lock_guard lock(mutex_);
    return answered_;
}

}  // namespace lumoro::media
