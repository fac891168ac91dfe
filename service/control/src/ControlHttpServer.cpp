#include "ControlHttpServer.h"

#include <string>

#include "platform/core/Log.h"

namespace lumoro::control {

namespace {

thread_local std::shared_ptr<LumoroConnection> threadConnection;
thread_local std::optional<ControlCaller> threadCaller;

// httplib hands each accepted connection to its task queue as one task;
// ours gives the socket to the connection pool at once, on the accepting
// thread, and stopping the queue stops the pool.
class PoolHandOver : public httplib::TaskQueue {
public:
    explicit PoolHandOver(ControlConnectionPool& pool) : pool_(pool) {}
    void enqueue(std::function<void()> handOver) override { handOver(); }
    void shutdown() override { pool_.stop(); }

private:
    ControlConnectionPool& pool_;
};

// The whole reply to a request refused unread; the connection then closes.
std::string refusalReply(int status) {
    const char* reason = status == 431   ? "Request Header Fields Too Large"
                         : status == 411 ? "Length Required"
                                         : "Payload Too Large";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

std::chrono::milliseconds durationOf(time_t seconds, time_t microseconds) {
    return std::chrono::milliseconds(seconds * 1000 + microseconds / 1000);
}

}  // namespace

ControlHttpServer::ControlHttpServer(ConnectionFactory makeConnection)
    : makeConnection_(std::move(makeConnection)),
      pool_({[this](PooledConnection& connection) { return serveOne(connection); },
             [](const PooledConnection& connection) {
                 return LumoroConnection::mayWait(connection.stream.bufferedRequestTarget());
             }}) {
    new_task_queue = [this] { return new PoolHandOver(pool_); };
    set_payload_max_length(ControlSocketStream::longestBody());
}

std::shared_ptr<LumoroConnection> ControlHttpServer::currentConnection() { return threadConnection; }

std::optional<ControlCaller> ControlHttpServer::currentCaller() { return threadCaller; }

bool ControlHttpServer::stopping() const { return svr_sock_ == INVALID_SOCKET; }

bool ControlHttpServer::process_and_close_socket(socket_t sock) {
    ControlConnectionPool::Settings settings;
    settings.idleTimeout = std::chrono::seconds(keep_alive_timeout_sec_);
    settings.readTimeout = durationOf(read_timeout_sec_, read_timeout_usec_);
    settings.writeTimeout = durationOf(write_timeout_sec_, write_timeout_usec_);
    settings.requestsPerConnection = keep_alive_max_count_;
    pool_.add(sock, makeConnection_(), settings);
    return true;
}

bool ControlHttpServer::serveOne(PooledConnection& connection) {
    threadConnection = connection.handler;
    // Looked up once: the caller's socket and its owner stay as they are
    // while the connection lives.
    if (!connection.caller) connection.caller = ControlCaller::of(connection.fd);
    threadCaller = connection.caller;
    // A client that sends its next request has, as a rule, acknowledged the
    // replies before it.
    connection.settleReplies(std::chrono::milliseconds(0), false);
    if (const int refusal = connection.stream.refusalOfBufferedRequest()) {
        LUM_LOG_WARN("control interface: a request with %s is refused (%d)",
                     refusal == 431   ? "a head longer than any client sends"
                     : refusal == 411 ? "a body of no length told"
                                      : "a body longer than any client sends",
                     refusal);
        const std::string reply = refusalReply(refusal);
        connection.stream.write(reply.data(), reply.size());
        connection.stream.flush();
        threadConnection.reset();
        threadCaller.reset();
        return false;
    }
    const bool closeAfterReply = connection.requestsLeft == 1;
    bool clientCloses = false;
    bool answered = process_request(connection.stream, closeAfterReply, clientCloses, nullptr);
    answered = connection.stream.flush() && answered;
    --connection.requestsLeft;
    threadConnection.reset();
    threadCaller.reset();
    return answered && !clientCloses && connection.requestsLeft > 0 && !stopping();
}

}  // namespace lumoro::control
