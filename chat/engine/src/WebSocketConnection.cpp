// The client WebSocket over TLS, on Boost.Beast and OpenSSL. This is the one
// file that sees Beast; every socket of it lives on one I/O thread.

#include "chat/engine/WebSocketConnection.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <array>
#include <chrono>
#include <deque>
#include <random>
#include <thread>

#include "CountedWriteStream.h"
#include "platform/core/ThreadName.h"

namespace lumoro {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;

// Turns a parsed wss address into a live client socket and reports its life through callbacks.
// Public calls post to the single I/O thread, where the connection resolves the host, connects,
// does the TLS and WebSocket handshakes, and then keeps one read running until the socket ends.
// Sends queue up behind one write at a time. Failures during setup go through fail(), later ones
// through readFailed(), and a close asked for by the owner ends in endClosing(); ended_ makes sure
// the first of these to finish silences the others.
constexpr auto kConnectTimeout = std::chrono::seconds(30);
constexpr auto kCloseTimeout = std::chrono::seconds(10);
// Upper bound of one read, not of a message: a longer message arrives over several onRead() calls.
constexpr size_t kReadChunk = 64 * 1024;

// The push I/O thread, made on first use and kept for the process.
class IoThread {
public:
    static asio::io_context& context() {
        static IoThread* shared = new IoThread();  // never destroyed: sockets may outlive static destructors
        return shared->io_;
    }

private:
    // The work guard keeps run() from returning while no socket has anything pending; without it
    // the thread would end before the first connection. io_ is declared before work_ because the
    // guard is made from it.
    IoThread() : work_(asio::make_work_guard(io_)) {
        std::thread([this] {
            plat::setCurrentThreadName("lumoro.push");
            io_.run();
        }).detach();
    }
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
};

// A client's close frame (normal closure, 1000), masked as a client's frames are.
std::array<unsigned char, 8> closeFrame() {
    // The last two bytes are the status code in network order: 0x03E8 is 1000.
    std::array<unsigned char, 8> frame{0x88, 0x82, 0, 0, 0, 0, 0x03, 0xE8};
    std::random_device random;
    for (size_t i = 0; i < 4; ++i) frame[2 + i] = static_cast<unsigned char>(random());
    // Masking XORs each payload byte with the mask byte at the same index. With a mask beginning
    // 0x11 0x22, the payload 0x03 0xE8 goes out as 0x12 0xCA.
    frame[6] ^= frame[2];
    frame[7] ^= frame[3];
    return frame;
}

// The target is placed in the HTTP request line, so a space, line break or other control byte
// would split it. "/ws?v=1" passes; "/a b" fails at the space, and so does any byte outside ASCII.
bool printableTarget(const std::string& target) {
    if (target.empty() || target.front() != '/') return false;
    for (unsigned char c : target) {
        if (c <= 0x20 || c >= 0x7F) return false;
    }
    return true;
}

// Apart from state_, the mutable members are touched only on the I/O thread and so need no lock.
// Each pending operation's handler holds a shared_ptr to the connection, which keeps it alive
// until the operation finishes, even if the owner has let go.
class BeastConnection : public WebSocketConnection, public std::enable_shared_from_this<BeastConnection> {
public:
    BeastConnection(Address address, Reports reports)
        : address_(std::move(address)),
          reports_(std::move(reports)),
          tls_(ssl::context::tls_client),
          resolver_(IoThread::context()),
          closeTimer_(IoThread::context()) {}

    // Kept apart from the constructor because shared_from_this() works only once a shared_ptr owns
    // the object.
    void start(const std::string& caFile) {
        asio::post(IoThread::context(), [self = shared_from_this(), caFile] { self->begin(caFile); });
    }

    ReadyState readyState() const override { return state_.load(); }

    void ping() override {
        asio::post(IoThread::context(), [self = shared_from_this()] {
            // Beast allows one outstanding ping per stream, so a ping asked for while another is
            // being written is dropped, not queued. The flag is cleared on failure too.
            if (self->ended_ || self->state_ != Open || self->pingPending_) return;
            self->pingPending_ = true;
            self->stream_->async_ping({}, [self](const ErrorCode&) { self->pingPending_ = false; });
        });
    }

    void send(std::string data, bool binary) override {
        asio::post(IoThread::context(), [self = shared_from_this(), data = std::move(data), binary]() mutable {
            // The state is checked here, on the I/O thread, and not when send() is called: data
            // sent before the socket is open, or after closing has begun, is dropped without a
            // report.
            if (self->ended_ || self->state_ != Open) return;
            self->outgoing_.emplace_back(binary, std::move(data));
            self->writeNext();
        });
    }

    void close() override {
        asio::post(IoThread::context(), [self = shared_from_this()] { self->closeNow(); });
    }

private:
    using TlsStream = beast::ssl_stream<beast::tcp_stream>;
    using Stream = websocket::stream<CountedWriteStream<TlsStream>>;

    TlsStream& tls() { return stream_->next_layer().next_layer(); }

    void begin(const std::string& caFile) {
        // A close() may have been handled before this step ran; the same check opens the later
        // stages.
        if (ended_) return;
        ErrorCode error;
        SSL_CTX_set_min_proto_version(tls_.native_handle(), TLS1_2_VERSION);
        tls_.set_verify_mode(ssl::verify_peer);
        if (caFile.empty()) {
            tls_.set_default_verify_paths(error);
        } else {
            tls_.load_verify_file(caFile, error);
        }
        if (error) return fail("the trusted certificates cannot be read: " + error.message());
        // The connection takes the context's settings when it is made, so
        // only now that they are complete.
        stream_ = std::make_unique<Stream>(IoThread::context(), tls_);
        if (!checkServerName()) return fail("the host cannot be checked against a certificate");
        resolver_.async_resolve(address_.host, address_.port,
                                [self = shared_from_this()](const ErrorCode& error, tcp::resolver::results_type found) {
                                    if (error) return self->fail("the host is not found: " + error.message());
                                    self->connect(found);
                                });
    }

    // The certificate must name the host: its IP address, or its DNS name
    // (also sent as the server name).
    bool checkServerName() {
        SSL* handle = tls().native_handle();
        X509_VERIFY_PARAM* param = SSL_get0_param(handle);
        ErrorCode notAnAddress;
        asio::ip::make_address(address_.host, notAnAddress);
        // An IP address is matched against the certificate's address entries and is not sent as a
        // server name, which carries DNS names only.
        if (!notAnAddress) return X509_VERIFY_PARAM_set1_ip_asc(param, address_.host.c_str()) == 1;
        // A wildcard must fill a whole label: "*.example.com" can match, "ch*.example.com" cannot.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        return SSL_set_tlsext_host_name(handle, address_.host.c_str()) == 1 &&
               X509_VERIFY_PARAM_set1_host(param, address_.host.c_str(), 0) == 1;
    }

    void connect(const tcp::resolver::results_type& found) {
        if (ended_) return;
        auto& tcpLayer = beast::get_lowest_layer(*stream_);
        // One deadline covers both the TCP connect and the TLS handshake, as it is not renewed
        // between them: a connect that takes 20 seconds leaves 10 for the handshake.
        tcpLayer.expires_after(kConnectTimeout);
        tcpLayer.async_connect(found, [self = shared_from_this()](const ErrorCode& error, const tcp::endpoint&) {
            if (error) return self->fail("the service cannot be reached: " + error.message());
            self->tls().async_handshake(ssl::stream_base::client, [self](const ErrorCode& error) {
                if (error) return self->fail("the service's certificate is refused: " + error.message());
                self->upgrade();
            });
        });
    }

    void upgrade() {
        if (ended_) return;
        // The WebSocket layer has its own timers from here on. Left running, the TCP deadline
        // would cut off a healthy connection 30 seconds after the connect began.
        beast::get_lowest_layer(*stream_).expires_never();
        // In order: the limit for the WebSocket handshake, no idle limit, and no automatic
        // keep-alive pings. A quiet connection therefore stays up, and pings go out only through
        // ping().
        websocket::stream_base::timeout timeouts{kCloseTimeout, websocket::stream_base::none(), false};
        stream_->set_option(timeouts);
        // Zero lifts Beast's own limit, which would fail the whole connection on a large message;
        // onRead() skips just that message instead.
        stream_->read_message_max(0);  // frames are measured while they are read
        // Held weakly because the stream stores this callback and the connection owns the stream;
        // a shared_ptr would form a cycle. Beast calls it from within a read, so pongs are noticed
        // only while the read loop runs.
        stream_->control_callback([weak = weak_from_this()](websocket::frame_type kind, beast::string_view payload) {
            auto self = weak.lock();
            if (self && kind == websocket::frame_type::pong && !self->ended_ && self->reports_.pong)
                self->reports_.pong(std::string(payload));
        });
        // The Host header leaves out the default port: "chat.example.com" for 443,
        // "chat.example.com:8443" otherwise.
        const std::string host = address_.port == "443" ? address_.host : address_.host + ":" + address_.port;
        stream_->async_handshake(response_, host, address_.target, [self = shared_from_this()](const ErrorCode& error) {
            if (error) {
                if (error == websocket::error::upgrade_declined)
                    return self->fail("the service refused the socket (HTTP " +
                                      std::to_string(self->response_.result_int()) + ")");
                return self->fail("the socket handshake failed: " + error.message());
            }
            self->state_ = Open;
            // Reported before the first read starts, so the opening is heard before any message.
            if (!self->ended_ && self->reports_.opened) self->reports_.opened();
            self->read();
        });
    }

    void writeNext() {
        // Beast permits one write at a time; a call made during a write returns here, and that
        // write's completion picks up the next message.
        if (writing_ || outgoing_.empty() || ended_ || state_ != Open) return;
        writing_ = true;
        stream_->binary(outgoing_.front().first);
        // The buffer only points at the string, so the message must stay at the front of the queue
        // until the handler pops it. Appending to a deque does not move the elements already in
        // it.
        stream_->async_write(asio::buffer(outgoing_.front().second),
                             [self = shared_from_this()](const ErrorCode& error, size_t) {
                                 self->writing_ = false;
                                 self->outgoing_.pop_front();
                                 if (error) {
                                     self->outgoing_.clear();
                                     return;  // the read side reports the socket's end
                                 }
                                 self->writeNext();
                             });
    }

    void read() {
        // Not starting another read is what ends the loop and lets go of the reference its handler
        // held.
        if (ended_) return;
        stream_->async_read_some(buffer_, kReadChunk, [self = shared_from_this()](const ErrorCode& error, size_t) {
            self->onRead(error);
        });
    }

    void onRead(const ErrorCode& error) {
        if (error) return readFailed(error);
        if (!oversize_) {
            message_.append(static_cast<const char*>(buffer_.data().data()), buffer_.size());
            // Once over the limit, the collected bytes are released and the remaining pieces are
            // read and thrown away, so memory stays within the limit plus about one read chunk.
            // The flag lasts until deliver() clears it at the end of the message.
            if (message_.size() > kMaxFrameBytes) {
                oversize_ = true;
                message_.clear();
                message_.shrink_to_fit();
            }
        }
        buffer_.consume(buffer_.size());
        if (stream_->is_message_done()) deliver();
        read();
    }

    void deliver() {
        std::string text;
        // The message and the oversize flag are taken and reset before anything is reported, so
        // the next message starts empty whichever branch runs.
        text.swap(message_);
        const bool oversize = oversize_;
        oversize_ = false;
        if (ended_) return;
        // Tested first, because an oversized message has lost its bytes: a binary one is also
        // reported by the limit, not by its length.
        if (oversize) {
            if (reports_.dropped) reports_.dropped("a frame over " + std::to_string(kMaxFrameBytes) + " bytes");
        } else if (stream_->got_binary()) {
            if (reports_.dropped) reports_.dropped("a binary frame of " + std::to_string(text.size()) + " bytes");
        } else if (reports_.message) {
            reports_.message(std::move(text));
        }
    }

    void readFailed(const ErrorCode& error) {
        state_ = Closed;
        if (ended_) return;
        ended_ = true;
        // When the close was ours, the end of the read is the expected outcome, whether it brought
        // the server's answer or an error, and is reported as closeEnded instead of closed or
        // failed.
        if (closing_) return endClosing();
        if (error == websocket::error::closed) {
            const websocket::close_reason& reason = stream_->reason();
            if (reports_.closed) reports_.closed(static_cast<int>(reason.code), std::string(reason.reason.data(), reason.reason.size()), true);
            return;
        }
        if (reports_.failed) reports_.failed("the socket failed: " + error.message());
    }

    // Also reached by operations that closeNow() aborted; ended_ is already set then, so the abort
    // is not reported as a failure.
    void fail(const std::string& why) {
        state_ = Closed;
        if (ended_) return;
        ended_ = true;
        if (reports_.failed) reports_.failed(why);
    }

    // Beast's own close would read on to the server's answer and drop every
    // frame on the way; the server counts those as delivered. So the close
    // frame goes out by hand, between Beast's writes, and the reading goes on:
    // the frames come before the answer and are handed on, and the answer
    // ends the read. A server that does not answer is cut off.
    void closeNow() {
        // Without an open socket there is no one to send a close frame to. Cancelling the resolver
        // and closing the socket aborts whatever step is pending, and the end is reported at once.
        const bool wasOpen = state_ == Open && !ended_;
        if (!wasOpen) {
            ended_ = true;
            ErrorCode ignored;
            resolver_.cancel();
            if (stream_) beast::get_lowest_layer(*stream_).socket().close(ignored);
            state_ = Closed;
            reportCloseEnded();
            return;
        }
        if (closing_) return;
        closing_ = true;
        // From here send(), ping() and writeNext() do nothing, so no new message can follow the
        // close frame.
        state_ = Closing;
        // Waiting messages are discarded, but one being written must stay, since Beast is still
        // reading its bytes. With three queued and the first in progress, only the first remains.
        if (!outgoing_.empty()) outgoing_.erase(outgoing_.begin() + (writing_ ? 1 : 0), outgoing_.end());
        stream_->next_layer().whenNotWriting([self = shared_from_this()] { self->sendCloseFrame(); });
        closeTimer_.expires_after(kCloseTimeout);
        closeTimer_.async_wait([self = shared_from_this()](const ErrorCode& error) {
            // Cancelling the timer also runs this handler, with an error; only a real expiry ends
            // the connection.
            if (!error && !self->ended_) self->endClosing();
        });
    }

    void sendCloseFrame() {
        if (ended_) return;
        const auto frame = closeFrame();
        ErrorCode error;
        // Written to the TLS layer beneath the WebSocket stream, so Beast does not know of it. The
        // write is synchronous, so no handler on this thread can start another write in the middle
        // of it.
        asio::write(tls(), asio::buffer(frame), error);
        // Beast answers a server's close frame with one of its own, and ours has already gone out.
        stream_->next_layer().holdBackCloseFrames();
        if (error) endClosing();
    }

    void endClosing() {
        // Set before the socket is closed: the read still pending then fails, and readFailed()
        // must find the connection already ended.
        ended_ = true;
        state_ = Closed;
        closeTimer_.cancel();
        ErrorCode ignored;
        beast::get_lowest_layer(*stream_).socket().close(ignored);
        reportCloseEnded();
    }

    void reportCloseEnded() {
        // Several paths lead here, for example a close() after the closing has already finished;
        // the owner hears of it once.
        if (closeEndReported_) return;
        closeEndReported_ = true;
        if (reports_.closeEnded) reports_.closeEnded();
    }

    Address address_;
    Reports reports_;
    ssl::context tls_;
    tcp::resolver resolver_;
    // Null until begin() has loaded the certificates, which is why closeNow() tests it.
    std::unique_ptr<Stream> stream_;
    websocket::response_type response_;
    beast::flat_buffer buffer_;
    std::string message_;
    bool oversize_ = false;
    bool pingPending_ = false;
    std::deque<std::pair<bool, std::string>> outgoing_;  // (binary, bytes); the front one is being written
    bool writing_ = false;
    bool ended_ = false;  // closed by us, or ended with a report: nothing more is reported
    bool closing_ = false;  // our close frame is out or on its way: only frames are reported until the answer
    bool closeEndReported_ = false;
    asio::steady_timer closeTimer_;
    // Atomic because readyState() may be called from any thread while the I/O thread changes it.
    std::atomic<ReadyState> state_{Connecting};
};

}  // namespace

std::optional<WebSocketConnection::Address> WebSocketConnection::parseAddress(const std::string& url) {
    static constexpr std::string_view kScheme = "wss://";
    if (url.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
    const std::string rest = url.substr(kScheme.size());
    const size_t slash = rest.find('/');
    Address address;
    address.target = slash == std::string::npos ? "/" : rest.substr(slash);
    std::string authority = rest.substr(0, slash);
    if (authority.find('@') != std::string::npos) return std::nullopt;
    address.port = "443";
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']') == std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // At most five digits, so stoi can neither throw nor overflow; a value such as 99999 is
        // caught by the range check below.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        const int number = std::stoi(port);
        if (number < 1 || number > 65535) return std::nullopt;
        address.port = port;
        authority.resize(colon);
    }
    if (authority.empty() || authority.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
                                 std::string::npos)
        return std::nullopt;
    if (!printableTarget(address.target)) return std::nullopt;
    address.host = authority;
    return address;
}

std::shared_ptr<WebSocketConnection> WebSocketConnection::open(const Address& address, const std::string& caFile,
                                                               Reports reports) {
    // The returned connection is still connecting. Its reports come on the I/O thread and may
    // arrive before the caller has stored the pointer.
    auto connection = std::make_shared<BeastConnection>(address, std::move(reports));
    connection->start(caFile);
    return connection;
}

}  // namespace lumoro
