#include "chat/engine/SocketRocketUtility.h"

#include "platform/core/AllocatorTrim.h"

#include <algorithm>
#include <chrono>

#include "foundation/NotificationCenter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"

namespace lumoro {
namespace {

constexpr size_t kLoggedFrameBytes = 512;

int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void postDefault(const char* name, std::any object = {}) {
    NotificationCenter::defaultCenter().post(name, std::move(object));
}

// Runs `work` on the main thread with the channel, if it still exists.
template <class Work>
void onMain(const std::weak_ptr<SocketRocketUtility>& weak, Work work) {
    if (plat::isMainThread()) {
        if (auto self = weak.lock()) work(*self);
        return;
    }
    plat::dispatchMain([weak, work = std::move(work)]() mutable {
        if (auto self = weak.lock()) work(*self);
    });
}

}  // namespace

std::shared_ptr<SocketRocketUtility> SocketRocketUtility::instance() {
    static const std::shared_ptr<SocketRocketUtility> shared = std::make_shared<SocketRocketUtility>();
    return shared;
}

SocketRocketUtility::~SocketRocketUtility() {
    if (socket_) socket_->close();
}

std::string SocketRocketUtility::addressForLog(const std::string& url) {
    std::string shown = url;
    size_t at = 0;
    while ((at = shown.find("token=", at)) != std::string::npos) {
        at += 6;
        const size_t end = shown.find_first_of("&#", at);
        shown.replace(at, end == std::string::npos ? std::string::npos : end - at, "(hidden)");
    }
    return shown;
}

double SocketRocketUtility::scaled(double seconds) const {
    const double scale = plat::UserDefaults::standard().real(kTimeScaleKey, 1.0);
    return seconds * (scale > 0 ? scale : 1.0);
}

WebSocketConnection::ReadyState SocketRocketUtility::socketReadyState() const {
    return socket_ ? socket_->readyState() : WebSocketConnection::Connecting;
}

void SocketRocketUtility::setSocket(std::shared_ptr<WebSocketConnection> socket) {
    std::lock_guard guard(sendMutex_);
    socket_ = std::move(socket);
}

// ---- Sending ----

plat::DispatchQueue& SocketRocketUtility::sendQueue() {
    static const plat::DispatchQueuePtr queue = plat::DispatchQueue::serial("zy");
    return *queue;
}

void SocketRocketUtility::sendData(std::string data, bool binary) {
    if (data.empty()) {
        LUM_LOG_WARN("The push channel sends no empty frame");
        return;
    }
    if (data.size() > WebSocketConnection::kMaxFrameBytes) {
        LUM_LOG_WARN("The push channel sends no frame of %zu bytes (at most %zu): the data is dropped", data.size(),
                     WebSocketConnection::kMaxFrameBytes);
        return;
    }
    sendQueue().async([weak = weak_from_this(), data = std::move(data), binary]() mutable {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<WebSocketConnection> socket;
        {
            std::lock_guard guard(self->sendMutex_);
            socket = self->socket_;
        }
        if (!socket) {
            LUM_LOG_WARN("The push channel has no socket: sending %zu bytes failed", data.size());
            return;
        }
        if (socket->readyState() == WebSocketConnection::Open) {
            socket->send(std::move(data), binary);
            return;
        }
        LUM_LOG_WARN("The push socket is not open: %zu bytes are dropped and the channel reconnects", data.size());
        onMain(weak, [](SocketRocketUtility& channel) { channel.reConnect(); });
    });
}

// ---- Opening and closing ----

void SocketRocketUtility::SRWebSocketOpenWithURLString(const std::string& url, int32_t account) {
    onMain(weak_from_this(), [url, account](SocketRocketUtility& self) { self.openOnMain(url, account); });
}

void SocketRocketUtility::SRWebSocketClose() {
    onMain(weak_from_this(), [](SocketRocketUtility& self) { self.closeOnMain(); });
}

void SocketRocketUtility::closeForNow() {
    onMain(weak_from_this(), [](SocketRocketUtility& self) {
        if (self.socket_) self.drainedSockets_.insert(self.socketId_);
        self.closeOnMain();
    });
}

void SocketRocketUtility::closeThen(std::function<void()> closed) {
    onMain(weak_from_this(), [closed = std::move(closed)](SocketRocketUtility& self) mutable {
        self.closeThenOnMain(std::move(closed));
    });
}

void SocketRocketUtility::finishClosing() {
    onMain(weak_from_this(), [](SocketRocketUtility& self) { self.finishClosingOnMain(); });
}

// `closed` runs once the socket's close has ended (reported by the socket
// after its last frame), or after kCloseAnswerSeconds; the socket's frames
// are handed on with its account until its close ends, whenever that is (the
// socket cuts a service that does not answer). A socket closed for now
// before is still read: it is waited for the same way.
void SocketRocketUtility::closeThenOnMain(std::function<void()> closed) {
    if (whenClosed_) {
        // Asked again while the close is on its way: both wait for it.
        whenClosed_ = [first = std::move(whenClosed_), closed = std::move(closed)] {
            first();
            closed();
        };
        closeOnMain();
        return;
    }
    const uint64_t socket = socket_ ? socketId_ : drainedSockets_.empty() ? 0 : *drainedSockets_.rbegin();
    if (socket == 0) {
        closeOnMain();
        closed();
        return;
    }
    drainedSockets_.insert(socket);
    closingSocket_ = socket;
    whenClosed_ = std::move(closed);
    closeOnMain();
    plat::dispatchMainAfter(kCloseAnswerSeconds, [weak = weak_from_this(), socket] {
        auto self = weak.lock();
        if (!self || self->closingSocket_ != socket) return;
        LUM_LOG_WARN("the push service did not answer the close within %g s: the channel counts it closed",
                     kCloseAnswerSeconds);
        self->finishClosingOnMain();
    });
}

// The socket stays drained until its close ends (its own report clears it).
void SocketRocketUtility::finishClosingOnMain() {
    if (!whenClosed_) return;
    closingSocket_ = 0;
    std::function<void()> closed = std::move(whenClosed_);
    whenClosed_ = nullptr;
    closed();
}

void SocketRocketUtility::openOnMain(const std::string& url, int32_t account) {
    if (socket_ || url.empty()) return;
    // A new session does not wait for the old socket's close; that socket's
    // frames go on with its own account.
    finishClosingOnMain();
    const std::optional<WebSocketConnection::Address> address = WebSocketConnection::parseAddress(url);
    if (!address) {
        LUM_LOG_ERROR("The push channel's address %s is no wss: address; no socket is opened",
                      addressForLog(url).c_str());
        return;
    }
    wanted_ = true;
    urlString_ = url;
    account_ = account;
    const uint64_t id = ++socketId_;
    LUM_LOG_INFO("The push channel opens %s", addressForLog(url).c_str());
    setSocket(WebSocketConnection::open(*address, plat::UserDefaults::standard().string(kCaFileKey),
                                        reportsFor(id, account)));
}

void SocketRocketUtility::closeOnMain() {
    wanted_ = false;
    reConnectTime_ = 0;  // the next opening (a new sign-in) starts a new series
    socketOpenedAt_.reset();
    ++openRequest_;
    dropSocket();
}

void SocketRocketUtility::dropSocket() {
    if (!socket_) return;
    socket_->close();
    setSocket(nullptr);
    destoryHeartBeat();
}

// Every loss of the socket while the channel is open ends here: the next
// attempt after the current delay, which doubles up to 64 s. It is 0 again
// only once a socket has proved itself, staying up a minute or carrying a
// frame: a service that accepts each socket and drops it at once is not
// hammered. Each wait is between half the delay and the whole of it, so
// clients dropped together do not come back together.
void SocketRocketUtility::reConnect() {
    if (socketOpenedAt_ &&
        std::chrono::steady_clock::now() - *socketOpenedAt_ >= std::chrono::duration<double>(scaled(kSteadySeconds)))
        reConnectTime_ = 0;
    socketOpenedAt_.reset();
    dropSocket();
    if (!wanted_) return;
    const uint64_t request = ++openRequest_;
    const double wait = reConnectTime_ * jitter_(random_);
    LUM_LOG_INFO("the push channel tries again in %g s", wait);
    plat::dispatchMainAfter(scaled(wait), [weak = weak_from_this(), request] {
        auto self = weak.lock();
        if (!self || !self->wanted_ || request != self->openRequest_) return;
        self->setSocket(nullptr);
        self->openOnMain(self->urlString_, self->account_);
        LUM_LOG_RAW(plat::log::Level::Info, "重连");
    });
    reConnectTime_ = reConnectTime_ == 0 ? 2 : std::min(reConnectTime_ * 2, kLongestReconnectSeconds);
}

// ---- Heartbeat ----

void SocketRocketUtility::initHeartBeat() {
    static uint64_t beats = 0;
    heartBeat_ = ++beats;
    scheduleBeat(heartBeat_);
}

void SocketRocketUtility::scheduleBeat(uint64_t beat) {
    plat::dispatchMainAfter(scaled(kHeartBeatSeconds), [weak = weak_from_this(), beat] {
        auto self = weak.lock();
        if (!self || self->heartBeat_ != beat) return;
        self->sentheart();
        self->scheduleBeat(beat);
    });
}

void SocketRocketUtility::destoryHeartBeat() { heartBeat_ = 0; }

void SocketRocketUtility::sentheart() {
    LUM_LOG_RAW(plat::log::Level::Info, "sentheart");
    ping();
}

void SocketRocketUtility::ping() {
    LUM_LOG_RAW(plat::log::Level::Info, "WebSocket Ping");
    pingDate_ = nowSeconds();
    if (socket_ && socket_->readyState() == WebSocketConnection::Open) socket_->ping();
    plat::dispatchMainAfter(scaled(kPongCheckSeconds), [weak = weak_from_this(), beat = heartBeat_] {
        if (auto self = weak.lock()) self->checkPong(beat);
    });
}

// A check belongs to the heartbeat that pinged: one left over from a socket
// given up counts nothing against the next.
void SocketRocketUtility::checkPong(uint64_t heartBeat) {
    if (heartBeat == 0 || heartBeat != heartBeat_) return;
    if (pongDate_) {
        LUM_LOG_RAW(plat::log::Level::Info, "can receive pong");
        outTimeNumber_ = 0;
        pingDate_.reset();
        pongDate_.reset();
        return;
    }
    ++outTimeNumber_;
    LUM_LOG_RAW(plat::log::Level::Info, "can not receive pong outTimeNumber= %d", outTimeNumber_);
    if (outTimeNumber_ > 3) {
        postDefault(kWebSocketDidCloseNote);
        reConnect();
    }
}

// ---- Reports of the socket, moved to the main queue ----

WebSocketConnection::Reports SocketRocketUtility::reportsFor(uint64_t socketId, int32_t account) {
    std::weak_ptr<SocketRocketUtility> weak = weak_from_this();
    auto current = [socketId](SocketRocketUtility& self) { return self.socket_ && self.socketId_ == socketId; };
    WebSocketConnection::Reports reports;
    reports.opened = [weak, current] {
        onMain(weak, [current](SocketRocketUtility& self) {
            if (current(self)) self.didOpen();
        });
    };
    reports.failed = [weak, current](const std::string& why) {
        onMain(weak, [current, why](SocketRocketUtility& self) {
            if (current(self)) self.didFail(why);
        });
    };
    reports.closed = [weak, current](int code, const std::string& reason, bool clean) {
        onMain(weak, [current, code, reason, clean](SocketRocketUtility& self) {
            if (current(self)) self.didClose(code, reason, clean);
        });
    };
    reports.pong = [weak](const std::string& payload) {
        onMain(weak, [payload](SocketRocketUtility& self) {
            LUM_LOG_RAW(plat::log::Level::Info, "reply===%s", payload.c_str());
            self.didReceivePong();
        });
    };
    // Each frame's text is moved, not copied, on its way to the main thread.
    reports.message = [weak, current, socketId, account](std::string text) {
        onMain(weak, [current, socketId, account, text = std::move(text)](SocketRocketUtility& self) mutable {
            if (current(self) || self.drainedSockets_.count(socketId) > 0) self.didReceiveMessage(std::move(text), account);
        });
    };
    reports.dropped = [](const std::string& why) { LUM_LOG_WARN("The push channel dropped %s", why.c_str()); };
    reports.closeEnded = [weak, socketId] {
        onMain(weak, [socketId](SocketRocketUtility& self) {
            if (self.closingSocket_ == socketId) self.finishClosingOnMain();
            self.drainedSockets_.erase(socketId);  // it reports nothing more
        });
    };
    return reports;
}

void SocketRocketUtility::didOpen() {
    socketOpenedAt_ = std::chrono::steady_clock::now();
    outTimeNumber_ = 0;
    initHeartBeat();
    LUM_LOG_RAW(plat::log::Level::Info, "************************** socket 连接成功************************** ");
    postDefault(kWebSocketDidOpenNote);
}

void SocketRocketUtility::didFail(const std::string& why) {
    LUM_LOG_RAW(plat::log::Level::Info, "************************** socket 连接失败************************** ");
    LUM_LOG_WARN("The push socket failed: %s", why.c_str());
    const bool wasOpen = heartBeat_ != 0;
    setSocket(nullptr);
    destoryHeartBeat();
    if (wasOpen) postDefault(kWebSocketDidCloseNote);
    reConnect();
}

void SocketRocketUtility::didClose(int code, const std::string& reason, bool clean) {
    LUM_LOG_RAW(plat::log::Level::Info, "************************** socket连接断开************************** ");
    LUM_LOG_RAW(plat::log::Level::Info, "被关闭连接，code:%ld,reason:%s,wasClean:%d", static_cast<long>(code),
                reason.c_str(), clean ? 1 : 0);
    setSocket(nullptr);
    destoryHeartBeat();
    postDefault(kWebSocketDidCloseNote);
    reConnect();
}

void SocketRocketUtility::didReceivePong() { pongDate_ = nowSeconds(); }

void SocketRocketUtility::didReceiveMessage(std::string text, int32_t account) {
    reConnectTime_ = 0;  // the service delivers on this socket
    // Frames come in bursts (the offline backlog, a busy group); what their
    // handling frees goes back to the system once they stop.
    plat::AllocatorTrim::shared().request();
    LUM_LOG_RAW(plat::log::Level::Info, "************************** socket收到数据了************************** ");
    // The frame's first bytes, printed from the text itself: no copy is made for a line not written.
    LUM_LOG_RAW(plat::log::Level::Info, "message:%.*s", static_cast<int>(std::min(text.size(), kLoggedFrameBytes)),
                text.c_str());
    postDefault(kWebSocketdidReceiveMessageNote, PushedFrame{std::move(text), account});
}

}  // namespace lumoro
