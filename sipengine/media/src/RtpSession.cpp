/*
 * Carries one RTP stream and its RTCP over a pair of sockets, with optional SRTP. A single receive
 * thread polls both sockets, hands packets to the installed handlers, runs the periodic work and
 * sends reports. Incoming RTP is unprotected, parsed and counted before the packet handler sees
 * it, unless a datagram handler takes it raw. mutex_ guards the remote addresses, handlers, SRTP
 * contexts and counters; handlers are copied under it and called after it is released, so that
 * they can call back into the session. The sockets need open() before start().
 */
#include "sipengine/media/RtpSession.h"

#include <arpa/inet.h>
#include <poll.h>

#include <cmath>
#include <random>

#include "platform/core/Log.h"
#include "platform/core/ThreadName.h"

namespace lumoro::media {
namespace {

constexpr size_t kMaxDatagram = 2048;
constexpr int kPeriodicTurnMs = 20;
// Also bounds how long stop() waits on an idle line, since it does not wake poll().
constexpr int kQuietTurnMs = 100;

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
void put32(std::vector<uint8_t>& v, uint32_t x) { for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s)); }
void put16(std::vector<uint8_t>& v, uint16_t x) { v.push_back(static_cast<uint8_t>(x >> 8)); v.push_back(static_cast<uint8_t>(x)); }

// The top two bits hold the version, 2 for RTP, so first bytes 0x80 to 0xbf pass; STUN messages
// start with two zero bits and do not.
bool looksLikeRtp(const uint8_t* data, size_t size) { return size >= 12 && (data[0] & 0xc0) == 0x80; }

}  // namespace

// Checks each length before reading past it and fills packet only after the last check, so a false
// return leaves it unchanged.
bool parseRtp(const uint8_t* data, size_t size, RtpPacket& packet)
{
    if (!looksLikeRtp(data, size)) return false;
    const bool padding = data[0] & 0x20;
    const bool extension = data[0] & 0x10;
    const size_t csrcs = data[0] & 0x0f;
    size_t offset = 12 + 4 * csrcs;
    if (offset > size) return false;
    if (extension) {
        if (offset + 4 > size) return false;
        // The extension length counts 32-bit words after its own 4-byte header: two CSRCs and one
        // extension word give 12 + 8 + 4 + 4 = 28.
        offset += 4 + 4 * static_cast<size_t>(be16(data + offset + 2));
        if (offset > size) return false;
    }
    size_t end = size;
    if (padding) {
        const size_t pad = data[size - 1];
        // The last byte counts the padding, itself included, so 0 is invalid. With 180 bytes,
        // offset 12 and padding 8, the payload is 160 bytes.
        if (pad == 0 || offset + pad > size) return false;
        end -= pad;
    }
    packet.marker = data[1] & 0x80;
    packet.payloadType = data[1] & 0x7f;
    packet.sequence = be16(data + 2);
    packet.timestamp = be32(data + 4);
    packet.ssrc = be32(data + 8);
    packet.payload.assign(data + offset, data + end);
    return true;
}

std::vector<uint8_t> buildRtp(const RtpPacket& packet)
{
    std::vector<uint8_t> out;
    out.reserve(12 + packet.payload.size());
    out.push_back(0x80);
    out.push_back(static_cast<uint8_t>((packet.marker ? 0x80 : 0) | (packet.payloadType & 0x7f)));
    put16(out, packet.sequence);
    put32(out, packet.timestamp);
    put32(out, packet.ssrc);
    out.insert(out.end(), packet.payload.begin(), packet.payload.end());
    return out;
}

RtpSession::RtpSession()
{
    std::random_device device;
    ssrc_ = device();
    sequence_ = static_cast<uint16_t>(device());
    // Construction counts as a report, so the first real one waits a full interval.
    lastReport_ = std::chrono::steady_clock::now();
}

RtpSession::~RtpSession()
{
    stop();
}

// RTP takes an even port and RTCP the odd one above it; when the second bind fails, the first
// socket is closed before the next try.
bool RtpSession::open(const std::string& host, uint16_t portMin, uint16_t portMax, std::string& error)
{
    if (portMin == 0) {
        // Any free pair: let the system pick an RTP port and try the next one for RTCP.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (!rtp_.bind(host, 0, error)) return false;
            const uint16_t port = rtp_.localAddress().port;
            if (port % 2 == 0 && port < 65535 && rtcp_.bind(host, port + 1, error)) return true;
            rtp_.close();
        }
        error = "no free RTP/RTCP port pair";
        return false;
    }
    // An odd minimum is rounded up: 10001 to 10006 tries 10002 and 10004. 32 bits keep port + 1
    // from wrapping at 65535.
    for (uint32_t port = portMin + (portMin & 1); port + 1 <= portMax; port += 2) {
        std::string ignored;
        if (rtp_.bind(host, static_cast<uint16_t>(port), ignored)) {
            if (rtcp_.bind(host, static_cast<uint16_t>(port + 1), ignored)) return true;
            rtp_.close();
        }
    }
    error = "no free RTP/RTCP port pair in " + std::to_string(portMin) + "-" + std::to_string(portMax);
    return false;
}

void RtpSession::setRemote(const NetAddress& rtp, const NetAddress& rtcp)
{
    std::lock_guard lock(mutex_);
    remoteRtp_ = rtp;
    remoteRtcp_ = rtcp;
}

NetAddress RtpSession::remoteRtp() const
{
    std::lock_guard lock(mutex_);
    return remoteRtp_;
}

bool RtpSession::enableSrtp(const std::string& txKey, const std::string& rxKey, std::string& error)
{
    std::lock_guard lock(mutex_);
    return srtpTx_.start(SrtpContext::Direction::Outbound, txKey, error) &&
           srtpRx_.start(SrtpContext::Direction::Inbound, rxKey, error);
}

void RtpSession::setPacketHandler(PacketHandler handler)
{
    std::lock_guard lock(mutex_);
    packetHandler_ = std::move(handler);
}

void RtpSession::setDatagramHandler(DatagramHandler handler)
{
    std::lock_guard lock(mutex_);
    datagramHandler_ = std::move(handler);
}

// Returns false when no handler is set, which sends the caller on to its own path. A taken
// datagram counts as received but skips SRTP, parsing and the sequence tracking.
bool RtpSession::handleDatagram(const uint8_t* data, size_t size, const NetAddress& from)
{
    DatagramHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (!datagramHandler_) return false;
        handler = datagramHandler_;
        ++stats_.received;
    }
    handler(data, size, from);
    return true;
}

void RtpSession::setTransportHook(TransportHook hook)
{
    std::lock_guard lock(mutex_);
    transportHook_ = std::move(hook);
}

void RtpSession::setSender(Sender sender)
{
    std::lock_guard lock(mutex_);
    sender_ = std::move(sender);
}

// The work runs on the receive thread once per turn, so slow work here delays incoming packets.
void RtpSession::setPeriodic(std::function<void()> periodic)
{
    std::lock_guard lock(mutex_);
    periodic_ = std::move(periodic);
}

void RtpSession::start()
{
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] { receiveLoop(); });
}

void RtpSession::stop()
{
    if (!running_.exchange(false)) return;
    // Joins the receive thread, so a handler running on that thread must not call stop().
    if (thread_.joinable()) thread_.join();
}

bool RtpSession::sendRaw(const NetAddress& to, const uint8_t* data, size_t size)
{
    Sender sender;
    {
        std::lock_guard lock(mutex_);
        sender = sender_;
    }
    return sender ? sender(to, data, size) : rtp_.sendTo(to, data, size);
}

bool RtpSession::send(uint8_t payloadType, bool marker, uint32_t timestamp, const std::vector<uint8_t>& payload)
{
    NetAddress to;
    std::vector<uint8_t> datagram;
    {
        std::lock_guard lock(mutex_);
        if (!remoteRtp_.valid()) return false;
        to = remoteRtp_;
        // Numbering and protecting under one lock keeps the SRTP context in sequence order; a
        // failed protect still uses up a number.
        datagram = buildRtp({payloadType, marker, sequence_++, timestamp, ssrc_, payload});
        if (srtpTx_.active() && !srtpTx_.protect(datagram)) return false;
        lastTimestamp_ = timestamp;
        // Payload bytes only, without header or SRTP tag, as the sender report's octet count
        // requires.
        octetsSent_ += payload.size();
        ++stats_.sent;
    }
    return sendRaw(to, datagram.data(), datagram.size());
}

bool RtpSession::sendUnsequenced(uint8_t payloadType, bool marker, uint32_t timestamp,
                                 const std::vector<uint8_t>& payload)
{
    NetAddress to;
    std::vector<uint8_t> datagram;
    {
        std::lock_guard lock(mutex_);
        if (!remoteRtp_.valid()) return false;
        to = remoteRtp_;
        // Sequence 0 is fixed, and sequence_, lastTimestamp_ and the sent counters stay as they
        // are, so sender reports do not show this packet.
        datagram = buildRtp({payloadType, marker, 0, timestamp, ssrc_, payload});
        if (srtpTx_.active() && !srtpTx_.protect(datagram)) return false;
    }
    return sendRaw(to, datagram.data(), datagram.size());
}

// A second way in beside receiveLoop(): it bypasses the transport hook, and non-RTP data without a
// datagram handler is dropped uncounted.
void RtpSession::deliver(const uint8_t* data, size_t size)
{
    // What a relay hands back came from the peer it was permitted for.
    if (handleDatagram(data, size, remoteRtp())) return;
    if (looksLikeRtp(data, size)) handleRtp(std::vector<uint8_t>(data, data + size));
}

void RtpSession::handleRtp(std::vector<uint8_t> datagram)
{
    PacketHandler handler;
    RtpPacket packet;
    {
        std::lock_guard lock(mutex_);
        // Unprotecting comes first, so a packet that fails it cannot move the sequence, jitter or
        // SSRC state.
        if (srtpRx_.active() && !srtpRx_.unprotect(datagram)) {
            ++stats_.malformed;
            return;
        }
        if (!parseRtp(datagram.data(), datagram.size(), packet)) {
            ++stats_.malformed;
            return;
        }
        ++stats_.received;
        ++intervalReceived_;
        remoteSsrc_ = packet.ssrc;
        // Extended sequence numbers (RFC 3550 A.1, without probation).
        if (!haveSequence_) {
            haveSequence_ = true;
            baseSequence_ = maxExtended_ = packet.sequence;
        } else {
            const uint16_t maxLow = static_cast<uint16_t>(maxExtended_);
            // The signed 16-bit difference copes with wrap: after 65534, sequence 2 gives +4 and
            // the maximum becomes 65538, while a late 65533 gives a negative value and changes
            // nothing.
            const int16_t delta = static_cast<int16_t>(packet.sequence - maxLow);
            if (delta > 0) maxExtended_ += static_cast<uint32_t>(delta);
        }
        stats_.expected = maxExtended_ - baseSequence_ + 1;
        // First 100, highest 109 and 8 received give 10 expected and 2 lost. Duplicates can push
        // received above expected, which counts as no loss.
        stats_.lost = stats_.expected > stats_.received ? stats_.expected - stats_.received : 0;
        const auto nowUnits = static_cast<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                       std::chrono::steady_clock::now().time_since_epoch())
                                                       .count() *
                                                   clockRate_ / 1000000);
        // The sender's clock offset is unknown, so transit means nothing alone; only its change
        // between packets does. At 48000 Hz a packet 10 ms late gives d = 480, which moves a
        // jitter of 0 to 30 units, or 0.625 ms.
        const int64_t transit = nowUnits - packet.timestamp;
        if (lastTransit_ != 0) {
            const double d = std::abs(static_cast<double>(transit - lastTransit_));
            transitJitter_ += (d - transitJitter_) / 16.0;
        }
        lastTransit_ = transit;
        stats_.jitterMs = transitJitter_ * 1000.0 / clockRate_;
        handler = packetHandler_;
    }
    if (handler) handler(packet);
}

namespace {

constexpr uint8_t kRtcpFullIntraRequest = 192;  // the old form, before feedback packets
constexpr uint8_t kRtcpPayloadFeedback = 206;
constexpr uint8_t kFeedbackPictureLoss = 1;
constexpr uint8_t kFeedbackFullIntra = 4;

// The key-frame requests of a compound RTCP packet; a malformed part ends the walk.
int keyFrameRequestsIn(const std::vector<uint8_t>& packet)
{
    int requests = 0;
    for (size_t at = 0; at + 4 <= packet.size();) {
        if ((packet[at] & 0xc0) != 0x80) break;
        // The length field counts 32-bit words less one: 2 means 12 bytes. The result is at least
        // 4, so the walk moves on each time.
        const size_t length = (size_t(packet[at + 2]) << 8 | packet[at + 3]) * 4 + 4;
        if (at + length > packet.size()) break;
        const uint8_t type = packet[at + 1], format = packet[at] & 0x1f;
        if (type == kRtcpFullIntraRequest ||
            (type == kRtcpPayloadFeedback && (format == kFeedbackPictureLoss || format == kFeedbackFullIntra)))
            ++requests;
        at += length;
    }
    return requests;
}

}  // namespace

void RtpSession::setKeyFrameRequestHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    keyFrameRequested_ = std::move(handler);
}

void RtpSession::handleRtcp(const uint8_t* data, size_t size)
{
    std::function<void()> handler;
    int requests = 0;
    {
        std::lock_guard lock(mutex_);
        std::vector<uint8_t> packet(data, data + size);
        if (srtpRx_.active() && !srtpRx_.unprotectRtcp(packet)) {
            ++stats_.malformed;
            return;
        }
        // Reports are counted only; loss figures come from our own receive side.
        if (packet.size() >= 8 && (packet[0] & 0xc0) == 0x80 && packet[1] >= 200 && packet[1] <= 204)
            ++stats_.rtcpReceived;
        requests = keyFrameRequestsIn(packet);
        stats_.keyFrameRequestsReceived += uint64_t(requests);
        handler = keyFrameRequested_;
    }
    if (handler)
        for (int i = 0; i < requests; ++i) handler();
}

// mutex_ must be held. Each call closes the loss interval, so it must be made once per report.
std::vector<uint8_t> RtpSession::buildReport()
{
    // A sender report with one reception block for the peer's stream.
    std::vector<uint8_t> out;
    const bool block = haveSequence_;
    out.push_back(static_cast<uint8_t>(0x80 | (block ? 1 : 0)));
    out.push_back(200);
    // Length in words less one: 28 bytes without the block give 6, 52 with it give 12.
    put16(out, static_cast<uint16_t>(block ? 12 : 6));
    put32(out, ssrc_);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    put32(out, static_cast<uint32_t>(micros / 1000000 + 2208988800ull));
    put32(out, static_cast<uint32_t>((micros % 1000000) * 4294967296ull / 1000000));
    put32(out, lastTimestamp_);
    put32(out, static_cast<uint32_t>(stats_.sent));
    put32(out, static_cast<uint32_t>(octetsSent_));
    if (block) {
        const uint64_t expected = stats_.expected;
        const uint64_t intervalExpected = expected - intervalExpected_;
        const uint64_t intervalLost = intervalExpected > intervalReceived_ ? intervalExpected - intervalReceived_ : 0;
        // Loss since the previous report, in 256ths: 50 expected and 48 received give 512 / 50 =
        // 10, and 4 percent on the next line.
        const uint8_t fraction = intervalExpected ? static_cast<uint8_t>((intervalLost << 8) / intervalExpected) : 0;
        stats_.currentLossPercent = intervalExpected ? static_cast<int>(intervalLost * 100 / intervalExpected) : 0;
        stats_.averageLossPercent = expected ? 100.0 * static_cast<double>(stats_.lost) / static_cast<double>(expected) : 0;
        intervalExpected_ = expected;
        intervalReceived_ = 0;
        put32(out, remoteSsrc_);
        // The fraction fills the top byte; the total is capped at the largest positive 24-bit
        // value.
        put32(out, (uint32_t(fraction) << 24) | (static_cast<uint32_t>(std::min<uint64_t>(stats_.lost, 0x7fffff))));
        put32(out, maxExtended_);
        put32(out, static_cast<uint32_t>(transitJitter_));
        // No sender report timing is kept, so the last-report and delay fields are zero and the
        // peer gets no round trip from them.
        put32(out, 0);
        put32(out, 0);
    }
    return out;
}

void RtpSession::maybeSendRtcp()
{
    NetAddress to;
    std::vector<uint8_t> report;
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport_ < rtcpInterval_.load() || !remoteRtcp_.valid()) return;
        // Set before protecting, so a failure waits a full interval instead of retrying each turn.
        lastReport_ = now;
        report = buildReport();
        if (srtpTx_.active() && !srtpTx_.protectRtcp(report)) return;
        to = remoteRtcp_;
        ++stats_.rtcpSent;
    }
    rtcp_.sendTo(to, report.data(), report.size());
}

void RtpSession::receiveLoop()
{
    plat::setCurrentThreadName("rtprecv");
    std::vector<uint8_t> buffer(kMaxDatagram);
    while (running_) {
        pollfd fds[2] = {{rtp_.fd(), POLLIN, 0}, {rtcp_.fd(), POLLIN, 0}};
        bool periodicSet = false;
        {
            std::lock_guard lock(mutex_);
            periodicSet = bool(periodic_);
        }
        // A line with periodic work (ICE checks, TURN refreshes) turns every 20 ms; others need not wake as often.
        const int ready = ::poll(fds, 2, periodicSet ? kPeriodicTurnMs : kQuietTurnMs);
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            NetAddress from;
            const int got = rtp_.receive(buffer.data(), buffer.size(), from, 0);
            if (got > 0) {
                TransportHook hook;
                {
                    std::lock_guard lock(mutex_);
                    hook = transportHook_;
                }
                const size_t size = static_cast<size_t>(got);
                // RTP is tested first and not shown to the transport hook; anything else goes to
                // the hook, then the datagram handler, and counts as malformed when neither takes
                // it.
                if (looksLikeRtp(buffer.data(), size)) {
                    if (!handleDatagram(buffer.data(), size, from))
                        handleRtp(std::vector<uint8_t>(buffer.begin(), buffer.begin() + got));
                } else if ((!hook || !hook(buffer.data(), size, from)) && !handleDatagram(buffer.data(), size, from)) {
                    std::lock_guard lock(mutex_);
                    ++stats_.malformed;
                }
            }
        }
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            NetAddress from;
            const int got = rtcp_.receive(buffer.data(), buffer.size(), from, 0);
            if (got > 0) handleRtcp(buffer.data(), static_cast<size_t>(got));
        }
        std::function<void()> periodic;
        {
            std::lock_guard lock(mutex_);
            periodic = periodic_;
        }
        if (periodic) periodic();
        maybeSendRtcp();
    }
}

RtpStats RtpSession::stats() const
{
    std::lock_guard lock(mutex_);
    RtpStats stats = stats_;
    // buildReport() refreshes the average only when a report is made, so it is worked out afresh
    // for the copy.
    if (stats.expected) stats.averageLossPercent = 100.0 * static_cast<double>(stats.lost) / static_cast<double>(stats.expected);
    return stats;
}

}  // namespace lumoro::media
