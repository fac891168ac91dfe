#pragma once
// The push channel: the one WebSocket to the instant-messaging service while
// a user is signed in. It keeps the socket alive with an empty ping every
// 60 s (a check 10 s after each), reconnects when the socket fails, is
// closed by the service or misses four pongs in a row (0, 2, 4 ... 64 s
// between attempts, then every 64 s, each wait taken at random between half
// of that and the whole; back to 0 only after a socket stayed up a minute or
// carried a frame, so a service that accepts and drops every socket is not
// tried again at once for ever), and hands every received text frame
// on, unchanged, as kWebSocketdidReceiveMessageNote on the default
// notification centre, with the account the socket was opened for. It receives: apart from pings it sends only what
// `sendData` is given, which nothing of the application uses.
//
// All its state lives on the main thread: the socket's reports come from the
// push I/O thread and are moved to the main queue, the heartbeat and the
// delayed checks and reopens run there. Operations may be called from any
// thread; they move to the main queue when called elsewhere.
//
// The delays scale with the user default "chat.pushTimeScale" (1 when unset;
// the tests run at 0.01). The server's certificate is checked against
// "service.caFile" (the system's trust store when empty) and must name the
// host. No log line shows the token.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "chat/engine/WebSocketConnection.h"
#include "foundation/PushChannelNames.h"
#include "platform/core/DispatchQueue.h"
#include "store/PushChannelLink.h"

namespace lumoro {

class SocketRocketUtility : public PushChannelLink, public std::enable_shared_from_this<SocketRocketUtility> {
public:
    static constexpr const char* kTimeScaleKey = "chat.pushTimeScale";
    static constexpr const char* kCaFileKey = "service.caFile";
    static constexpr double kHeartBeatSeconds = 60;
    static constexpr double kPongCheckSeconds = 10;
    static constexpr double kLongestReconnectSeconds = 64;
    // How long a socket stays up before its loss is retried at once again.
    static constexpr double kSteadySeconds = 60;
    // How long closeThen waits for the service's answer to the close.
    static constexpr double kCloseAnswerSeconds = 3;

    // The process's channel, made on first use.
    static std::shared_ptr<SocketRocketUtility> instance();
    SocketRocketUtility() = default;
    ~SocketRocketUtility() override;

    // Opens a socket to the address for `account` when none is open; an
    // address that is not a "wss:" URL opens nothing (logged).
    void SRWebSocketOpenWithURLString(const std::string& url, int32_t account = 0);
    // Closes the socket (with a close frame when open) and stops the
    // heartbeat and any reconnect waiting: the channel stays closed until
    // opened again.
    void SRWebSocketClose();

    // Sends one data frame from the channel's own serial queue "zy". While the
    // socket is connecting, closing or closed the data is dropped and the
    // channel reconnects; with no socket at all sending fails with a log line.
    // An empty frame, or one over WebSocketConnection::kMaxFrameBytes, is not
    // sent (logged). The service reads nothing on this socket; nothing of the
    // application sends on it.
    void sendData(std::string data, bool binary = false);

    // PushChannelLink
    void open(const std::string& url, int32_t account) override { SRWebSocketOpenWithURLString(url, account); }
    void close() override { SRWebSocketClose(); }
    // Closed as SRWebSocketClose does; the frames the socket read before are
    // still handed on.
    void closeForNow() override;
    void closeThen(std::function<void()> closed) override;
    void finishClosing() override;

    // Read on the main thread.
    WebSocketConnection::ReadyState socketReadyState() const;
    bool hasSocket() const { return socket_ != nullptr; }
    int32_t outTimeNumber() const { return outTimeNumber_; }
    double reConnectTime() const { return reConnectTime_; }
    const std::string& urlString() const { return urlString_; }

    // The address with the token's value left out, for the log.
    static std::string addressForLog(const std::string& url);

private:
    static plat::DispatchQueue& sendQueue();
    void setSocket(std::shared_ptr<WebSocketConnection> socket);
    void openOnMain(const std::string& url, int32_t account);
    void closeOnMain();
    void dropSocket();
    void closeThenOnMain(std::function<void()> closed);
    void finishClosingOnMain();
    void reConnect();
    void initHeartBeat();
    void scheduleBeat(uint64_t beat);
    void destoryHeartBeat();
    void sentheart();
    void ping();
    void checkPong(uint64_t heartBeat);
    double scaled(double seconds) const;
    WebSocketConnection::Reports reportsFor(uint64_t socketId, int32_t account);

    void didOpen();
    void didFail(const std::string& why);
    void didClose(int code, const std::string& reason, bool clean);
    void didReceivePong();
    void didReceiveMessage(std::string text, int32_t account);

    // Written on the main thread under the lock, which the send queue takes to read it.
    std::shared_ptr<WebSocketConnection> socket_;
    std::mutex sendMutex_;
    uint64_t socketId_ = 0;       // reports of any other socket are ignored
    // ... but the frames of these, closed and read until their close ends
    std::set<uint64_t> drainedSockets_;
    uint64_t closingSocket_ = 0;  // the socket closeThen waits for, with what runs once it is closed
    std::function<void()> whenClosed_;
    uint64_t heartBeat_ = 0;      // 0: no heartbeat; else the running one's number
    uint64_t openRequest_ = 0;    // a reconnect waiting runs only while this is unchanged
    bool wanted_ = false;         // opened from outside and not closed since
    std::string urlString_;
    int32_t account_ = 0;         // whose socket the channel opens (again)
    double reConnectTime_ = 0;
    std::optional<std::chrono::steady_clock::time_point> socketOpenedAt_;  // the open socket's
    std::minstd_rand random_{std::random_device{}()};
    std::uniform_real_distribution<double> jitter_{0.5, 1.0};
    int32_t outTimeNumber_ = 0;
    std::optional<int64_t> pingDate_;
    std::optional<int64_t> pongDate_;
};

}  // namespace lumoro
