#pragma once
// The hand-off between the SIP stack and whatever carries a call's media.
//
// The stack owns signalling and the SDP session envelope (v=, o=, s=, c=, t=);
// the media handler owns every media section ("m=" line and the attributes
// below it). The stack never opens media sockets itself.
//
// Every method is called on the stack thread (see StackLoop), so a handler
// that uses libre sockets (rtp_listen, udp_listen, timers) may create them
// directly inside these calls: they belong to the stack thread's poll loop.
// A handler must not block: calls of all accounts share this one thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumoro::stack {

struct SdpText;

// The stack thread's loop, for media that needs to run work there (libre
// sockets and timers are only valid on the thread that created them).
class StackLoop {
public:
    virtual ~StackLoop() = default;
    // Runs `work` on the stack thread soon; safe from any thread.
    virtual void post(std::function<void()> work) = 0;
    // True on the stack thread itself.
    virtual bool isStackThread() const = 0;
};

// Why the stack asks for local media sections.
enum class SdpPurpose {
    InitialOffer,   // outgoing INVITE
    InitialAnswer,  // answer to the offer of an incoming INVITE
    ReOffer,        // an offer inside an established call (hold, unhold, re-INVITE without SDP)
    ReAnswer,       // answer to an offer received inside an established call
};

// What the stack knows when it asks for media sections.
struct MediaRequest {
    int callId = -1;
    SdpPurpose purpose = SdpPurpose::InitialOffer;
    // Local address to advertise (the SIP transport's address towards the peer).
    std::string localAddress;
    // The full remote SDP when answering; empty for offers.
    std::string remoteSdp;
    // `remoteSdp` as the stack has already read it, when it has (null
    // otherwise). Valid only during the call; it spares a handler reading
    // the same offer again on every incoming call.
    const SdpText* remoteOffer = nullptr;
    // The call is on hold locally: offer audio and video as "sendonly"
    // (or "inactive" when the peer holds too).
    bool localHold = false;
    // Video lines wanted in an offer. An offer inside a call keeps the
    // call's video lines (and adds one only when a stream is added); the
    // initial offer carries the call's own count (0 audio only, 1 main,
    // 2 main + slides).
    int videoCount = 2;
    // In an offer inside a call: the video lines (by their order) that either
    // side refused, offered again with port 0 and given no stream.
    std::vector<bool> closedVideoLines;
    bool videoLineClosed(int index) const {
        return index >= 0 && size_t(index) < closedVideoLines.size() && closedVideoLines[size_t(index)];
    }
    // Audio lines use ICE (peer-to-peer audio) / video lines may use ICE.
    // Decided by the stack from the process-wide switches and, for an
    // incoming offer, from that offer's ice-ufrag/ice-pwd.
    bool audioIce = false;
    bool videoIce = true;
    // The camera of the call's account (-1: the default camera), for the
    // video lines that open with this request and no device of their own.
    int captureDevice = -1;
};

// The answer of the handler to a MediaRequest.
struct MediaSections {
    // 0 on success. For an answer: 415-style refusal when nothing in the
    // remote offer can be used (no common audio codec); the stack then
    // refuses an initial INVITE with 415 and a re-INVITE with 488, keeping
    // the call.
    int status = 0;
    // The "m=" sections, each line ending in "\r\n".
    std::string text;
};

// One negotiated media line, as the stack reports it in a call's info.
struct MediaLineInfo {
    int index = 0;
    std::string type;       // "audio", "video", ...
    int subType = 0;        // video only: 0 not marked, 1 main, 2 slides
    std::string direction;  // "sendrecv", "sendonly", "recvonly", "inactive"
    bool active = false;    // port not 0 in both offer and answer
    // Video only, filled by the media handler: the incoming window's id
    // (-1 none) and the capture device of the line (-3 when it captures nothing).
    int windowId = -1;
    int captureDevice = -3;
};

// The parameter of a call's video stream operation.
struct VideoStreamParam {
    int mediaIndex = -1;              // -1: the first video line
    std::string direction = "sendrecv";
    int captureDevice = -1;           // -1: the account's
};

// Video stream operations of a call (Endpoint::callSetVidStrm).
enum class VideoStreamOp {
    Add = 1,
    Remove = 2,
    ChangeDirection = 3,
    ChangeCaptureDevice = 4,
    StartTransmit = 5,
    StopTransmit = 6,
    SendKeyFrame = 7,
    AddSlides = 8,
};

class CallMediaHandler {
public:
    virtual ~CallMediaHandler() = default;

    // Local media sections for an offer or an answer.
    virtual MediaSections localMedia(const MediaRequest& request) = 0;

    // Offer and answer are both known (initial negotiation, a re-INVITE, hold
    // or unhold): start the call's media, or change it to the new SDP.
    // `first` is true for the first negotiation of the call.
    virtual void mediaUpdate(int callId, const std::string& localSdp, const std::string& remoteSdp,
                             bool first) = 0;

    // The call ended: release everything the call's media holds.
    virtual void mediaStop(int callId) = 0;

    // A peer asked for a video key frame (SIP INFO "picture_fast_update"):
    // every video stream of the call should send one. Answer false when the
    // call has no video stream to ask.
    virtual bool requestKeyFrame(int callId) = 0;

    // Sends RFC 4733 digits on the call's audio stream. Answers a stack
    // status code (0 success, 70013 when the call has no audio stream).
    virtual int sendDtmf(int callId, const std::string& digits) = 0;

    // Packet loss of the call's audio stream (70004 when it has none).
    virtual int audioLossRate(int callId) = 0;
    virtual double averageAudioLossRate(int callId) = 0;

    // Adds what the media knows of the call's lines (windows, capture devices).
    virtual void describeMedia(int callId, std::vector<MediaLineInfo>& lines) {}
    // A video stream operation on a line of the call, before any offer it
    // needs: Add and AddSlides say which capture device the line to be
    // offered next uses; Remove and ChangeDirection mark the line for the
    // next offer; the others act at once. Answers a stack status.
    virtual int videoStreamOperation(int callId, VideoStreamOp op, const VideoStreamParam& param) { return 70013; }
};

// The handler used until a real media core is attached: one audio line
// (PCMU, PCMA, telephone-event) and up to two H.264 video lines marked
// "a=content:main" and "a=content:slides". It negotiates but sends no RTP.
std::unique_ptr<CallMediaHandler> makeSignallingOnlyMediaHandler();

}  // namespace lumoro::stack
