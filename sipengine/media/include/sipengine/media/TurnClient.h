#pragma once
// A TURN client (RFC 5766, UDP, long-term credentials) sharing the RTP
// socket of a session: Allocate, CreatePermission and ChannelBind for the
// peer, ChannelData both ways, and refreshes before the lifetimes run out.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "sipengine/media/RtpSession.h"
#include "sipengine/media/StunMessage.h"

namespace lumoro::media {

class TurnClient {
public:
    TurnClient(RtpSession& session, NetAddress server, std::string username, std::string password);
    ~TurnClient();

    // Blocks up to `timeoutMs`; the session's receive thread must be running
    // with this client's hook installed (install() does both).
    bool allocate(std::string& error, int timeoutMs = 2000);
    // Installs the datagram hook and the relay sender on the session.
    void install();
    // Lets `peer` reach us through the relay and binds a channel to it.
    bool permit(const NetAddress& peer, std::string& error, int timeoutMs = 2000);

    std::optional<NetAddress> relayed() const;
    std::optional<NetAddress> mapped() const;
    bool send(const NetAddress& to, const uint8_t* data, size_t size);
    // From the session's receive thread: answers true when the datagram was ours.
    bool onDatagram(const uint8_t* data, size_t size, const NetAddress& from);
    void periodic();

private:
    std::optional<stun::Message> transact(stun::MessageBuilder builder, bool authenticated, int timeoutMs);
    std::optional<stun::Message> request(stun::Method method, const std::function<void(stun::MessageBuilder&)>& attributes,
                                         int timeoutMs, std::string& error);

    RtpSession& session_;
    NetAddress server_;
    std::string username_;
    std::string password_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::map<stun::TransactionId, std::optional<stun::Message>> pending_;
    std::string realm_;
    std::string nonce_;
    std::string key_;
    std::optional<NetAddress> relayed_;
    std::optional<NetAddress> mapped_;
    std::map<std::string, uint16_t> channels_;  // peer text → channel number
    std::map<uint16_t, NetAddress> peers_;
    uint16_t nextChannel_ = 0x4000;
    uint32_t lifetime_ = 600;
    std::chrono::steady_clock::time_point lastRefresh_;
    std::chrono::steady_clock::time_point lastPermission_;
};

}  // namespace lumoro::media
