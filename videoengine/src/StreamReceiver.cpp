/*
 * Takes the peer's RTP packets, sorts them by payload type and turns the usable ones into decoder
 * input, relayed copies and requests for what is missing. Main video runs from onRxRtp through
 * onMainVideo, which feeds the parity decoder, into acceptVideo, where rebuilt packets join it,
 * and ends in countGapAndAdvance. Sub-streams take a shorter path with state kept per receiver,
 * and share queueNotice with main video. Requests are queued here, and StreamSender builds and
 * sends them. rx_ is used without a lock and so belongs to the thread that delivers packets, while
 * subLock_ guards the table of sub-stream receivers.
 */
#include "StreamReceiver.h"

#include <cstring>

#include "sipengine/video/VideoFrame.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/LossNotice.h"
#include "videoengine/SessionControl.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

// Signed distances from the last received number. With 5000 as the last, main video from 4000 to
// 5050 is taken as it comes, while 3999 or 5051 restarts the numbering. Sub-streams use the
// backward limit alone.
constexpr int kLateWindowBack = -1000;
constexpr int kLateWindowAhead = 50;
constexpr int kLongestGap = 50;  // at most 49 missing packets are asked for
constexpr uint32_t kLossInterval = 99;

bool isSubStreamPayload(uint8_t pt) { return pt >= kSubStreamFirstPayload && pt <= kSubStreamLastPayload; }

}  // namespace

StreamReceiver::StreamReceiver(ConferenceStream& stream) : stream_(stream), fec_(stream.decodingPayloadType()) {}

StreamReceiver::~StreamReceiver() = default;

void StreamReceiver::onRxRtp(const uint8_t* data, int size)
{
    if (size < 0) {
        vtracePeer("%s: %s [err:%d]", "vstdec", "RTP recv() error", size);
        return;
    }
    // Stamped before the length and quitting checks, so a packet refused by those still counts as
    // an arrival.
    rx_.lastPacketMs = video::steadyMs();
    stream_.decodedPictures().packetArrived(rx_.lastPacketMs);
    const size_t length = size_t(size);
    if (length < kRtpHeaderBytes) {
        stream_.count(StreamCounter::TooShort);
        return;
    }
    if (stream_.quitting()) {
        stream_.count(StreamCounter::DroppedQuitting);
        return;
    }
    const uint8_t decoding = stream_.decodingPayloadType();
    // The top bit of this byte is the RTP marker: 0xE1 gives payload type 97 with the marker set.
    uint8_t pt = data[1] & 0x7f;
    if (isSubStreamPayload(pt)) {
        onSubStream(data, length, pt);
        return;
    }
    if (pt == kAlternativeMainPayload) pt = decoding;
    const bool downstream = stream_.fields().isDownstream != 0;
    if (pt == decoding) {
        if (stream_.fields().showPrimary == 0 && stream_.fields().showAll == 1) {
            stream_.count(StreamCounter::HiddenMainVideo);
            return;
        }
        // lastPt still holds the previous kind of picture here, so coming back from desktop share
        // ends the keyframe wait that the share started.
        if (rx_.lastPt != decoding) stream_.fields().waitKeyframe = 0;
        rx_.lastPt = decoding;
    } else if (pt == kDesktopSharePayload) {
        onDesktopShare(data, length);
        return;
    } else if (pt == kControlPayload) {
        SessionControl::onControlPacket(stream_, data, length);
        // A packet of this type that does not look like a notice falls through, and acceptVideo
        // refuses it unless the leg is downstream.
        return;
    } else if (pt == kLossNoticePayload && looksLikeLossNotice(data, length)) {
        // Notices are heard on every leg: a downstream leg answers them from the relay store.
        onNotice(data, length);
        return;
    }
    if (downstream) {
        stream_.count(StreamCounter::DownstreamDropped);
        return;
    }
    onMainVideo(data, length, pt);
}

void StreamReceiver::onNotice(const uint8_t* data, size_t size)
{
    const auto notice = acceptedLossNotice(data, size);
    if (!notice) {
        stream_.count(StreamCounter::NoticesRefused);
        return;
    }
    stream_.count(StreamCounter::NoticesReceived);
    // The range is just queued: StreamSender::retransmitMissing pops it and looks the packets up,
    // so the receive thread does no resending.
    stream_.pushMissingRange(uint16_t(notice->first), uint16_t(notice->last));
}

void StreamReceiver::onDesktopShare(const uint8_t* data, size_t size)
{
    StreamFields& f = stream_.fields();
    const bool downstream = f.isDownstream != 0;
    if (f.showPrimary != 0 && f.showAll == 1) {
        vtrace(5, "on_desktop_share_passthrought, byte: %zu", size);
        const auto members = StreamGroup::shared().members();
        members->forEach([&](ConferenceStream& leg) {
            // The leg the share came from is left out, or its peer would get its own picture back.
            if (&leg == &stream_ || leg.fields().showAll != 1) return;
            if (!leg.sendPacket(data, size))
                vtrace(4, "on_desktop_share_passthrought, pjmedia_transport_send_rtp error: %d ", -1);
        });
    }
    if (f.showPrimary == 0 && f.showAll == 1) {
        if (size > spare_.size()) {
            vtracePeer("on_rx_rtp, desktop share packet too large: %zu", size);
            stream_.count(StreamCounter::BadHeader);
            return;
        }
        // Shown as the main picture: read as main video from here on.
        std::memcpy(spare_.data(), data, size);
        // Keeps the marker bit and swaps the type: with a decoding type of 97, 0xE4 becomes 0xE1.
        // The input is const, hence the copy in spare_.
        spare_[1] = uint8_t((data[1] & 0x80) | stream_.decodingPayloadType());
        // Just the first share packet after another kind starts the wait. lastPt is set before the
        // downstream return, so the switch is noted on those legs too.
        if (rx_.lastPt != kDesktopSharePayload) {
            vtrace(3, "decode_frame, wait for keyframe 1.5");
            f.waitKeyframe = 1;
        }
        rx_.lastPt = kDesktopSharePayload;
        if (downstream) {
            stream_.count(StreamCounter::DownstreamDropped);
            return;
        }
        onMainVideo(spare_.data(), size, stream_.decodingPayloadType());
        return;
    }
    if (downstream) {
        stream_.count(StreamCounter::DownstreamDropped);
        return;
    }
    onMainVideo(data, size, kDesktopSharePayload);
}

void StreamReceiver::onMainVideo(const uint8_t* data, size_t size, uint8_t pt)
{
    const uint8_t decoding = stream_.decodingPayloadType();
    if (pt == kParityPayload) {
        stream_.count(StreamCounter::ParityPackets);
        // An empty result means nothing could be rebuilt from this parity packet. A rebuilt packet
        // is passed on as ordinary main video, with the same duplicate and gap checks.
        const auto rebuilt = fec_.takeParity(data, size);
        if (rebuilt.empty()) return;
        stream_.count(StreamCounter::Rebuilt);
        acceptVideo(rebuilt.data(), rebuilt.size(), decoding);
        return;
    }
    if (pt == decoding) {
        // Must come before acceptVideo, which raises lastRecSeq to this number; afterwards an
        // in-order packet would no longer test as newer. Late and repeated packets are kept from
        // the parity decoder. The subtraction cannot underflow because onRxRtp has refused
        // anything shorter than a header.
        const uint16_t sequence = readU16(data + 2);
        if (!rx_.haveRecSeq || sequenceNewer(sequence, rx_.lastRecSeq))
            fec_.takeVideo(sequence, data + kRtpHeaderBytes, size - kRtpHeaderBytes);
    }
    acceptVideo(data, size, pt);
}

void StreamReceiver::askAgain(uint16_t sequence, uint8_t payloadType)
{
    // More than 8 packets lost in the last finished loss interval doubles the request, as the
    // request itself may be lost.
    const int times = rx_.resendLoss > 8 ? 2 : 1;
    for (int i = 0; i < times; ++i) {
        // The third value is the record flag. At 0, sendQueuedNotices does not enter the range in
        // requested() a second time.
        SendingRequest request{sequence, sequence, 0, uint8_t(rx_.lastPt == kDesktopSharePayload), payloadType};
        stream_.pushSendingRequest(request);
        stream_.count(StreamCounter::AskedAgain);
    }
}

void StreamReceiver::acceptVideo(const uint8_t* data, size_t size, uint8_t pt)
{
    const uint8_t decoding = stream_.decodingPayloadType();
    const uint16_t sequence = readU16(data + 2);
    if (pt == decoding) {
        // Catches a repeat of the packet seen just before. A copy that comes after other packets
        // passes here and is later found not to be newer.
        if (sequence == rx_.lastSeenSeq) {
            stream_.count(StreamCounter::Duplicates);
            return;
        }
        rx_.lastSeenSeq = sequence;
        stream_.requested().answer(sequence, [&](uint16_t again) { askAgain(again, kMainVideoPayload); });
    }
    RtpHeaderView header;
    if (const int status = decodeRtpHeader(data, size, header); status != 0) {
        vtracePeer("%s: %s [err:%d]", "vstdec", "RTP decode error", status);
        stream_.count(StreamCounter::BadHeader);
        return;
    }
    if (pt != decoding) {
        vtracePeer("Bad RTP pt %d (expecting %d)", pt, decoding);
        stream_.count(StreamCounter::BadPayloadType);
        return;
    }
    // Has to precede the test for newer: lateReset clears haveRecSeq, which makes this packet
    // count as newer and become the start of the new numbering.
    if (rx_.haveRecSeq) {
        const int distance = sequenceDistance(sequence, rx_.lastRecSeq);
        if (distance < kLateWindowBack || distance > kLateWindowAhead) lateReset(sequence);
    }
    const bool newer = !rx_.haveRecSeq || sequenceNewer(sequence, rx_.lastRecSeq);
    // Limited to newer packets, so a straggler from the former source cannot switch the SSRC back.
    // The first SSRC is stored further down and is not counted as a change.
    if (newer && rx_.havePeerSsrc && header.ssrc != rx_.peerSsrc) {
        vtracePeer("Changed RTP peer SSRC %u (previously %u)", header.ssrc, rx_.peerSsrc);
        rx_.peerSsrc = header.ssrc;
        stream_.count(StreamCounter::SsrcChanges);
    }
    // With showRemoteCam set the packet is neither decoded nor relayed, and lastRecSeq stays where
    // it was.
    if (stream_.fields().showRemoteCam) return;
    if (header.payloadLength > 0) {
        if (sequence < 100) vtrace(4, "on_rx_rtp, smaller seq: %d", sequence);
        if (rx_.maxRxTs == 0 || timestampNewer(header.timestamp, rx_.maxRxTs)) rx_.maxRxTs = header.timestamp;
        // A packet at or before the last decoded time stamp is too late for the decoder here, but
        // it is still relayed below, since a downstream leg may have use for it.
        if (rx_.lastDecodedTs == 0 || timestampNewer(header.timestamp, rx_.lastDecodedTs)) {
            media::RtpPacket packet;
            packet.payloadType = decoding;
            packet.marker = header.marker;
            packet.sequence = sequence;
            packet.timestamp = header.timestamp;
            packet.ssrc = header.ssrc;
            packet.payload.assign(data + header.payloadOffset, data + header.payloadOffset + header.payloadLength);
            stream_.decodePacket(packet);
            stream_.count(StreamCounter::QueuedForDecoding);
        }
        if (stream_.fields().isDownstream == 0) relayDownstream(data, size, sequence);
    }
    if (!rx_.havePeerSsrc) {
        rx_.havePeerSsrc = true;
        rx_.peerSsrc = header.ssrc;
    }
    // A packet older than the last decoded one leaves the loss figures and numbering alone; 0
    // means nothing has been decoded.
    if (rx_.lastDecodedSeq != 0 && sequenceNewer(rx_.lastDecodedSeq, sequence)) return;
    countGapAndAdvance(sequence, newer);
}

void StreamReceiver::countGapAndAdvance(uint16_t sequence, bool newer)
{
    if (newer) ++rx_.rxSeen;
    if (rx_.haveRecSeq) {
        // Measured before lastRecSeq moves. If 100 was last and 104 arrives, the distance is 4:
        // three packets are lost, rxSeen grows by 4 in all, and 101 to 103 are asked for. A late
        // arrival does not lower rxLost again, so the rate includes packets recovered afterwards.
        const int distance = sequenceDistance(sequence, rx_.lastRecSeq);
        if (distance >= 2 && distance <= kLongestGap) {
            const uint32_t missing = uint32_t(distance - 1);
            rx_.rxLost += missing;
            rx_.rxSeen += missing;
            stream_.count(StreamCounter::Lost, missing);
            queueNotice(uint16_t(rx_.lastRecSeq + 1), uint16_t(sequence - 1), 1, stream_.decodingPayloadType());
        }
    }
    // rxSeen includes the lost packets, so 5 lost out of 100 gives a rate of 5.0. The interval
    // closes at 100 or more, which also keeps the divisor above zero. resendLoss then steers
    // askAgain until the next interval closes.
    if (newer && rx_.rxSeen > kLossInterval) {
        rx_.lastLoss = rx_.resendLoss = rx_.rxLost;
        rx_.totalLoss += rx_.rxLost;
        rx_.totalSeen += rx_.rxSeen;
        rx_.lossRate = 100.0 * rx_.rxLost / rx_.rxSeen;
        rx_.averageLossRate = 100.0 * double(rx_.totalLoss) / double(rx_.totalSeen);
        vtrace(4, "on_rx_rtp, video packet loss rate: %2.2f, average loss rate: %2.2f, seq: %d", rx_.lossRate,
               rx_.averageLossRate, sequence);
        rx_.rxSeen = rx_.rxLost = 0;
    }
    // A late packet must not pull lastRecSeq back, or the next one in order would look like a
    // fresh gap.
    if (newer) {
        rx_.lastRecSeq = sequence;
        rx_.haveRecSeq = true;
        rx_.lastMainVideoMs = video::steadyMs();
    }
}

void StreamReceiver::queueNotice(uint16_t first, uint16_t last, uint8_t record, uint8_t payloadType)
{
    const uint8_t share = rx_.lastPt == kDesktopSharePayload ? 1 : 0;
    // A notice cannot name 0 (it would read as empty), and its range may not wrap: split it there.
    auto push = [&](uint16_t from, uint16_t to) {
        if (from == 0) from = 1;
        if (to < from) return;
        vtrace(4, "on_rx_rtp, send_missing_vid_packet_notice, from: %d, to: %d, pt: %d", from, to, payloadType);
        if (stream_.pushSendingRequest({from, to, record, share, payloadType})) stream_.count(StreamCounter::NoticesQueued);
    };
    // 65534 to 2 becomes 65534 to 65535 and 1 to 2, leaving 0 out. If last is 0, the second part
    // is empty and push drops it.
    if (first <= last) {
        push(first, last);
    } else {
        push(first, 65535);
        push(1, last);
    }
}

// Starts the numbering afresh after a jump. Open requests name old numbers, so they go too. Unlike
// reset(), this also sets waitKeyframe, because the packets between the old and new positions are
// missing from the picture.
void StreamReceiver::lateReset(uint16_t sequence)
{
    vtracePeer("n_rx_rtp: too late seq: %d, last_rec: %d", sequence, rx_.lastRecSeq);
    stream_.count(StreamCounter::LateResets);
    stream_.resetJitterBuffer();
    stream_.fields().waitKeyframe = 1;
    rx_.lastDecodedTs = 0;
    rx_.haveRecSeq = false;
    rx_.lastRecSeq = 0;
    stream_.requested().reset();
}

void StreamReceiver::reset()
{
    stream_.resetJitterBuffer();
    rx_.lastDecodedTs = 0;
    rx_.haveRecSeq = false;
    rx_.lastRecSeq = 0;
    stream_.requested().reset();
}

void StreamReceiver::relayDownstream(const uint8_t* data, size_t size, uint16_t sequence)
{
    const auto members = StreamGroup::shared().members();
    bool relayed = false;
    members->forEach([&](ConferenceStream& leg) {
        if (&leg == &stream_ || leg.fields().isDownstream == 0) return;
        if (leg.sendPacket(data, size)) {
            relayed = true;
            stream_.count(StreamCounter::Relayed);
        }
    });
    // Saved once however many legs took it, under the source's own number, which is what a
    // downstream peer will name in its loss notice.
    if (relayed) StreamGroup::shared().relayStore().save(sequence, data, size);
}

SubStreamReceiver* StreamReceiver::subStream(int index)
{
    if (index < SubStreamReceiver::kFirstIndex || index > SubStreamReceiver::kLastIndex) return nullptr;
    std::lock_guard guard(subLock_);
    auto& slot = subStreams_[size_t(index)];
    if (!slot) {
        vtrace(3, "check_exbuf, jb_max: %zu, index: %d", SubStreamReceiver::kJitterPackets, index);
        // A frame index is taken once, when the receiver is made. If none is free the slot stays
        // empty, and the next packet for this index tries again.
        const int frameIndex = stream_.remoteFrames().take();
        if (frameIndex < 0) return nullptr;
        slot = std::make_unique<SubStreamReceiver>(frameIndex);
    }
    // Set on each call, so a receiver that was put out of use comes back with its next packet.
    slot->inUse = true;
    return slot.get();
}

SubStreamReceiver* StreamReceiver::existingSubStream(int index) const
{
    if (index < SubStreamReceiver::kFirstIndex || index > SubStreamReceiver::kLastIndex) return nullptr;
    std::lock_guard guard(subLock_);
    return subStreams_[size_t(index)].get();
}

int StreamReceiver::subStreamsInUse() const
{
    std::lock_guard guard(subLock_);
    int n = 0;
    for (const auto& s : subStreams_) n += s && s->inUse;
    return n;
}

std::vector<ActiveSubStream> StreamReceiver::activeSubStreams() const
{
    std::lock_guard guard(subLock_);
    std::vector<ActiveSubStream> active;
    for (size_t i = 0; i < subStreams_.size(); ++i) {
        if (subStreams_[i] && subStreams_[i]->inUse) active.push_back({int(i), subStreams_[i]->frameIndex});
    }
    return active;
}

void StreamReceiver::decodeSubStreams(int64_t nowMs)
{
    constexpr int kDecodedReceivers = 30;
    std::vector<SubStreamReceiver*> active;
    {
        std::lock_guard guard(subLock_);
        for (const auto& s : subStreams_) {
            // The table is walked from the lowest index, so with more than 30 in use the highest
            // ones are left out of this pass. The lock covers the gathering alone, so decoding
            // does not hold up subStream() on the receive thread.
            if (s && s->inUse && int(active.size()) < kDecodedReceivers) active.push_back(s.get());
        }
    }
    // A receiver, once made, lives as long as this stream: the pointers stay good outside the lock.
    for (SubStreamReceiver* r : active) r->decoder.decodePending(*r, stream_, nowMs);
}

void StreamReceiver::onSubStream(const uint8_t* data, size_t size, uint8_t pt)
{
    vtrace(5, "on_rx_rtp, received LUMORO_SECONDARY_STERAM_PT_START: %d", pt);
    // Types that lie 12 apart share a receiver. A remainder of 0 is below the first index, so
    // subStream refuses it.
    const int index = pt % 12;
    SubStreamReceiver* r = subStream(index);
    if (!r) {
        vtracePeer("on_rx_exrtp, pt is: %d, invalid index: %d", pt, index);
        stream_.count(StreamCounter::SubStreamRefused);
        return;
    }
    const uint16_t sequence = readU16(data + 2);
    if (r->haveLastSeq && sequence == r->lastSeq) {
        stream_.count(StreamCounter::Duplicates);
        return;
    }
    r->haveLastSeq = true;
    r->lastSeq = sequence;
    r->lastPacketMs = video::steadyMs();
    // A jump forward does not reset here, in contrast to main video: beyond kLongestGap nothing is
    // requested and the numbering moves on.
    if (r->haveRecSeq && sequenceDistance(sequence, r->lastRecSeq) < kLateWindowBack) {
        vtracePeer("on_rx_exrtp: too late seq: %d, last_rec: %d, resetting", sequence, r->lastRecSeq);
        r->reset();
    }
    RtpHeaderView header;
    if (decodeRtpHeader(data, size, header) != 0) {
        vtracePeer("RTP decode error");
        stream_.count(StreamCounter::BadHeader);
        return;
    }
    if (header.payloadLength > 0 && (r->lastDecodedTs == 0 || timestampNewer(header.timestamp, r->lastDecodedTs))) {
        media::RtpPacket packet;
        packet.payloadType = pt;
        packet.marker = header.marker;
        packet.sequence = sequence;
        packet.timestamp = header.timestamp;
        packet.ssrc = header.ssrc;
        packet.payload.assign(data + header.payloadOffset, data + header.payloadOffset + header.payloadLength);
        r->jitter.put(packet, video::steadyMs());
        stream_.count(StreamCounter::SubStreamPackets);
    }
    if (r->maxRxTs == 0 || timestampNewer(header.timestamp, r->maxRxTs)) r->maxRxTs = header.timestamp;
    const bool newer = !r->haveRecSeq || sequenceNewer(sequence, r->lastRecSeq);
    if (r->haveRecSeq) {
        const int distance = sequenceDistance(sequence, r->lastRecSeq);
        const uint16_t lastMissing = uint16_t(sequence - 1);
        // A range is requested if its end lies past the last one requested, so the same hole is
        // not asked for twice.
        if (distance >= 2 && distance <= kLongestGap && (!r->haveRequested || sequenceNewer(lastMissing, r->lastRequested))) {
            vtrace(4, "on_rx_rtp, send_missing_vid_packet_notice, from: %d, to: %d, pt: %d", r->lastRecSeq + 1,
                   lastMissing, pt);
            r->haveRequested = true;
            r->lastRequested = lastMissing;
            r->rxLost += uint32_t(distance - 1);
            // Record is 0 because acceptVideo answers requested() with main-video numbers;
            // sub-stream numbers would mix two numberings in it.
            queueNotice(uint16_t(r->lastRecSeq + 1), lastMissing, 0, pt);
        }
    }
    if (newer) {
        ++r->rxSeen;
        r->lastRecSeq = sequence;
        r->haveRecSeq = true;
    }
}

}  // namespace lumoro::videoengine
