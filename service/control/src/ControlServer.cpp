#include "service/control/ControlServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "ControlHttpServer.h"
#include "ControlSiteCheck.h"
#include "platform/core/Log.h"
#include "service/control/LumoroConnection.h"

namespace lumoro {

namespace {

constexpr const char* kLoopbackAddress = "127.0.0.1";
constexpr size_t kKeepAliveRequests = 10000;

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isLoopbackHost(const std::string& hostHeader, int port) {
    std::string host = lowered(hostHeader);
    std::string portSuffix = ":" + std::to_string(port);
    for (const char* name : {"127.0.0.1", "localhost"}) {
        if (host == name || host == name + portSuffix) return true;
    }
    return false;
}

// The listening socket on 127.0.0.1:`port` (0: a free one, whose number
// `port` then holds), or -1 with errno set.
int listeningSocket(int& port) {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return -1;
    // No SO_REUSEPORT, which would let a second copy of the application
    // listen on the same port and take half of the CRM's requests. Address
    // reuse alone still allows a quick restart.
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Accepted connections inherit it: a reply written in parts on a
    // kept-open connection does not wait for the client's delayed
    // acknowledgement.
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, kLoopbackAddress, &address.sin_addr);
    socklen_t length = sizeof address;
    // A burst of connections waits in the kernel instead of being dropped
    // (the kernel caps the backlog at net.core.somaxconn).
    if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(sock, SOMAXCONN) != 0 ||
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int reason = errno;
        ::close(sock);
        errno = reason;
        return -1;
    }
    port = ntohs(address.sin_port);
    return sock;
}

}  // namespace

struct ControlServer::Impl {
    ControlContext context;
    std::shared_ptr<ControlStopSignal> stopSignal = std::make_shared<ControlStopSignal>();
    std::thread listener;
    std::atomic<int> port{0};
    std::atomic<bool> running{false};
    std::atomic<bool> listenerDone{false};
    // Listening, not yet handed to the server.
    int socket = -1;
    // Main thread (the caller of listen).
    std::string listenFailure;
    // Made on the serving thread; set and read under the lock.
    std::mutex lock;
    std::unique_ptr<control::ControlHttpServer> server;
    bool stopping = false;

    void handle(const httplib::Request& request, httplib::Response& response) {
        if (!isLoopbackHost(request.get_header_value("Host"), port.load())) {
            LUM_LOG_WARN("refused a request for host \"%s\"", request.get_header_value("Host").c_str());
            response.status = 403;
            return;
        }
        const std::optional<control::SiteVerdict> site = admitted(request);
        if (!site) {
            response.status = 403;
            return;
        }
        std::shared_ptr<LumoroConnection> connection = control::ControlHttpServer::currentConnection();
        if (!connection) connection = std::make_shared<LumoroConnection>(context, stopSignal);
        control::ControlResponse answer = connection->respond(request.method, request.target, site->mayUseJsonp());
        response.status = answer.status;
        response.body = std::move(answer.body);
    }

    // Only the program's own user, and no web site but those allowed, may
    // drive the interface: the site the request comes from, or none when
    // refused (logged).
    std::optional<control::SiteVerdict> admitted(const httplib::Request& request) const {
        const std::string path = request.path;
        const std::optional<control::ControlCaller> caller = control::ControlHttpServer::currentCaller();
        if (!caller || !caller->isProgramsUser()) {
            LUM_LOG_WARN("control interface: refused %.120s from %s, who is not this program's user", path.c_str(),
                         caller ? caller->description().c_str() : "an unknown user");
            return std::nullopt;
        }
        const control::SiteVerdict site = control::judgeSite(
            {request.get_header_value("Origin"), request.get_header_value("Referer"),
             request.get_header_value("Sec-Fetch-Site"), request.get_header_value("Sec-Fetch-Mode"),
             request.get_header_value("Sec-Fetch-Dest"), request.get_header_value("Sec-Fetch-User")},
            control::allowedOrigins(context.defaults), port.load());
        if (site.kind == control::SiteVerdict::Kind::Navigation) {
            LUM_LOG_WARN("control interface: refused %.120s, a page the browser opened (%.200s), not a CRM's request",
                         path.c_str(), site.site.c_str());
            return std::nullopt;
        }
        if (site.refused()) {
            LUM_LOG_WARN("control interface: refused %.120s from the web site %.120s, which is not in %s", path.c_str(),
                         site.site.c_str(), control::kAllowedOriginsKey);
            return std::nullopt;
        }
        return site;
    }

    std::unique_ptr<control::ControlHttpServer> makeServer() {
        auto made = std::make_unique<control::ControlHttpServer>(
            [this] { return std::make_shared<LumoroConnection>(context, stopSignal); });
        // CRM pages poll "/getMessage" over one kept-open connection; the
        // library's default of five requests per connection would cut their
        // reply text off every few polls.
        made->set_keep_alive_max_count(kKeepAliveRequests);
        made->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            handle(request, response);
        });
        return made;
    }

    // The serving thread: a stop that came first leaves the socket closed.
    void serve() {
        auto made = makeServer();
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!stopping) {
                made->adopt(socket);
                server = std::move(made);
            }
        }
        if (server) server->listen_after_bind();
        listenerDone = true;
    }
};

ControlServer::ControlServer(const ControlContext& context) : impl_(std::make_unique<Impl>()) {
    impl_->context = context;
}

ControlServer::~ControlServer() { stop(); }

bool ControlServer::start(int port) {
    if (!listen(port)) return false;
    serve();
    return true;
}

bool ControlServer::listen(int port) {
    if (impl_->running) return true;
    errno = 0;
    int bound = port;
    const int sock = listeningSocket(bound);
    if (sock < 0) {
        const int reason = errno;
        impl_->listenFailure = reason ? std::strerror(reason) : "address unavailable";
        LUM_LOG_RAW(plat::log::Level::Error, "Error starting HTTP Server: cannot listen on %s:%d (%s)",
                    kLoopbackAddress, port, impl_->listenFailure.c_str());
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        impl_->server.reset();
        impl_->stopping = false;
    }
    impl_->listenerDone = false;
    impl_->socket = sock;
    impl_->port = bound;
    impl_->running = true;
    LUM_LOG_INFO("control interface listening on %s:%d", kLoopbackAddress, bound);
    return true;
}

void ControlServer::serve() {
    Impl& impl = *impl_;
    if (!impl.running || impl.listener.joinable()) return;
    impl.listener = std::thread([&impl] { impl.serve(); });
}

void ControlServer::stop() {
    if (!impl_ || !impl_->running.exchange(false)) return;
    Impl& impl = *impl_;
    impl.stopSignal->stop();
    control::ControlHttpServer* server = nullptr;
    {
        std::lock_guard<std::mutex> guard(impl.lock);
        impl.stopping = true;
        server = impl.server.get();
    }
    // Not handed to a server (never served, or the serving thread is still
    // making it and will now leave it): the socket is still ours to close.
    if (!server) {
        ::close(impl.socket);
        impl.socket = -1;
        if (impl.listener.joinable()) impl.listener.join();
        return;
    }
    // The server's stop reaches only a loop that is running: a thread that
    // has not begun it yet is waited for.
    for (int i = 0; i < 500 && !server->is_running() && !impl.listenerDone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    server->stop();
    if (impl.listener.joinable()) impl.listener.join();
}

bool ControlServer::isRunning() const { return impl_->running; }

int ControlServer::port() const { return impl_->port; }

std::string ControlServer::listenFailure() const { return impl_->listenFailure; }

}  // namespace lumoro
