/*
 * Runs a libre SIP stack on a loop thread and lets other threads drive it through calls that
 * return a status. start has the loop build the stack; after that almost every public method wraps
 * its work in a lambda, runs it on the loop through thread.call and returns the result, so the
 * call, account and buddy tables are touched on that one thread. Shutting down takes two stages:
 * tearDown lets go of everything and asks libre to close, then finishClosing frees the instance
 * once libre reports the end or the wait runs out.
 */
#include "sipengine/stack/Endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

#include "EndpointImpl.h"
#include "NatDetector.h"
#include "RegistrationCredentials.h"
#include "platform/core/Log.h"
#include "sipengine/stack/MediaControlInfo.h"

namespace lumoro::stack {

namespace {

// The switch has no default, so a compiler can warn when an enumerator is added without a case;
// the last return covers values outside the enumeration.
enum sip_transp libreTransport(Transport transport) {
    switch (transport) {
    case Transport::Udp: return SIP_TRANSP_UDP;
    case Transport::Tcp: return SIP_TRANSP_TCP;
    case Transport::Tls: return SIP_TRANSP_TLS;
    }
    return SIP_TRANSP_UDP;
}

}  // namespace

Endpoint::Impl::Impl() = default;
// Defined here, where NatDetector is a complete type, because destroying the natDetector pointer
// needs its definition.
Endpoint::Impl::~Impl() = default;

// A configured clock replaces the real one. The fallback is the steady clock, so the value suits
// measuring intervals and is not a time of day.
int64_t Endpoint::Impl::nowMs() const {
    if (config.clockMs) return config.clockMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Folds errno values into the few public status codes: EOVERFLOW and ENOSPC both become kTooMany,
// while an error without its own line, such as ENOMEM, becomes kInvalidOperation.
int Endpoint::Impl::statusFromErrno(int err) {
    if (err == 0) return kSuccess;
    if (err == EINVAL) return kInvalidArgument;
    if (err == EOVERFLOW || err == ENOSPC) return kTooMany;
    return kInvalidOperation;
}

int Endpoint::Impl::setUp() {
    const int err = openStack();
    if (err) dropFailedSetUp();
    return err;
}

// Works from whatever point openStack stopped at: mem_deref accepts null and returns null, so
// members not yet created are skipped and none is left dangling. The listeners and sockets go
// before the instance they are attached to. Closing the instance here schedules nothing, since
// onSipClosed returns early while closing is unset.
void Endpoint::Impl::dropFailedSetUp() {
    requestListener = static_cast<struct sip_lsnr*>(mem_deref(requestListener));
    eventSock = static_cast<struct sipevent_sock*>(mem_deref(eventSock));
    sessSock = static_cast<struct sipsess_sock*>(mem_deref(sessSock));
    firstListener = static_cast<struct sip_lsnr*>(mem_deref(firstListener));
    if (sip) sip_close(sip, true);
    sip = static_cast<struct sip*>(mem_deref(sip));
    tls = static_cast<struct tls*>(mem_deref(tls));
}

int Endpoint::Impl::openStack() {
    // libre needs a resolver object even though we only use numeric hosts.
    struct sa nameServer;
    sa_set_str(&nameServer, "127.0.0.1", 53);
    struct dnsc* dnsc = nullptr;
    int err = dnsc_alloc(&dnsc, nullptr, &nameServer, 1);
    if (err) return err;
    // Without a text libre writes neither User-Agent nor Server.
    err = sip_alloc(&sip, dnsc, 32, 32, 32, config.userAgent.empty() ? nullptr : config.userAgent.c_str(),
                    &Impl::onSipClosed, this);
    // The instance takes its own reference to the resolver, so ours is dropped whether or not
    // sip_alloc succeeded.
    mem_deref(dnsc);
    if (err) return err;

    for (const auto& transport : config.transports) {
        struct sa laddr;
        err = sa_set_str(&laddr, transport.bindAddress.c_str(), transport.port);
        if (err) {
            LUM_LOG_ERROR("invalid transport address %s", transport.bindAddress.c_str());
            return err;
        }
        bindAddress = transport.bindAddress;
        const enum sip_transp tp = libreTransport(transport.type);
        if (transport.type == Transport::Tls) {
            // Without a certificate file the context is created with no certificate of its own; a
            // null path tells tls_alloc to load none.
            const char* ownCertificate = transport.certFile.empty() ? nullptr : transport.certFile.c_str();
            err = tls_alloc(&tls, TLS_METHOD_SSLV23, ownCertificate, nullptr);
            if (err) {
                LUM_LOG_ERROR("cannot load TLS certificate %s: %d", transport.certFile.c_str(), err);
                return err;
            }
            err = configureTlsVerification(tls, transport, *this);
            if (err) return err;
            err = sip_transp_add(sip, tp, &laddr, tls);
        } else {
            err = sip_transp_add(sip, tp, &laddr);
        }
        if (err) {
            LUM_LOG_ERROR("cannot add %s transport on %s:%u: %d", sip_transp_name(tp), transport.bindAddress.c_str(),
                          transport.port, err);
            return err;
        }
        struct sa bound;
        // The port is read back from the socket rather than copied from the configuration: with
        // port 0 the kernel picks a free one, and localPort and the UDP probe need the real
        // number.
        if (sip_transp_laddr(sip, &bound, tp, nullptr) == 0) ports[size_t(transport.type)] = sa_port(&bound);
        hasTransport[size_t(transport.type)] = true;
    }

    // Only the presence of the variable counts, so even an empty value turns tracing on.
    if (std::getenv("LUMORO_SIP_TRACE")) {
        // Developer aid: every SIP message sent and received, on standard error.
        sip_set_trace_handler(sip, [](bool tx, enum sip_transp tp, const struct sa* src, const struct sa* dst,
                                      const uint8_t* pkt, size_t len, void*) {
            (void)re_fprintf(stderr, "---- %s %s %J -> %J\n%b\n", tx ? "send" : "recv", sip_transp_name(tp), src, dst,
                             pkt, len);
        });
    }
    // Registration order is the order in which libre offers a request, and a listener that returns
    // true ends the walk. onFirstLook must therefore come first, to see each request before the
    // session and event sockets do, and onRequest last, to get only what those two did not take.
    err = sip_listen(&firstListener, sip, true, &Impl::onFirstLook, this);
    if (!err) err = sipsess_listen(&sessSock, sip, 32, &Impl::onConnect, this);
    if (!err) err = sipevent_listen(&eventSock, sip, 32, 32, &Impl::onSubscribe, this);
    if (!err) err = sip_listen(&requestListener, sip, true, &Impl::onRequest, this);
    if (err) return err;
    for (auto& slot : calls) slot.owner = this;
    // A call's id is its index in the table, fixed once here.
    for (int i = 0; i < kMaxCalls; ++i) calls[size_t(i)].id = i;
    for (auto& slot : accounts) slot.owner = this;
    return 0;
}

// Runs on the loop and may return before the stack is closed; done is called when closing has
// finished, or at once when there is no instance. Calls, watchers and accounts are let go first,
// while the sockets and the instance they need to send their last requests still exist.
void Endpoint::Impl::tearDown(std::function<void()> done) {
    for (auto& slot : calls) {
        if (!slot.used) continue;
        // Media is stopped by id before resetCall clears the slot that says it was started.
        if (slot.mediaStarted) media->mediaStop(slot.id);
        resetCall(slot);
    }
    buddies.clear();
    for (auto& watcher : watchers) mem_deref(watcher->notifier);
    watchers.clear();
    for (auto& slot : accounts) {
        if (slot.used) releaseAccount(slot);
    }
    silencePagers();
    silenceUnregisters();
    natDetector.reset();
    requestListener = static_cast<struct sip_lsnr*>(mem_deref(requestListener));
    eventSock = static_cast<struct sipevent_sock*>(mem_deref(eventSock));
    // Sessions we let go of may still wait in libre for an ACK or a BYE
    // answer, holding the socket; they would outlive the stack.
    sipsess_close_all(sessSock);
    sessSock = static_cast<struct sipsess_sock*>(mem_deref(sessSock));
    firstListener = static_cast<struct sip_lsnr*>(mem_deref(firstListener));
    if (!sip) {
        done();
        return;
    }
    // closing must exist before sip_close, which may call onSipClosed before it returns; without
    // it that callback would return early and the end would go unnoticed.
    closing = std::make_unique<Closing>();
    closing->done = std::move(done);
    closing->startedMs = nowMs();
    tmr_init(&closing->timer);
    // The registration clients let go of above unregister as they end, and
    // each holds the instance until its un-REGISTER (challenge and all) is
    // answered; the sessions' BYEs do the same. libre calls onSipClosed once
    // the last of them has ended, at once when none is left.
    sip_close(sip, false);
    // If the instance has already closed, onSipClosed has armed this same timer with a delay of 0,
    // and starting it again would put the full wait in its place.
    if (!closing->sipClosed) tmr_start(&closing->timer, uint64_t(closeWaitMs()), &Impl::onCloseWaitOver, this);
}

// The full wait only while a registrar that has answered may still hold a
// binding; one that never answered is not waited for.
int Endpoint::Impl::closeWaitMs() const {
    // With no registration client left this is false, so outstanding BYEs alone get the short
    // wait. The std::min keeps a configured wait shorter than kUnheardCloseWaitMs in force in both
    // cases.
    const bool bindingAtStake = std::any_of(registrationClients.begin(), registrationClients.end(),
                                            [](const RegistrationCredentials* client) { return client->heard; });
    return bindingAtStake ? config.closeWaitMs : std::min(config.closeWaitMs, kUnheardCloseWaitMs);
}

void Endpoint::Impl::onSipClosed(void* arg) {
    auto* impl = static_cast<Impl*>(arg);
    // closing is unset during a failed set-up and again once finishClosing has taken it, so
    // closing the instance at those times does not schedule a second finish. The sipClosed flag
    // does the same for a repeated call.
    if (!impl->closing || impl->closing->sipClosed) return;
    impl->closing->sipClosed = true;
    // This runs inside libre's destructor of the instance: the instance is
    // let go on the loop's next turn.
    tmr_start(&impl->closing->timer, 0, [](void* self) { static_cast<Impl*>(self)->finishClosing(); }, impl);
}

// The report comes first because finishClosing empties registrationClients, which it reads.
void Endpoint::Impl::onCloseWaitOver(void* arg) {
    auto* impl = static_cast<Impl*>(arg);
    impl->reportUnansweredAtClose();
    impl->finishClosing();
}

void Endpoint::Impl::reportUnansweredAtClose() const {
    // Sets, because several clients may share one address of record and each address should be
    // logged once. An address with one client that was answered and one that was not appears in
    // both sets, and then gets the error only, not the warning.
    std::set<std::string> unregistering, unheard;
    for (const RegistrationCredentials* client : registrationClients)
        (client->heard ? unregistering : unheard).insert(client->aor);
    for (const std::string& aor : unregistering) {
        LUM_LOG_ERROR("The registrar did not confirm the unregistration of %s within %d ms; it may keep the binding "
                      "until the binding expires", aor.c_str(), config.closeWaitMs);
    }
    for (const std::string& aor : unheard) {
        if (!unregistering.count(aor)) LUM_LOG_WARN("The registrar of %s never answered; the stack stops", aor.c_str());
    }
    // No registration is pending, yet the instance did not close in time, so some other request is
    // still waiting for its answer.
    if (registrationClients.empty()) LUM_LOG_WARN("SIP stack stopped with requests still unanswered");
}

void Endpoint::Impl::finishClosing() {
    // Taking closing out of the member first makes onSipClosed ignore the forced close below. The
    // local keeps the timer and the done callback alive until this function returns.
    const std::unique_ptr<Closing> ending = std::move(closing);
    // The timer is part of the Closing object, so it must be off libre's timer list before that
    // memory is freed.
    tmr_cancel(&ending->timer);
    LUM_LOG_DEBUG("SIP stack closed after %lld ms", static_cast<long long>(nowMs() - ending->startedMs));
    // Clients abandoned here may still end while the instance is closed.
    for (RegistrationCredentials* client : registrationClients) client->owner = nullptr;
    registrationClients.clear();
    sip_close(sip, true);
    sip = static_cast<struct sip*>(mem_deref(sip));
    // The TLS context goes after the instance whose transports use it.
    tls = static_cast<struct tls*>(mem_deref(tls));
    dropPagers();
    dropUnregisters();
    // Called last, so whoever waits for the shutdown hears of it only after the instance and the
    // leftover pagers and unregistrations are gone.
    ending->done();
}

// Applies to TCP and TLS only. It is repeated for each request, since any of them may be the first
// on a new connection; setting the option again changes nothing.
void Endpoint::Impl::setNoDelay(const struct sip_msg* msg) {
    if (!msg || (msg->tp != SIP_TRANSP_TCP && msg->tp != SIP_TRANSP_TLS)) return;
    struct tcp_conn* conn = sip_msg_tcpconn(msg);
    if (!conn) return;
    const int fd = tcp_conn_fd(conn);
    if (fd < 0) return;
    // Without this the back-to-back 180 and 200 wait for delayed ACKs.
    int on = 1;
    (void)setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Sees requests before the other listeners. Returning true means refuseMalformed dealt with the
// message and it goes no further; false passes it on.
bool Endpoint::Impl::onFirstLook(const struct sip_msg* msg, void* arg) {
    auto* impl = static_cast<Impl*>(arg);
    setNoDelay(msg);
    // The socket is reached through a received message, so the sizes can be set only once a first
    // UDP request has arrived. sendUdpProbe supplies that request at start, and udpSized keeps
    // this to one time.
    if (msg->tp == SIP_TRANSP_UDP && !impl->udpSized && msg->sock) {
        // libre reads UDP in 8 KiB; a MESSAGE body may be much longer.
        udp_rxsz_set(static_cast<struct udp_sock*>(msg->sock), 65535);
        impl->widenUdpReceiveBuffer(static_cast<struct udp_sock*>(msg->sock));
        impl->udpSized = true;
    }
    return impl->refuseMalformed(msg);
}

void Endpoint::Impl::widenUdpReceiveBuffer(struct udp_sock* sock) {
    // A burst of INVITEs beyond the call slots must still be read (and
    // answered 486) rather than dropped by the kernel; the kernel caps the
    // size at net.core.rmem_max.
    constexpr int kReceiveBuffer = 4 * 1024 * 1024;
    const int fd = udp_sock_fd(sock, AF_INET);
    if (fd < 0) return;
    (void)setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    // Stays 0 if getsockopt fails, and the log line then reports 0 bytes. As an example, with a
    // kernel limit of 212992 the socket reports 425984; half of that is below the 4194304 asked
    // for, so the limit is logged.
    int granted = 0;
    socklen_t length = sizeof granted;
    (void)getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    // The kernel reports twice what it allows for payload.
    if (granted / 2 < kReceiveBuffer) LUM_LOG_INFO("SIP UDP receive buffer limited to %d bytes", granted / 2);
}

// Gets what neither the session nor the event socket took. It answers OPTIONS outside a dialog
// itself and hands MESSAGE on; false leaves any other method to libre's default handling. Method
// names are compared with case, as SIP requires.
bool Endpoint::Impl::onRequest(const struct sip_msg* msg, void* arg) {
    auto* impl = static_cast<Impl*>(arg);
    if (pl_strcmp(&msg->met, "MESSAGE") == 0) return impl->onMessageRequest(msg);
    if (pl_strcmp(&msg->met, "OPTIONS") == 0) {
        (void)sip_treplyf(nullptr, nullptr, impl->sip, msg, false, 200, "OK",
                          "Allow: INVITE, ACK, BYE, CANCEL, OPTIONS, INFO, MESSAGE, REFER, NOTIFY, SUBSCRIBE\r\n"
                          "Content-Length: 0\r\n\r\n");
        return true;
    }
    return false;
}

// ---- Endpoint: marshalling onto the stack thread ----

Endpoint::Endpoint() : impl_(std::make_unique<Impl>()) {}

// Stopping comes before impl_ is destroyed, because the loop's callbacks hold plain pointers to
// it.
Endpoint::~Endpoint() { stop(); }

int Endpoint::start(const EndpointConfig& config, EndpointCallbacks callbacks, std::unique_ptr<CallMediaHandler> media) {
    // Must come before the assignments below, which would otherwise replace the configuration and
    // callbacks under a running loop. They need no marshalling, as the thread starts only
    // afterwards.
    if (impl_->thread.running()) return kInvalidOperation;
    impl_->config = config;
    impl_->callbacks = std::move(callbacks);
    // A null handler is replaced by the signalling-only one, so the media calls elsewhere need no
    // null check.
    impl_->media = media ? std::move(media) : makeSignallingOnlyMediaHandler();
    Impl* impl = impl_.get();
    int err = impl_->thread.start([impl] { return impl->setUp(); });
    if (err) {
        LUM_LOG_ERROR("SIP stack set-up failed: %d", err);
        return statusFromErrnoPublic(err);
    }
    // A datagram to ourselves makes the UDP transport read whole 64 KiB datagrams
    // before any real traffic arrives.
    if (impl_->hasTransport[size_t(Transport::Udp)]) sendUdpProbe();
    return kSuccess;
}

int Endpoint::statusFromErrnoPublic(int err) { return Impl::statusFromErrno(err); }

// Sends one OPTIONS to our own UDP port so that onFirstLook runs and enlarges the buffers, then
// waits for that to happen. Failure is not reported: start succeeds either way, and the next UDP
// request would do the same job.
void Endpoint::sendUdpProbe() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return;
    struct sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(impl_->ports[size_t(Transport::Udp)]);
    inet_pton(AF_INET, impl_->bindAddress == "0.0.0.0" ? "127.0.0.1" : impl_->bindAddress.c_str(), &to.sin_addr);
    const std::string probe = "OPTIONS sip:probe@" + impl_->bindAddress + " SIP/2.0\r\n"
                              "Via: SIP/2.0/UDP 127.0.0.1:9;branch=z9hG4bKprobe\r\n"
                              "From: <sip:probe@127.0.0.1>;tag=probe\r\nTo: <sip:probe@127.0.0.1>\r\n"
                              "Call-ID: probe\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 1\r\nContent-Length: 0\r\n\r\n";
    (void)::sendto(fd, probe.data(), probe.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    // Polls up to 200 times with 5 ms between tries, about one second in all. The flag is read on
    // the stack thread, which also writes it; the fallback value true ends the wait if the loop
    // cannot run the check.
    for (int i = 0; i < 200 && !impl_->thread.call<bool>([this] { return impl_->udpSized; }, true); ++i) {
        ::usleep(5000);
    }
}

// Stopping a stack that is not running succeeds, so an explicit stop followed by the destructor's
// is fine. The loop passes tearDown a done callback because closing goes on over several loop
// turns.
int Endpoint::stop() {
    if (!impl_->thread.running()) return kSuccess;
    Impl* impl = impl_.get();
    impl_->thread.stop([impl](std::function<void()> done) { impl->tearDown(std::move(done)); });
    return kSuccess;
}

bool Endpoint::running() const { return impl_->thread.running(); }
StackLoop& Endpoint::loop() { return impl_->thread; }
// Read directly, without going to the stack thread: openStack fills in the ports before start
// returns.
uint16_t Endpoint::localPort(Transport transport) const { return impl_->ports[size_t(transport)]; }

// Evaluates expr on the stack thread and gives kInvalidOperation when there is no instance or the
// loop cannot run it. The lambda captures by reference, so arguments and output pointers need to
// live only until the call returns. A comma in expr must stand inside parentheses, since braces do
// not stop the preprocessor from splitting the argument there.
#define ON_STACK(expr) impl_->thread.call<int>([&]() -> int { return (impl_->sip ? (expr) : kInvalidOperation); }, kInvalidOperation)

int Endpoint::accAdd(const AccountConfig& config, int* accountId) { return ON_STACK(impl_->addAccount(config, accountId)); }
int Endpoint::accDel(int accountId) { return ON_STACK(impl_->deleteAccount(accountId)); }
int Endpoint::accSetRegistration(int accountId, bool renew, int refreshNatHeader) {
    return ON_STACK(impl_->setRegistration(accountId, renew, refreshNatHeader));
}
// Does not use ON_STACK, whose error code could be taken for true; the fallback 0 makes an account
// invalid when the loop is not running.
bool Endpoint::accIsValid(int accountId) const {
    return impl_->thread.call<int>([&]() -> int { return impl_->account(accountId) != nullptr; }, 0) != 0;
}

int Endpoint::callMake(int accountId, const std::string& uri, const HeaderList& headers, int* callId, int videoCount) {
    return ON_STACK(impl_->makeCall(accountId, uri, headers, callId, videoCount));
}
int Endpoint::callAnswer(int callId, int code, const HeaderList& headers, const std::string& reason) {
    return ON_STACK(impl_->answerCall(callId, code, headers, reason));
}
int Endpoint::callAnswerWithVideo(int callId, int code, int videoCount, const HeaderList& headers) {
    return ON_STACK(impl_->answerCallWithVideo(callId, code, videoCount, headers));
}
int Endpoint::callHangup(int callId, int code, const HeaderList& headers) {
    return ON_STACK(impl_->hangupCall(callId, code, headers));
}
int Endpoint::callHold(int callId) { return ON_STACK(impl_->holdCall(callId, true)); }
int Endpoint::callReinvite(int callId, bool unhold) {
    // With unhold the call is taken off hold; without it the current localHold is passed again, so
    // a held call stays held and an active one stays active. The first lookup guards the second
    // against a null slot.
    return ON_STACK(impl_->holdCall(callId, unhold ? false : impl_->call(callId) && impl_->call(callId)->localHold));
}
int Endpoint::callXfer(int callId, const std::string& destination) { return ON_STACK(impl_->transferCall(callId, destination)); }
int Endpoint::callXferNotify(int callId, int statusCode) { return ON_STACK(impl_->transferNotify(callId, statusCode)); }
int Endpoint::callDialDtmf(int callId, const std::string& digits) {
    return ON_STACK(impl_->call(callId) ? impl_->media->sendDtmf(callId, digits) : kInvalidArgument);
}
int Endpoint::callSendInfo(int callId, const std::string& contentType, const std::string& body) {
    return ON_STACK(impl_->sendInfo(callId, contentType, body));
}
int Endpoint::callGetInfo(int callId, CallInfo* info) const {
    return impl_->thread.call<int>([&]() -> int {
        const CallSlot* slot = impl_->call(callId);
        // The slot is looked up and copied in a single turn of the loop, so the call cannot change
        // halfway through.
        if (!slot || !info) return kInvalidArgument;
        impl_->fillInfo(*slot, *info);
        return kSuccess;
    }, kInvalidOperation);
}
int Endpoint::callCount() const {
    return impl_->thread.call<int>([&]() -> int {
        int count = 0;
        for (const auto& slot : impl_->calls) count += slot.used ? 1 : 0;
        return count;
    }, 0);
}
int Endpoint::callSetAsPrimary(int callId, int primary) { return ON_STACK(impl_->setPrimary(callId, primary)); }
int Endpoint::callSetVidStrm(int callId, int op, const VideoStreamParam* param) {
    return ON_STACK(impl_->setVideoStream(callId, op, param));
}
// Only stores the devices in the account's configuration; nothing here touches a call that is
// already running.
int Endpoint::accSetVideoCaptureDevice(int accountId, int captureDevice, int secondaryCaptureDevice) {
    return ON_STACK([&] {
        AccountSlot* acc = impl_->account(accountId);
        if (!acc) return kInvalidArgument;
        acc->config.videoCaptureDevice = captureDevice;
        acc->config.videoSecondaryCaptureDevice = secondaryCaptureDevice;
        return kSuccess;
    }());
}
int Endpoint::audioLossRate(int callId) {
    return ON_STACK(impl_->call(callId) ? impl_->media->audioLossRate(callId) : kInvalidArgument);
}
// Errors come back as status codes converted to double, so a caller must check for those before
// treating the result as a rate.
double Endpoint::averageAudioLossRate(int callId) {
    return impl_->thread.call<double>([&]() -> double {
        return impl_->call(callId) ? impl_->media->averageAudioLossRate(callId) : double(kInvalidArgument);
    }, double(kInvalidOperation));
}

int Endpoint::sendOrientationChangeNotify(int callId, bool landscape) {
    LUM_LOG_INFO("Sending orientation change notify via SIP INFO 2");
    int status = ON_STACK(impl_->sendInfo(callId, kMediaControlType,
                                          landscape ? kOrientationLandscapeBody : kOrientationPortraitBody));
    if (status != kSuccess) LUM_LOG_WARN("orientation notify failed: %d", status);
    return status;
}

// lastRequestMs belongs to the caller, who keeps one per stream of requests to be limited; it is
// read and updated on the stack thread. A request that comes too early is dropped but still
// returns kSuccess, while one exactly kKeyFrameRequestIntervalMs after the last is sent.
int Endpoint::requestKeyframe(int callId, int64_t& lastRequestMs) {
    return impl_->thread.call<int>([&]() -> int {
        const int64_t now = impl_->nowMs();
        if (now - lastRequestMs < kKeyFrameRequestIntervalMs) {
            LUM_LOG_INFO("pjsua_request_keyframe, time is not ready to send request");
            return kSuccess;
        }
        LUM_LOG_INFO("pjsua_request_keyframe, Sending video keyframe request via SIP INFO 2");
        int status = impl_->sip ? impl_->sendInfo(callId, kMediaControlType, kKeyFrameRequestBody) : kInvalidOperation;
        if (status != kSuccess) LUM_LOG_WARN("Failed requesting keyframe via SIP INFO 2: %d", status);
        // Updated after a failure as well, so a failing call is not retried before the interval
        // has passed.
        lastRequestMs = now;
        return status;
    }, kInvalidOperation);
}

int Endpoint::mediaApplyXmlControl(int callId, const std::string& body) { return ON_STACK(impl_->applyXmlControl(callId, body)); }

int Endpoint::sendPager(int accountId, const std::string& toUri, const std::string& contentType, const std::string& body,
                        uint64_t token) {
    return ON_STACK(impl_->sendPager(accountId, toUri, contentType, body, token));
}

int Endpoint::buddyAdd(int accountId, const std::string& uri, bool subscribe, int* buddyId) {
    return ON_STACK(impl_->addBuddy(accountId, uri, subscribe, buddyId));
}
int Endpoint::buddyDel(int buddyId) { return ON_STACK(impl_->deleteBuddy(buddyId)); }
int Endpoint::buddySubscribe(int buddyId, bool subscribe) { return ON_STACK(impl_->subscribeBuddy(buddyId, subscribe)); }
int Endpoint::buddyGetInfo(int buddyId, BuddyState* state) const {
    return impl_->thread.call<int>([&]() -> int {
        for (const auto& buddy : impl_->buddies) {
            // A null state never matches, so it ends in kInvalidArgument just like an unknown id.
            if (buddy->id == buddyId && state) {
                *state = buddy->state;
                return kSuccess;
            }
        }
        return kInvalidArgument;
    }, kInvalidOperation);
}
int Endpoint::setOnlineStatus(int accountId, bool online, const std::string& note) {
    return ON_STACK(impl_->setOnline(accountId, online, note));
}
int Endpoint::publish(int accountId, bool online, const std::string& note) {
    return ON_STACK(impl_->publishStatus(accountId, online, note));
}

int Endpoint::detectNat(const std::string& stunServer) {
    return ON_STACK([&]() -> int {
        // One detection at a time: a busy detector is left to finish, and an idle one is replaced
        // by a new object. Impl owns it, so tearDown can end a detection that is still running.
        if (impl_->natDetector && impl_->natDetector->busy()) return kInvalidOperation;
        impl_->natDetector = std::make_unique<NatDetector>(*impl_);
        return impl_->natDetector->start(stunServer);
    }());
}

#undef ON_STACK

}  // namespace lumoro::stack
