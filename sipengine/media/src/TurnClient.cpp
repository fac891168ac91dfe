#include "sipengine/media/TurnClient.h"

#include "platform/core/Log.h"

namespace lumoro::media {
namespace {

constexpr uint8_t kUdpTransport = 17;
constexpr int kRetransmitMs = 250;
// Permissions last 5 minutes and channels 10; both are renewed well before.
constexpr auto kPermissionRefresh = std::chrono::seconds(240);

}  // namespace

TurnClient::TurnClient(RtpSession& session, NetAddress server, std::string username, std::string password)
    : session_(session), server_(std::move(server)), username_(std::move(username)), password_(std::move(password))
{
    lastRefresh_ = lastPermission_ = std::chrono::steady_clock::now();
}

TurnClient::~TurnClient()
{
    session_.setTransportHook(nullptr);
    session_.setSender(nullptr);
    session_.setPeriodic(nullptr);
}

void TurnClient::install()
{
    session_.setTransportHook([this](const uint8_t* data, size_t size, const NetAddress& from) {
        return onDatagram(data, size, from);
    });
    session_.setPeriodic([this] { periodic(); });
    session_.start();
}

std::optional<stun::Message> TurnClient::transact(stun::MessageBuilder builder, bool authenticated, int timeoutMs)
{
    // The builder already holds the transaction id; pull it back out of the bytes.
    std::vector<uint8_t> bytes;
    {
        std::lock_guard lock(mutex_);
        bytes = builder.finish(authenticated ? key_ : std::string(), false);
    }
    stun::TransactionId tid;
    std::copy(bytes.begin() + 8, bytes.begin() + 20, tid.begin());
    std::unique_lock lock(mutex_);
    pending_[tid];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        lock.unlock();
        session_.rtpSocket().sendTo(server_, bytes.data(), bytes.size());
        lock.lock();
        const auto wakeAt = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetransmitMs));
        if (answered_.wait_until(lock, wakeAt, [&] { return pending_[tid].has_value(); })) break;
    }
    auto answer = std::move(pending_[tid]);
    pending_.erase(tid);
    return answer;
}

std::optional<stun::Message> TurnClient::request(stun::Method method,
                                                 const std::function<void(stun::MessageBuilder&)>& attributes,
                                                 int timeoutMs, std::string& error)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string realm, nonce;
        {
            std::lock_guard lock(mutex_);
            realm = realm_;
            nonce = nonce_;
        }
        stun::MessageBuilder builder(method, stun::Request, stun::newTransactionId());
        attributes(builder);
        const bool authenticated = !realm.empty();
        if (authenticated) {
            builder.addString(stun::Username, username_).addString(stun::Realm, realm).addString(stun::Nonce, nonce);
        }
        auto answer = transact(std::move(builder), authenticated, timeoutMs);
        if (!answer) {
            error = "TURN server " + server_.text() + " did not answer";
            return std::nullopt;
        }
        if (answer->cls == stun::Success) return answer;
        if ((answer->errorCode == 401 || answer->errorCode == 438) && !answer->nonce.empty()) {
            // Challenge (or a stale nonce): take the realm and nonce and try again.
            std::lock_guard lock(mutex_);
            if (!answer->realm.empty()) realm_ = answer->realm;
            nonce_ = answer->nonce;
            key_ = stun::longTermKey(username_, realm_, password_);
            continue;
        }
        error = "TURN error " + std::to_string(answer->errorCode);
        return std::nullopt;
    }
    error = "TURN authentication failed";
    return std::nullopt;
}

bool TurnClient::allocate(std::string& error, int timeoutMs)
{
    auto answer = request(stun::Allocate, [](stun::MessageBuilder& b) {
        const uint8_t transport[4] = {kUdpTransport, 0, 0, 0};
        b.addBytes(stun::RequestedTransport, transport, sizeof transport);
    }, timeoutMs, error);
    if (!answer || !answer->xorRelayed) {
        if (answer) error = "TURN allocation without a relayed address";
        LUM_LOG_ERROR("TURN allocate at %s failed: %s", server_.text().c_str(), error.c_str());
        return false;
    }
    std::lock_guard lock(mutex_);
    relayed_ = answer->xorRelayed;
    mapped_ = answer->xorMapped;
    lifetime_ = answer->lifetime.value_or(600);
    lastRefresh_ = std::chrono::steady_clock::now();
    LUM_LOG_INFO("TURN relay %s allocated at %s", relayed_->text().c_str(), server_.text().c_str());
    return true;
}

bool TurnClient::permit(const NetAddress& peer, std::string& error, int timeoutMs)
{
    if (!request(stun::CreatePermission, [&](stun::MessageBuilder& b) { b.addXorAddress(stun::XorPeerAddress, peer); },
                 timeoutMs, error)) {
        return false;
    }
    uint16_t channel;
    {
        std::lock_guard lock(mutex_);
        auto known = channels_.find(peer.text());
        channel = known != channels_.end() ? known->second : nextChannel_++;
    }
    if (!request(stun::ChannelBind, [&](stun::MessageBuilder& b) {
            b.addU32(stun::ChannelNumber, static_cast<uint32_t>(channel) << 16);
            b.addXorAddress(stun::XorPeerAddress, peer);
        }, timeoutMs, error)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    channels_[peer.text()] = channel;
    peers_[channel] = peer;
    lastPermission_ = std::chrono::steady_clock::now();
    return true;
}

std::optional<NetAddress> TurnClient::relayed() const
{
    std::lock_guard lock(mutex_);
    return relayed_;
}

std::optional<NetAddress> TurnClient::mapped() const
{
    std::lock_guard lock(mutex_);
    return mapped_;
}

bool TurnClient::send(const NetAddress& to, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> frame;
    {
        std::lock_guard lock(mutex_);
        auto channel = channels_.find(to.text());
        if (channel == channels_.end()) {
            // No channel yet: a Send indication carries it (no integrity needed).
            stun::MessageBuilder builder(stun::Send, stun::Indication, stun::newTransactionId());
            builder.addXorAddress(stun::XorPeerAddress, to).addBytes(stun::DataAttr, data, size);
            frame = builder.finish({}, false);
        } else {
            frame = {static_cast<uint8_t>(channel->second >> 8), static_cast<uint8_t>(channel->second),
                     static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
            frame.insert(frame.end(), data, data + size);
            while (frame.size() % 4) frame.push_back(0);
        }
    }
    return session_.rtpSocket().sendTo(server_, frame.data(), frame.size());
}

bool TurnClient::onDatagram(const uint8_t* data, size_t size, const NetAddress& from)
{
    if (!(from == server_)) return false;
    if (size >= 4 && (data[0] & 0xc0) == 0x40) {
        const uint16_t channel = static_cast<uint16_t>((data[0] << 8) | data[1]);
        const size_t length = static_cast<size_t>((data[2] << 8) | data[3]);
        if (length + 4 > size) return true;  // truncated: ours, but dropped
        {
            std::lock_guard lock(mutex_);
            if (!peers_.count(channel)) return true;
        }
        session_.deliver(data + 4, length);
        return true;
    }
    auto msg = stun::decode(data, size);
    if (!msg) return false;
    if (msg->method == stun::Data && msg->cls == stun::Indication) {
        session_.deliver(msg->data.data(), msg->data.size());
        return true;
    }
    std::lock_guard lock(mutex_);
    auto waiting = pending_.find(msg->tid);
    if (waiting == pending_.end()) return true;
    // Responses to authenticated requests must carry a matching integrity.
    if (msg->cls == stun::Success && !key_.empty() && !msg->integrityMatches(key_)) {
        LUM_LOG_WARN("TURN response with bad integrity dropped");
        return true;
    }
    waiting->second = std::move(*msg);
    answered_.notify_all();
    return true;
}

void TurnClient::periodic()
{
    // Runs on the receive thread: it must not wait for answers (they arrive
    // on this very thread), so refreshes are sent and their answers ignored.
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::vector<uint8_t>> out;
    {
        std::lock_guard lock(mutex_);
        if (!relayed_ || key_.empty()) return;
        auto authenticated = [&](stun::Method method) {
            stun::MessageBuilder builder(method, stun::Request, stun::newTransactionId());
            builder.addString(stun::Username, username_).addString(stun::Realm, realm_).addString(stun::Nonce, nonce_);
            return builder;
        };
        if (now - lastRefresh_ > std::chrono::seconds(std::max<uint32_t>(lifetime_ / 2, 30))) {
            auto b = authenticated(stun::Refresh);
            b.addU32(stun::Lifetime, lifetime_);
            out.push_back(b.finish(key_, false));
            lastRefresh_ = now;
        }
        if (now - lastPermission_ > kPermissionRefresh) {
            for (const auto& [channel, peer] : peers_) {
                auto b = authenticated(stun::ChannelBind);
                b.addU32(stun::ChannelNumber, static_cast<uint32_t>(channel) << 16);
                b.addXorAddress(stun::XorPeerAddress, peer);
                out.push_back(b.finish(key_, false));
            }
            lastPermission_ = now;
        }
    }
    for (const auto& bytes : out) session_.rtpSocket().sendTo(server_, bytes.data(), bytes.size());
}

}  // namespace lumoro::media
