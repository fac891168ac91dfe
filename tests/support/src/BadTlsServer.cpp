/*
 * Listens on a free loopback port and gives every connection an answer that a TLS client asking
 * for at least version 1.2 cannot use: plain HTTP, or a handshake limited to TLS 1.0. start() sets
 * up the listener, the wake pipe and one thread, which serves connections one after another.
 * stop() wakes and joins that thread before it closes the descriptors and frees the context, since
 * the thread uses them all.
 */
#include "testsupport/BadTlsServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testsupport/TestCertificate.h"

namespace testsupport {

namespace {

SSL_CTX* tls10Context() {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) return nullptr;
    // TLS 1.0 and nothing newer; the security level lets OpenSSL speak it at all.
    SSL_CTX_set_security_level(context, 0);
    SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_VERSION);
    SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
    const TestCertificate& certificate = TestCertificate::shared();
    // The context takes its own references to both, so freeing it leaves the shared certificate
    // intact.
    if (SSL_CTX_use_certificate(context, certificate.cert) != 1 || SSL_CTX_use_PrivateKey(context, certificate.key) != 1) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace

BadTlsServer::~BadTlsServer() { stop(); }

bool BadTlsServer::start() {
    if (running_) return true;
    if (answer_ == Answer::Tls10Only && !(context_ = tls10Context())) return false;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        return false;
    }
    // The bind asked for port 0, so the port the system chose has to be read back.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Set before the thread starts: run() would otherwise find it false and return at once.
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void BadTlsServer::stop() {
    // The exchange lets one call alone write and join, so the destructor may follow an explicit
    // stop().
    if (running_.exchange(false)) {
        (void)::write(wake_[1], "x", 1);
        thread_.join();
    }
    for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (context_) SSL_CTX_free(static_cast<SSL_CTX*>(context_));
    context_ = nullptr;
}

void BadTlsServer::run() {
    while (running_) {
        pollfd watched[2] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        // The wake byte stays unread: stop() clears running_ before writing it, so `continue` ends
        // the loop.
        if (::poll(watched, 2, -1) < 0 || watched[0].revents) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        ++accepted_;
        answer(connection);
        ::close(connection);
    }
}

// The client's first flight is read in either case, so what it gets back
// is an answer to it, not a reset.
void BadTlsServer::answer(int connection) {
    // Bounds each read to five seconds; a silent client would otherwise block this thread, and
    // stop() with it.
    const timeval wait{5, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (answer_ == Answer::PlainHttp) {
        char request[4096];
        (void)::recv(connection, request, sizeof request, 0);
        static const char reply[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)::send(connection, reply, sizeof reply - 1, MSG_NOSIGNAL);
        return;
    }
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    SSL_set_fd(ssl, connection);
    (void)SSL_accept(ssl);  // fails: the client wants TLS 1.2 at least
    SSL_free(ssl);
}

}  // namespace testsupport
