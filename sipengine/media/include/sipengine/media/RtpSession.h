#pragma once
// RTP and RTCP for one media line over two UDP sockets (even RTP port, RTCP
// on the next one). A receive thread of its own reads both sockets; sends go
// out from the caller's thread (the media clock). Datagrams on the RTP socket
// that are not RTP (STUN, TURN channel data) go to the transport hook, so ICE
// and TURN share the port with the media.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sipengine/media/SrtpContext.h"
#include "sipengine/media/UdpSocket.h"

namespace lumoro::media {

struct RtpPacket {
    uint8_t payloadType = 0;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    std::vector<uint8_t> payload;
};

// Parses an RTP packet (version 2, CSRCs, header extension, padding);
// false for anything malformed.
bool parseRtp(const uint8_t* data, size_t size, RtpPacket& packet);
std::vector<uint8_t> buildRtp(const RtpPacket& packet);

struct RtpStats {
    uint64_t sent = 0;
    uint64_t received = 0;
    uint64_t expected = 0;    // from the highest sequence seen
    uint64_t lost = 0;
    uint64_t malformed = 0;   // including SRTP authentication failures
    uint64_t rtcpSent = 0;
    uint64_t rtcpReceived = 0;
    uint64_t keyFrameRequestsReceived = 0;  // PLI and FIR
    double jitterMs = 0;
    int currentLossPercent = 0;   // over the last report interval
    double averageLossPercent = 0;  // since the stream started
};

class RtpSession {
public:
    using PacketHandler = std::function<void(const RtpPacket&)>;
    // Sees every datagram of the RTP socket that the transport hook does not
    // consume, as it arrived (any length, not yet parsed), with its sender.
    using DatagramHandler = std::function<void(const uint8_t* data, size_t size, const NetAddress& from)>;
    // Answers true when it consumed the datagram.
    using TransportHook = std::function<bool(const uint8_t* data, size_t size, const NetAddress& from)>;
    // Replaces the plain sendto, e.g. to send through a TURN relay.
    using Sender = std::function<bool(const NetAddress& to, const uint8_t* data, size_t size)>;

    RtpSession();
    ~RtpSession();
    RtpSession(const RtpSession&) = delete;
    RtpSession& operator=(const RtpSession&) = delete;

    // Binds an even port in [portMin, portMax] (0, 0: any free pair).
    bool open(const std::string& host, uint16_t portMin, uint16_t portMax, std::string& error);
    NetAddress localRtp() const { return rtp_.localAddress(); }
    NetAddress localRtcp() const { return rtcp_.localAddress(); }
    UdpSocket& rtpSocket() { return rtp_; }

    void setRemote(const NetAddress& rtp, const NetAddress& rtcp);
    NetAddress remoteRtp() const;
    bool enableSrtp(const std::string& txKey, const std::string& rxKey, std::string& error);
    void setPacketHandler(PacketHandler handler);
    // Takes the place of the packet handler while set (null: parsed packets again).
    void setDatagramHandler(DatagramHandler handler);
    void setTransportHook(TransportHook hook);
    void setSender(Sender sender);
    // Called every receive-loop turn (at least every 20 ms), on the receive thread.
    void setPeriodic(std::function<void()> periodic);
    // Called on the receive thread for each key-frame request in the peer's
    // RTCP (picture loss indication, full intra request).
    void setKeyFrameRequestHandler(std::function<void()> handler);
    // Gives datagrams that arrived through a relay back to the RTP path.
    void deliver(const uint8_t* data, size_t size);

    void start();
    void stop();
    bool send(uint8_t payloadType, bool marker, uint32_t timestamp, const std::vector<uint8_t>& payload);
    // A packet beside the media (control records): sequence 0, outside the
    // media's numbering, so the peer's jitter buffer sees no gap.
    bool sendUnsequenced(uint8_t payloadType, bool marker, uint32_t timestamp, const std::vector<uint8_t>& payload);
    bool sendRaw(const NetAddress& to, const uint8_t* data, size_t size);
    RtpStats stats() const;
    uint32_t ssrc() const { return ssrc_; }
    void setClockRate(unsigned rate) { clockRate_ = rate ? rate : 8000; }
    // Time between our RTCP reports (5 s unless changed).
    void setRtcpInterval(std::chrono::milliseconds interval) { rtcpInterval_ = interval; }

private:
    void receiveLoop();
    void handleRtp(std::vector<uint8_t> datagram);
    // False when no datagram handler is set.
    bool handleDatagram(const uint8_t* data, size_t size, const NetAddress& from);
    void handleRtcp(const uint8_t* data, size_t size);
    void maybeSendRtcp();
    std::vector<uint8_t> buildReport();

    UdpSocket rtp_;
    UdpSocket rtcp_;
    mutable std::mutex mutex_;
    NetAddress remoteRtp_;
    NetAddress remoteRtcp_;
    SrtpContext srtpTx_;
    SrtpContext srtpRx_;
    PacketHandler packetHandler_;
    DatagramHandler datagramHandler_;
    TransportHook transportHook_;
    Sender sender_;
    std::function<void()> periodic_;
    std::function<void()> keyFrameRequested_;
    std::atomic<bool> running_{false};
    std::thread thread_;
    uint32_t ssrc_;
    uint16_t sequence_;
    uint32_t lastTimestamp_ = 0;
    uint64_t octetsSent_ = 0;
    // receive statistics
    bool haveSequence_ = false;
    uint32_t baseSequence_ = 0;
    uint32_t maxExtended_ = 0;
    uint64_t intervalExpected_ = 0;
    uint64_t intervalReceived_ = 0;
    double transitJitter_ = 0;
    int64_t lastTransit_ = 0;
    uint32_t remoteSsrc_ = 0;
    unsigned clockRate_ = 8000;
    std::atomic<std::chrono::milliseconds> rtcpInterval_{std::chrono::seconds(5)};
    std::chrono::steady_clock::time_point lastReport_;
    RtpStats stats_;
};

}  // namespace lumoro::media
