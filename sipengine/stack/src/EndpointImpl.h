#pragma once
// State of one user agent; touched only on its stack thread.

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Credentials.h"
#include "LibreIncludes.h"
#include "RegistrationFlow.h"
#include "StackThread.h"
#include "TlsVerification.h"
#include "sipengine/stack/Endpoint.h"
#include "sipengine/stack/SdpText.h"

namespace lumoro::stack {

struct RegistrationCredentials;

struct AccountSlot {
    bool used = false;
    int id = -1;
    AccountConfig config;
    std::string aor;            // "sip:user@domain"
    std::string user;
    std::string contactUser;    // user part of our Contact for this registration client
    struct sipreg* reg = nullptr;
    RegistrationCredentials* client = nullptr;  // reg's own credentials, alive while reg is
    HeaderList clientHeaders;   // custom headers the current registration client was made with
    Credentials* credentials = nullptr;  // one reference; every challenged client holds its own
    unsigned generation = 0;
    Endpoint::Impl* owner = nullptr;
    bool online = true;
    std::string note;
    std::unique_ptr<RegistrationFlow> flow;  // the registration's connection over TCP and TLS
};

struct CallSlot {
    bool used = false;
    int id = -1;
    int accountId = -1;
    bool incoming = false;
    InviteState state = InviteState::Null;
    int lastStatus = 0;
    std::string lastStatusText;
    struct sipsess* sess = nullptr;
    struct sipnot* referNot = nullptr;   // our NOTIFY dialog for a REFER we accepted
    bool referNotified = false;          // its final NOTIFY has gone: a later REFER may replace it
    struct sipsub* referSub = nullptr;   // the subscription of a REFER we sent
    std::string sipCallId;
    std::string localUri;
    std::string remoteUri;
    std::string remoteContact;
    std::string localSdp;
    std::string remoteSdp;
    bool localHold = false;
    bool remoteHold = false;
    bool mediaStarted = false;
    int videoCount = 2;
    int videoLinesWanted = 0;   // video lines the next offer inside the call holds at least
    int primary = 0;
    int waitForClose = 0;
    bool answered = false;      // a 2xx went out (incoming) or came in (outgoing)
    unsigned generation = 0;    // told apart from later calls in the same slot
    unsigned sdpVersion = 0;
    Endpoint::Impl* owner = nullptr;
};

struct BuddySlot {
    bool used = false;
    int id = -1;
    int accountId = -1;
    std::string uri;
    struct sipsub* sub = nullptr;
    BuddyState state;
    Endpoint::Impl* owner = nullptr;
};

struct Watcher {
    int accountId = -1;
    struct sipnot* notifier = nullptr;
    Endpoint::Impl* owner = nullptr;
};

struct PagerRequest;
struct UnregisterRequest;
class NatDetector;

// A stop waiting for the SIP instance's last clients to end.
struct Closing {
    struct tmr timer;
    std::function<void()> done;
    int64_t startedMs = 0;
    bool sipClosed = false;  // libre's exit handler has run
};

class Endpoint::Impl : public TlsServerNames {
public:
    Impl();
    ~Impl() override;

    StackThread thread;
    EndpointConfig config;
    EndpointCallbacks callbacks;
    std::unique_ptr<CallMediaHandler> media;

    // Stack-thread state
    struct sip* sip = nullptr;
    struct sipsess_sock* sessSock = nullptr;
    struct sipevent_sock* eventSock = nullptr;
    struct sip_lsnr* firstListener = nullptr;
    struct sip_lsnr* requestListener = nullptr;
    struct tls* tls = nullptr;
    // Why the last TLS server's certificate was refused; empty once one is accepted.
    std::string tlsRefusal;
    // Why the last secure handshake with a server did not finish once its
    // connection was open; empty once one finishes, and once a failed
    // request has reported it.
    std::string tlsHandshakeFailure;
    bool tlsHandshakeToldWhy = false;  // the handshake under way has said why it ended
    std::vector<std::string> tlsServerNames() const override;
    void noteTlsVerdict(const std::string& refusal) override;
    void noteTlsHandshake(TlsHandshake step, const std::string& detail) override;
    std::array<AccountSlot, kMaxAccounts> accounts;
    std::array<CallSlot, kMaxCalls> calls;
    std::vector<std::unique_ptr<BuddySlot>> buddies;
    std::vector<std::unique_ptr<Watcher>> watchers;
    std::vector<PagerRequest*> pagerRequests;
    std::unique_ptr<NatDetector> natDetector;
    std::array<uint16_t, 3> ports{};
    std::array<bool, 3> hasTransport{};
    std::string bindAddress = "127.0.0.1";
    bool udpSized = false;

    // Lifecycle (Endpoint.cpp)
    int setUp();
    int openStack();
    // What a set-up that failed part way had made, let go on the stack thread.
    void dropFailedSetUp();
    void tearDown(std::function<void()> done);
    // libre's exit handler: every client of the closing SIP instance has ended.
    static void onSipClosed(void* arg);
    static void onCloseWaitOver(void* arg);
    // What a stop gives answers still owed when no registrar that has
    // answered is among them (BYEs, a registrar that is not there).
    static constexpr int kUnheardCloseWaitMs = 300;
    int closeWaitMs() const;
    void reportUnansweredAtClose() const;
    void finishClosing();
    std::unique_ptr<Closing> closing;
    int64_t nowMs() const;
    static int statusFromErrno(int err);

    // Accounts (Accounts.cpp)
    int addAccount(const AccountConfig& config, int* accountId);
    int deleteAccount(int accountId);
    int setRegistration(int accountId, bool renew, int refreshNat);
    AccountSlot* account(int accountId);
    AccountSlot* accountFor(const struct sip_msg* msg);
    int startRegistrationClient(AccountSlot& slot, const HeaderList& headers);
    // Empties the slot, dropping its reference to the credentials.
    void releaseAccount(AccountSlot& slot);
    static void onRegisterResponse(int err, const struct sip_msg* msg, void* arg);
    int unregister(AccountSlot& slot);
    // Registration clients libre still holds: the accounts' current ones and
    // those of removed or re-registered accounts still unregistering.
    std::vector<RegistrationCredentials*> registrationClients;
    void registrationClientEnded(RegistrationCredentials* client);
    void dropRegistrationClient(AccountSlot& slot);
    void finishUnregister(UnregisterRequest* request, int err, const struct sip_msg* msg);
    std::vector<UnregisterRequest*> unregisterRequests;
    std::string routeOf(const AccountSlot& slot) const;
    // A request of the account was answered: over a connection that is not
    // its registration's, it registers again over that one.
    void noteAnsweredOver(int accountId, const struct sip_msg* msg);

    // Calls (Calls.cpp)
    CallSlot* call(int callId);
    CallSlot* freeCall();
    void resetCall(CallSlot& slot);
    void releaseCallLater(CallSlot& slot);
    int makeCall(int accountId, const std::string& uri, const HeaderList& headers, int* callId, int videoCount);
    int answerCall(int callId, int code, const HeaderList& headers, const std::string& reason);
    int hangupCall(int callId, int code, const HeaderList& headers);
    int holdCall(int callId, bool hold);
    int transferCall(int callId, const std::string& destination);
    int transferNotify(int callId, int statusCode);
    int sendInfo(int callId, const std::string& contentType, const std::string& body);
    int applyXmlControl(int callId, const std::string& body);
    int setPrimary(int callId, int primary);
    int setVideoStream(int callId, int op, const VideoStreamParam* param);
    int reOffer(CallSlot& slot);
    void fillInfo(const CallSlot& slot, CallInfo& info) const;
    void setState(CallSlot& slot, InviteState state, const struct sip_msg* msg);
    void setState(CallSlot& slot, InviteState state, const struct sip_msg* msg, HeaderList headers);
    // Raises one event per state, in order, all caused by `msg` and carrying `headers`.
    void setStates(CallSlot& slot, std::initializer_list<InviteState> states, const struct sip_msg* msg,
                   HeaderList headers);
    void raiseUserEvent(CallSlot& slot, const std::string& name, const std::string& value);
    void onIncomingInvite(const struct sip_msg* msg);
    std::string buildSdp(CallSlot& slot, SdpPurpose purpose, int* status, const SdpText* remoteOffer = nullptr);
    void negotiated(CallSlot& slot);
    void decideAudioPath(const SdpText& remoteSdp);
    static int onOffer(struct mbuf** descp, const struct sip_msg* msg, void* arg);
    static int onAnswer(const struct sip_msg* msg, void* arg);
    static void onProgress(const struct sip_msg* msg, void* arg);
    static void onEstablished(const struct sip_msg* msg, void* arg);
    static void onInfo(struct sip* sip, const struct sip_msg* msg, void* arg);
    static void onRefer(struct sip* sip, const struct sip_msg* msg, void* arg);
    static void onClose(int err, const struct sip_msg* msg, void* arg);
    static void onConnect(const struct sip_msg* msg, void* arg);
    static void onReferNotify(struct sip* sip, const struct sip_msg* msg, void* arg);
    static void onReferClose(int err, const struct sip_msg* msg, const struct sipevent_substate* substate,
                             void* arg);
    static void onReferNotifierClose(int err, const struct sip_msg* msg, void* arg);

    // Pager (Pager.cpp)
    int sendPager(int accountId, const std::string& to, const std::string& contentType, const std::string& body,
                  uint64_t token);
    bool onMessageRequest(const struct sip_msg* msg);
    void finishPager(PagerRequest* request, int err, const struct sip_msg* msg);
    void silencePagers();
    void dropPagers();  // only once the SIP instance is gone
    void silenceUnregisters();
    void dropUnregisters();
    std::map<int, std::string> publishEtags;

    // Presence (Presence.cpp)
    int addBuddy(int accountId, const std::string& uri, bool subscribe, int* buddyId);
    int deleteBuddy(int buddyId);
    int answerCallWithVideo(int callId, int code, int videoCount, const HeaderList& headers);
    // Starts (on) or ends (off) the presence subscription of a buddy.
    int subscribeBuddy(int buddyId, bool subscribe);
    int startBuddySubscription(BuddySlot& buddy);
    int setOnline(int accountId, bool online, const std::string& note);
    int publishStatus(int accountId, bool online, const std::string& note);
    static bool onSubscribe(const struct sip_msg* msg, void* arg);
    static void onBuddyNotify(struct sip* sip, const struct sip_msg* msg, void* arg);
    static void onBuddyClose(int err, const struct sip_msg* msg, const struct sipevent_substate* substate,
                             void* arg);
    static void onWatcherClose(int err, const struct sip_msg* msg, void* arg);
    void notifyWatcher(Watcher& watcher);

    // Requests outside sessions (Endpoint.cpp)
    static bool onFirstLook(const struct sip_msg* msg, void* arg);
    static bool onRequest(const struct sip_msg* msg, void* arg);
    // Answers a request lacking a mandatory header (400) or requiring an
    // extension (420); true when the request was refused (RequestScreening.cpp).
    bool refuseMalformed(const struct sip_msg* msg);
    void widenUdpReceiveBuffer(struct udp_sock* sock);
    static void setNoDelay(const struct sip_msg* msg);
};

// "Name: value\r\n" for every header; false when a name or value would break the message.
bool formatHeaders(const HeaderList& headers, std::string* text);
HeaderList headersOf(const struct sip_msg* msg);
std::string bodyOf(const struct sip_msg* msg);
std::string contentTypeOf(const struct sip_msg* msg);
std::string userOfUri(const std::string& uri);
std::string hostOfUri(const std::string& uri);
std::string pidfDocument(const std::string& entity, bool online, const std::string& note);
bool parsePidf(const std::string& body, BuddyStatus* status, std::string* note);

}  // namespace lumoro::stack
