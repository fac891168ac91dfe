/*
 * Measures SIP call set-up between two libre instances on loopback, each run by an Agent on its
 * own thread. The timing thread hands work to the caller's agent; placeCall sends the INVITE
 * there, onCalleeConnect answers on the callee's thread, and the caller's established handler
 * stamps the end time and wakes the timing thread. Sessions are touched on their agent's thread
 * alone, while results cross back under the caller's mutex. The callee has to start first, because
 * its port goes into the URI being called.
 */
#include "RawLibreCalls.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

extern "C" {
#include <re.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// Serves as both offer and answer. The ports are just text here: nothing in this code opens a
// media socket on them.
const char* const kSdp =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
    "m=audio 20000 RTP/AVP 0 8 101\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\n"
    "a=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-15\r\na=sendrecv\r\n"
    "m=video 20002 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 profile-level-id=42e01f;packetization-mode=1\r\na=content:main\r\na=sendrecv\r\n"
    "m=video 20004 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 profile-level-id=42e01f;packetization-mode=1\r\na=content:slides\r\na=sendrecv\r\n";

// Turns off Nagle's algorithm, which could hold back a small SIP message until earlier data is
// acknowledged and so distort the timings. Setting it again on the same connection changes
// nothing.
void noDelay(const struct sip_msg* msg) {
    if (!msg || msg->tp != SIP_TRANSP_TCP) return;
    struct tcp_conn* conn = sip_msg_tcpconn(msg);
    if (!conn) return;
    int on = 1;
    setsockopt(tcp_conn_fd(conn), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

struct mbuf* sdpBuffer() {
    struct mbuf* mb = mbuf_alloc(512);
    mbuf_write_str(mb, kSdp);
    // Writing moved pos to the end; a reader starts at pos and would find an empty body without
    // this. The caller owns the returned reference.
    mb->pos = 0;
    return mb;
}

// One libre thread with a SIP instance and a work queue.
struct Agent {
    std::thread thread;
    struct sip* sip = nullptr;
    struct sipsess_sock* sock = nullptr;
    struct mqueue* queue = nullptr;
    struct sip_lsnr* lsnr = nullptr;
    // Chosen by the system, since the transport is added with port 0, and read back before start()
    // returns.
    uint16_t port = 0;
    std::mutex mutex;
    std::vector<std::function<void()>> pending;

    // Returns once the agent is ready for work. The thread borrows `ready` from this stack frame,
    // which the wait at the end keeps in place until it is set.
    void start(enum sip_transp tp, sipsess_conn_h* connh, void* arg) {
        std::promise<void> ready;
        thread = std::thread([&, tp, connh, arg] {
            // Gives this thread an event loop of its own, so that two agents can run in one
            // process.
            re_thread_init();
            struct sa ns;
            sa_set_str(&ns, "127.0.0.1", 53);
            struct dnsc* dnsc = nullptr;
            dnsc_alloc(&dnsc, nullptr, &ns, 1);
            sip_alloc(&sip, dnsc, 32, 32, 32, "raw", nullptr, nullptr);
            mem_deref(dnsc);
            struct sa laddr;
            sa_set_str(&laddr, "127.0.0.1", 0);
            sip_transp_add(sip, tp, &laddr);
            sip_transp_laddr(sip, &laddr, tp, nullptr);
            port = sa_port(&laddr);
            // Returning false leaves the request unhandled, so it goes on to the session listener
            // registered next.
            sip_listen(&lsnr, sip, true, [](const struct sip_msg* msg, void*) { noDelay(msg); return false; }, nullptr);
            sipsess_listen(&sock, sip, 32, connh, arg);
            // Two kinds of message arrive: one with data points at a function from send(), to be
            // run directly; one without data comes from post() and means that `pending` has work.
            mqueue_alloc(&queue, [](int, void* data, void* self) {
                if (data) return (*static_cast<std::function<void()>*>(data))();
                static_cast<Agent*>(self)->drain();
            }, this);
            ready.set_value();
            re_main(nullptr);
            // Reached when re_cancel() has ended the loop. Sessions go before their socket, and
            // the socket before the SIP instance they use.
            sipsess_close_all(sock);
            mem_deref(sock);
            mem_deref(lsnr);
            sip_close(sip, true);
            mem_deref(sip);
            mem_deref(queue);
            re_thread_close();
        });
        ready.get_future().wait();
    }
    // May also be called from the agent's own thread. Each item pushes one message, but drain()
    // takes the whole list: after two quick posts the first message can run both and the second
    // find nothing.
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex);
        pending.push_back(std::move(work));
        mqueue_push(queue, 0, nullptr);
    }
    // The bare hand-over: the queue's message carries `work`, which the
    // caller keeps alive until it has run.
    void send(std::function<void()>& work) { mqueue_push(queue, 0, &work); }
    void drain() {
        std::vector<std::function<void()>> work;
        {
            // The lock covers just the swap. Running the items under it would deadlock as soon as
            // one called post().
            std::lock_guard lock(mutex);
            work.swap(pending);
        }
        for (auto& item : work) item();
    }
    void stop() {
        // re_cancel() acts on the calling thread's loop, so it has to run as posted work; items
        // posted earlier run before it.
        post([] { re_cancel(); });
        thread.join();
    }
};

struct Callee {
    Agent agent;
    struct sipsess* sess = nullptr;
};

void onCalleeConnect(const struct sip_msg* msg, void* arg) {
    auto* callee = static_cast<Callee*>(arg);
    // Drops a session left from the previous call; mem_deref returns null, which leaves the
    // pointer ready for the new one.
    callee->sess = static_cast<struct sipsess*>(mem_deref(callee->sess));
    sip_reply(callee->agent.sip, msg, 100, "Trying");
    struct mbuf* answer = sdpBuffer();
    sipsess_accept(&callee->sess, callee->agent.sock, msg, 180, "Ringing", "callee", "application/sdp", nullptr, nullptr,
                   nullptr, false, nullptr, nullptr, nullptr, nullptr, nullptr,
                   [](int, const struct sip_msg*, void* arg) {
                       auto* self = static_cast<Callee*>(arg);
                       // Posted rather than released here, so the session is not freed while libre
                       // is still inside its close handler.
                       self->agent.post([self] { self->sess = static_cast<struct sipsess*>(mem_deref(self->sess)); });
                   },
                   callee, "X-nat: 0 \r\n");
    sipsess_answer(callee->sess, 200, "OK", answer, nullptr);
    mem_deref(answer);
}

struct Caller {
    Agent agent;
    struct sipsess* sess = nullptr;
    std::mutex mutex;
    std::condition_variable done;
    // `mutex` guards these results, and `done` announces both connected and established, so each
    // waiter checks its own flag.
    bool connected = false;
    int connectError = 0;
    bool established = false;
    Clock::time_point end;
};

// Has to run on the caller's libre thread. A result of 0 means the INVITE was started; the answer
// comes later through the established handler.
int placeCall(Caller& caller, const std::string& uri) {
    struct mbuf* offer = sdpBuffer();
    int err = sipsess_connect(&caller.sess, caller.agent.sock, uri.c_str(), nullptr, "sip:caller@127.0.0.1", "caller",
                              nullptr, 0, "application/sdp", offer, nullptr, nullptr, false, nullptr,
                              [](const struct sip_msg*, void*) { return 0; },
                              [](const struct sip_msg* msg, void*) { noDelay(msg); },
                              [](const struct sip_msg* msg, void* arg) {
                                  noDelay(msg);
                                  auto* self = static_cast<Caller*>(arg);
                                  std::lock_guard lock(self->mutex);
                                  // Taken on the libre thread, so the time the waiting thread
                                  // needs to wake up is not counted.
                                  self->end = Clock::now();
                                  self->established = true;
                                  self->done.notify_all();
                              },
                              nullptr, nullptr, [](int, const struct sip_msg*, void*) {}, &caller, "X-Test: 1\r\n");
    mem_deref(offer);
    return err;
}

// Hands the call to the caller's thread and waits for sipsess_connect's answer.
bool connectWaiting(Caller& caller, const std::string& uri) {
    std::function<void()> work = [&] {
        const int err = placeCall(caller, uri);
        std::lock_guard lock(caller.mutex);
        caller.connectError = err;
        caller.connected = true;
        caller.done.notify_all();
    };
    // `work` lives on this stack. It sets `connected` under the mutex and holds the lock to its
    // end, so the wait below cannot return while it is still running.
    caller.agent.send(work);
    std::unique_lock lock(caller.mutex);
    caller.done.wait(lock, [&] { return caller.connected; });
    return caller.connectError == 0;
}

}  // namespace

std::vector<double> rawLibreSetupTimes(const std::string& transport, int calls, RawPlacing placing) {
    const enum sip_transp tp = transport == "tcp" ? SIP_TRANSP_TCP : SIP_TRANSP_UDP;
    Callee callee;
    callee.agent.start(tp, &onCalleeConnect, &callee);
    Caller caller;
    caller.agent.start(tp, [](const struct sip_msg*, void*) {}, nullptr);
    const std::string uri = "sip:callee@127.0.0.1:" + std::to_string(callee.agent.port) +
                            (tp == SIP_TRANSP_TCP ? ";transport=tcp" : "");
    std::vector<double> times;
    for (int i = 0; i < calls; ++i) {
        {
            std::lock_guard lock(caller.mutex);
            caller.established = caller.connected = false;
        }
        const auto start = Clock::now();
        if (placing == RawPlacing::Waiting) {
            if (!connectWaiting(caller, uri)) return {};
        } else {
            // Nobody reads placeCall's error on this path; a call that fails to start shows as the
            // five-second timeout below.
            caller.agent.post([&] { placeCall(caller, uri); });
        }
        std::unique_lock lock(caller.mutex);
        if (!caller.done.wait_for(lock, std::chrono::seconds(5), [&] { return caller.established; })) return {};
        times.push_back(std::chrono::duration<double, std::milli>(caller.end - start).count());
        lock.unlock();
        std::promise<void> hungUp;
        // Releasing an established session makes libre send BYE. Waiting for it leaves caller.sess
        // null before the next round.
        caller.agent.post([&] {
            caller.sess = static_cast<struct sipsess*>(mem_deref(caller.sess));
            hungUp.set_value();
        });
        hungUp.get_future().wait();
        // Leaves the callee a moment to handle the hang-up; the next start time is taken after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    caller.agent.stop();
    callee.agent.stop();
    return times;
}
