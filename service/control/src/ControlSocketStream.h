#pragma once
// One accepted control-interface connection (a non-blocking socket) as the
// HTTP library reads and writes it. Unlike the library's own stream it lives
// as long as the connection: bytes read past the end of one request stay
// buffered for the next (pipelined requests), and a client that has shut down
// its sending side can still be answered (half-close). A reply is collected
// and sent in one write.
//
// The connection pool fills the buffer as bytes arrive and hands the
// connection to a worker only once a whole request is there, so a slow client
// holds no thread. The stream also tells whether what was sent has reached
// the client: the peer's TCP acknowledged every byte (delivered), the
// connection failed or was reset first (lost), or neither yet (pending).

#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <string>

namespace lumoro::control {

class ControlSocketStream final : public httplib::Stream {
public:
    enum class Delivery { Delivered, Pending, Lost };

    ControlSocketStream(int fd, std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

    // Reads what has arrived without waiting; notes the end of the input.
    void receiveAvailable();
    // A whole request is buffered, one to refuse unread (see below), or the
    // input ended (what is left is then all there will be).
    bool requestReady() const;
    // The status the buffered request is refused with unread: 431 for a
    // head longer than any client sends, 413 for a body announced longer,
    // 411 for a body whose length is not told before it (chunked: it could
    // only be bounded by reading it); 0 for any other.
    int refusalOfBufferedRequest() const;
    // The longest body a request may carry (the library's bound for a chunked one).
    static size_t longestBody();
    bool inputEnded() const { return inputEnded_; }
    // The target of the buffered request's first line ("/getMessage?..."), or empty.
    std::string bufferedRequestTarget() const;
    bool hasBufferedInput() const { return inputStart_ < input_.size(); }

    // Sends what the last request's reply wrote; false when the send failed.
    bool flush();

    // The graceful end of a connection: no more requests are read, what was
    // sent goes out followed by the end of our output, and what the client
    // still sends is read and dropped, so that closing the socket with input
    // unread does not reset the connection (the client would lose replies
    // already sent). discardInput answers true once the client's input ended.
    void endOutput();
    bool discardInput();
    // Waits up to `limit` for input (or its end) to arrive.
    void waitForInput(std::chrono::milliseconds limit) const { pollFor(POLLIN, limit); }

    Delivery delivery() const;
    // Waits up to `limit` for the sent bytes to be acknowledged; what is
    // still pending then counts as lost.
    Delivery waitForDelivery(std::chrono::milliseconds limit) const;

private:
    // What is known of the buffered request's head.
    struct BufferedHead {
        bool whole = false;         // its blank line is buffered
        bool tooLong = false;       // longer than any client sends
        bool chunked = false;       // its body's length is not told before it
        bool readByWorker = false;  // its body is sent after "100 Continue"
        size_t end = 0;             // where its body starts in the buffer
        unsigned long long bodyLength = 0;
    };
    BufferedHead bufferedHead() const;
    bool pollFor(short events, std::chrono::milliseconds limit) const;
    void cachedAddress(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const;
    // One recv into the buffer; false at the end of the input or when nothing waits.
    bool receiveOnce();

    int fd_;
    std::chrono::milliseconds readTimeout_;
    std::chrono::milliseconds writeTimeout_;
    std::string input_;
    size_t inputStart_ = 0;
    bool inputEnded_ = false;
    bool outputEnded_ = false;
    std::string output_;
    bool sendFailed_ = false;
    mutable std::string remoteIp_, localIp_;
    mutable int remotePort_ = -1, localPort_ = -1;
};

}  // namespace lumoro::control
