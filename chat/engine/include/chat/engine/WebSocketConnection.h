#pragma once
// One client WebSocket over TLS ("wss://host[:port]/path?query"). All its
// work runs on the push I/O thread, one thread for every connection of the
// process; its reports are called there too, so a receiver moves them to
// its own queue. Once `close` is asked for, nothing more is reported but the
// text frames the server sent before it saw the close (they are read up to
// its answer, 10 s at most) and, after them, once, that the close has ended.
//
// The server's certificate must chain to the given CA file (the system's
// trust store when it is empty) and name the host (or its IP address).
// Text frames are reported whole; binary frames and frames over
// kMaxFrameBytes are reported as dropped and the connection goes on.
// Data frames may be sent too, in order.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumoro {

class WebSocketConnection {
public:
    static constexpr size_t kMaxFrameBytes = 1024 * 1024;

    // The WebSocket API's numbering.
    enum ReadyState { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    struct Address {
        std::string host;
        std::string port;    // "443" when the address names none
        std::string target;  // path and query, as sent
    };
    // None for anything but a well-formed "wss:" address (host, optional
    // port 1-65535, printable target without spaces).
    static std::optional<Address> parseAddress(const std::string& url);

    struct Reports {
        std::function<void()> opened;
        std::function<void(const std::string& why)> failed;
        std::function<void(int code, const std::string& reason, bool clean)> closed;
        std::function<void(const std::string& payload)> pong;
        std::function<void(std::string text)> message;  // the frame's text, handed over
        std::function<void(const std::string& why)> dropped;
        // A close asked for has ended: the server answered, did not in time,
        // or the socket was not open.
        std::function<void()> closeEnded;
    };

    // Starts connecting at once.
    static std::shared_ptr<WebSocketConnection> open(const Address& address, const std::string& caFile,
                                                     Reports reports);

    virtual ~WebSocketConnection() = default;
    virtual ReadyState readyState() const = 0;
    // An empty ping while open; skipped while the previous one is still going out.
    virtual void ping() = 0;
    // One data frame, text or binary, while open; frames go out in the order
    // given, and one asked for when the socket is not open is dropped.
    virtual void send(std::string data, bool binary) = 0;
    // Sends a close frame (normal closure) when open, or stops connecting.
    virtual void close() = 0;
};

}  // namespace lumoro
