#pragma once
// The HTTP server under the control interface: the library's request parsing,
// routing and reply writing, with our own handling of connections.
//
// - Connections live in a ControlConnectionPool: each has its own
//   LumoroConnection (its fields, its serial queue); a few event loops answer
//   whichever connection has a whole request, requests that may wait go to
//   helper threads, and idle or slow clients hold no thread.
// - Requests of a connection are answered one by one, in order, also when
//   the client sends them without waiting for replies (pipelining) or shuts
//   down its sending side after the last one (half-close).
// - Call events taken by "/getMessage" leave the queue only once the client's
//   TCP has acknowledged the reply; a reply that is lost (reset, failed send,
//   no acknowledgement when the connection ends) puts them back.

#include <httplib.h>

#include <functional>
#include <memory>
#include <optional>

#include "ControlConnectionPool.h"
#include "service/control/LumoroConnection.h"

namespace lumoro::control {

class ControlHttpServer : public httplib::Server {
public:
    using ConnectionFactory = std::function<std::shared_ptr<LumoroConnection>()>;

    explicit ControlHttpServer(ConnectionFactory makeConnection);

    // Serves on `listening`, a socket already bound and listening (the
    // server closes it when it stops).
    void adopt(socket_t listening) { svr_sock_ = listening; }

    // The handler of the connection whose request this thread is answering;
    // null on any other thread.
    static std::shared_ptr<LumoroConnection> currentConnection();
    // Who is calling on that connection; none on any other thread.
    static std::optional<ControlCaller> currentCaller();

private:
    bool process_and_close_socket(socket_t sock) override;
    bool serveOne(PooledConnection& connection);
    bool stopping() const;

    ConnectionFactory makeConnection_;
    ControlConnectionPool pool_;
};

}  // namespace lumoro::control
