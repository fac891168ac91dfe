#include "service/control/ControlServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "ControlHttpServer.h"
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

}  // namespace

struct ControlServer::Impl {
    ControlContext context;
    std::shared_ptr<ControlStopSignal> stopSignal = std::make_shared<ControlStopSignal>();
    control::ControlHttpServer server{[this] { return std::make_shared<LumoroConnection>(context, stopSignal); }};
    std::thread listener;
    std::atomic<int> port{0};
    std::atomic<bool> running{false};
    std::atomic<bool> listenerDone{false};

    void handle(const httplib::Request& request, httplib::Response& response) {
        if (!isLoopbackHost(request.get_header_value("Host"), port.load())) {
            LUM_LOG_WARN("refused a request for host \"%s\"", request.get_header_value("Host").c_str());
            response.status = 403;
            return;
        }
        std::shared_ptr<LumoroConnection> connection = control::ControlHttpServer::currentConnection();
        if (!connection) connection = std::make_shared<LumoroConnection>(context, stopSignal);
        response.status = 200;
        response.body = connection->httpResponseForMethod(request.method, request.target);
    }
};

ControlServer::ControlServer(const ControlContext& context) : impl_(std::make_unique<Impl>()) {
    impl_->context = context;
}

ControlServer::~ControlServer() { stop(); }

bool ControlServer::start(int port) {
    if (impl_->running) return true;
    Impl& impl = *impl_;
    // CRM pages poll "/getMessage" over one kept-open connection; the
    // library's default of five requests per connection would cut their
    // reply text off every few polls.
    impl.server.set_keep_alive_max_count(kKeepAliveRequests);
    // Headers and body go out in separate writes; without this each reply on
    // a kept-open connection waits for the client's delayed acknowledgement.
    impl.server.set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, which would let a second
    // copy of the application listen on the same port and take half of the
    // CRM's requests. Address reuse alone still allows a quick restart.
    impl.server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    impl.server.Get(".*", [&impl](const httplib::Request& request, httplib::Response& response) {
        impl.handle(request, response);
    });
    errno = 0;
    int bound = port == 0 ? impl.server.bind_to_any_port(kLoopbackAddress)
                          : (impl.server.bind_to_port(kLoopbackAddress, port) ? port : -1);
    if (bound <= 0) {
        int reason = errno;
        LUM_LOG_RAW(plat::log::Level::Error, "Error starting HTTP Server: cannot listen on %s:%d (%s)",
                    kLoopbackAddress, port, reason ? std::strerror(reason) : "address unavailable");
        return false;
    }
    impl.server.widenBacklog();
    impl.port = bound;
    impl.running = true;
    // The socket listens from here on: connections wait in its backlog until
    // the thread takes them, so the start does not wait for the thread.
    impl.listener = std::thread([&impl] {
        impl.server.listen_after_bind();
        impl.listenerDone = true;
    });
    LUM_LOG_INFO("control interface listening on %s:%d", kLoopbackAddress, bound);
    return true;
}

void ControlServer::stop() {
    if (!impl_ || !impl_->running.exchange(false)) return;
    impl_->stopSignal->stop();
    // The server's stop reaches only a loop that is running: a thread that
    // has not begun it yet is waited for.
    for (int i = 0; i < 500 && !impl_->server.is_running() && !impl_->listenerDone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    impl_->server.stop();
    if (impl_->listener.joinable()) impl_->listener.join();
}

bool ControlServer::isRunning() const { return impl_->running; }

int ControlServer::port() const { return impl_->port; }

}  // namespace lumoro
