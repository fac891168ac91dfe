#pragma once
// The SIP user agent: one stack thread running libre's poll loop, an account
// table, 36 call slots, the pager, buddies and NAT type detection.
//
// Every operation may be called from any thread; it runs on the stack thread
// and answers a status (0 success, 70004 invalid argument, 70010 too many,
// 70013 invalid operation). Callbacks run on the stack thread and may call
// the operations again directly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sipengine/stack/CallMediaHandler.h"
#include "sipengine/stack/StackTypes.h"
#include "sipengine/stack/StatusCodes.h"

namespace lumoro::stack {

struct TransportConfig {
    Transport type = Transport::Udp;
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 0;        // 0: any free port (see Endpoint::localPort)
    // TLS: a PEM file with a certificate and its key, needed only to accept
    // TLS connections; a client's connections need none.
    std::string certFile;
    // TLS: the CAs a server's certificate must chain to; empty: the system's
    // trust store. Its certificate must also be issued for the host of an
    // account's outbound proxy (its registrar without one); any other ends
    // the handshake before a request is sent (RegistrationInfo::tlsRefusal).
    std::string caFile;
};

struct EndpointConfig {
    std::vector<TransportConfig> transports{TransportConfig{}};
    std::string userAgent;  // User-Agent and Server text; empty: neither header is sent
    // Milliseconds of a monotonic clock; the key-frame request pacing reads it.
    std::function<int64_t()> clockMs;
    // How long a stop waits for the registrar to answer the un-REGISTERs
    // (challenges and all) and the rest still on the wire before it closes
    // regardless; a stop whose requests are all answered ends at once, and
    // one whose registrar never answered waits 300 ms at most.
    int closeWaitMs = 2000;
};

struct AccountConfig {
    std::string idUri;          // "sip:alice@example.test"
    std::string registrarUri;   // "sip:127.0.0.1:5060;transport=tcp"; empty: no registration
    std::string proxyUri;       // outbound proxy for requests outside a dialog (optional)
    std::string authUser;       // digest user name (default: the user part of idUri)
    std::string password;
    std::string realm = "*";    // "*" answers every realm
    uint32_t regExpiry = 600;
    HeaderList regHeaders;      // extra headers on REGISTER
    std::string instanceId;     // outbound instance id ("urn:uuid:..."): "+sip.instance" of the REGISTER's Contact
    bool registerOnAdd = true;
    // Cameras of the account's video lines: -1 the default one; the
    // secondary device feeds an added slides line (0: the capture device).
    int videoCaptureDevice = -1;
    int videoSecondaryCaptureDevice = -1;
};

struct EndpointCallbacks {
    std::function<void(const IncomingCall&)> onIncomingCall;
    std::function<void(int callId, const CallEvent&)> onCallState;
    std::function<void(int callId)> onCallMediaState;
    std::function<void(const RegistrationInfo&)> onRegState;
    // Asked first for every MESSAGE received; onPager hears only of those it
    // answers 200 (without it every MESSAGE is taken).
    std::function<PagerReply(const PagerMessage&)> screenPager;
    std::function<void(const PagerMessage&)> onPager;
    std::function<void(const PagerStatus&)> onPagerStatus;
    std::function<void(const BuddyState&)> onBuddyState;
    // A buddy's subscription changed state ("ACTIVE", "TERMINATED") for the
    // event package named; `rxInfo` describes the received message that
    // caused it ("Request msg NOTIFY/cseq=2"), empty when none did.
    std::function<void(int buddyId, const std::string& subState, const std::string& eventName,
                       const std::string& rxInfo)>
        onBuddySubscriptionState;
    // Detection finished: type number, name, 0 or the errno of a failure.
    std::function<void(int natType, const std::string& name, int status)> onNatDetect;
    // A REFER arrived in a call; answer the status to give it (202 accepts).
    std::function<int(int callId, const std::string& referTo)> onTransferRequest;
    std::function<void(const TransferStatus&)> onTransferStatus;
};

class Endpoint {
public:
    Endpoint();
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    // Starts the stack thread and its transports. `media` may be null: the
    // signalling-only handler is used then.
    int start(const EndpointConfig& config, EndpointCallbacks callbacks,
              std::unique_ptr<CallMediaHandler> media = nullptr);
    // Ends every call, unregisters, closes the transports and the thread.
    int stop();
    bool running() const;
    StackLoop& loop();
    uint16_t localPort(Transport transport) const;

    // Accounts
    int accAdd(const AccountConfig& config, int* accountId);
    int accDel(int accountId);
    // Registers (renew) or unregisters. `refreshNatHeader` 1 replaces the
    // registration's custom headers by a fresh "X-nat" alone, when a NAT type is known.
    int accSetRegistration(int accountId, bool renew, int refreshNatHeader = 0);
    bool accIsValid(int accountId) const;

    // Calls
    int callMake(int accountId, const std::string& uri, const HeaderList& headers, int* callId,
                 int videoCount = 2);
    int callAnswer(int callId, int code, const HeaderList& headers = {}, const std::string& reason = {});
    // Answers accepting at most `videoCount` of the offered video lines (the
    // others are refused with port 0); more than were offered changes nothing.
    int callAnswerWithVideo(int callId, int code, int videoCount, const HeaderList& headers = {});
    int callHangup(int callId, int code = 0, const HeaderList& headers = {});
    int callHold(int callId);
    int callReinvite(int callId, bool unhold);
    int callXfer(int callId, const std::string& destination);
    // Final result of a transfer this side accepted: sent to the transferor as a sipfrag.
    int callXferNotify(int callId, int statusCode);
    int callDialDtmf(int callId, const std::string& digits);
    int callSendInfo(int callId, const std::string& contentType, const std::string& body);
    int callGetInfo(int callId, CallInfo* info) const;
    int callCount() const;
    int callSetAsPrimary(int callId, int primary);
    // Video stream operations 1-8 (VideoStreamOp); `param` may be null.
    // 70004 for operation 0 or a bad call id, 70013 above 8, 70010 when an
    // added line would pass 36 media lines.
    int callSetVidStrm(int callId, int op, const VideoStreamParam* param = nullptr);
    // The account's capture device for calls made after it.
    int accSetVideoCaptureDevice(int accountId, int captureDevice, int secondaryCaptureDevice);
    int audioLossRate(int callId);
    double averageAudioLossRate(int callId);

    // SIP INFO media control
    int sendOrientationChangeNotify(int callId, bool landscape);
    // Sends a key-frame request unless the last one (by `lastRequestMs`) is
    // under 3000 ms old; updates `lastRequestMs` whenever it tries.
    int requestKeyframe(int callId, int64_t& lastRequestMs);
    int mediaApplyXmlControl(int callId, const std::string& body);

    // Pager: MESSAGE outside a call; the result arrives in onPagerStatus.
    int sendPager(int accountId, const std::string& toUri, const std::string& contentType,
                  const std::string& body, uint64_t token = 0);

    // Presence
    int buddyAdd(int accountId, const std::string& uri, bool subscribe, int* buddyId);
    int buddyDel(int buddyId);
    int buddySubscribe(int buddyId, bool subscribe);
    int buddyGetInfo(int buddyId, BuddyState* state) const;
    // Our own status as told to watchers that subscribed to us.
    int setOnlineStatus(int accountId, bool online, const std::string& note);
    // PUBLISH of our status to the account's presence agent.
    int publish(int accountId, bool online, const std::string& note);

    // STUN NAT type detection against "host:port"; the result goes to the
    // NAT type store and then to onNatDetect.
    int detectNat(const std::string& stunServer);

    class Impl;

private:
    static int statusFromErrnoPublic(int err);
    void sendUdpProbe();
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumoro::stack
