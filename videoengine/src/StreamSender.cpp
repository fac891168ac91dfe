/*
 * Encodes raw pictures, queues the coded frames in a ring and sends them as RTP packets from a
 * delivery thread, which also answers the peer's loss notices and sends our own. handOff encodes
 * on the caller's thread and putEncoded fills the ring; run then takes frames out for sendFrame.
 * relay bypasses encoder and ring by sending ready payloads from its caller's thread, sharing
 * packetLock_ with sendFrame so that numbering and sending stay in step. Both paths end in
 * sendVideoPacket, which on the primary also feeds the secondary legs and the store that
 * retransmitMissing reads.
 */
#include "StreamSender.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/core/ThreadName.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/FrameSizeTable.h"
#include "videoengine/RtpWire.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int kIdleWaitMs = 500;  // everything that brings work wakes the thread
// Acts as a lower limit: handOff drops pictures of this size or smaller.
constexpr size_t kLargestPending = 99999;
constexpr size_t kConversionBytes = 3657600;

}  // namespace

StreamSender::StreamSender(ConferenceStream& stream) : stream_(stream)
{
    const auto& encoder = stream.config().encoder;
    // Video RTP time stamps run at 90 kHz, so 30 frames a second gives a step of 3000 and 15 gives
    // 6000. The test also avoids dividing by zero.
    if (encoder.frameRate > 0) timestampStep_ = uint32_t(90000 / encoder.frameRate);
}

StreamSender::~StreamSender()
{
    // The thread must have ended before the ring goes, because run() takes frames from it.
    stop();
    destrory_gqueue(&ring_);
}

void StreamSender::start()
{
    // Assigning to a std::thread that is still joinable would end the program.
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { run(); });
}

void StreamSender::stop()
{
    // quit_ is set before the wake, so the woken thread sees it. When called on the delivery
    // thread itself, stop() sets the flag and returns, since a thread cannot join itself.
    quit_ = true;
    wake();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void StreamSender::wake()
{
    {
        // Setting work_ under the lock means a wake that falls between the waiter's test and its
        // sleep is not lost.
        std::lock_guard guard(wakeLock_);
        work_ = true;
    }
    wakeUp_.notify_one();
}

void StreamSender::waitForWork(int milliseconds)
{
    std::unique_lock lock(wakeLock_);
    // work_ remembers a wake that came while the thread was busy, and the wait then returns at
    // once. Several wakes may merge into one, because run() goes on polling its queues until a
    // whole pass finds nothing.
    wakeUp_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return work_ || quit_; });
    work_ = false;
}

void StreamSender::prepareRing()
{
    std::lock_guard guard(ringLock_);
    if (ringReady_) return;
    init_vid_encoded_buf_queue(&ring_, kRingBuffers, &pool_);
    // encoded_ gets its size before ringReady_ is set, as takeEncodedFrame copies into it once
    // that flag is up.
    encoded_.assign(kEncodedFrameBytes, 0);
    ringReady_ = true;
}

void StreamSender::handOff(const uint8_t* picture, size_t size)
{
    if (quit_) return;
    int width = 0, height = 0;
    // The byte count is all there is to tell the picture's dimensions, so a size without a match
    // is dropped. So is a small picture: 320 by 180 in I420 is 86,400 bytes.
    get_video_width_height_from_yuvsize(uint32_t(size), &width, &height);
    if (size <= kLargestPending || width == 0 || height == 0) return;  // not a picture of ours
    std::lock_guard guard(encodeLock_);
    if (raw_.size() < size) raw_.assign(kRawFrameBytes, 0);
    if (size > raw_.size()) return;
    // Works on a copy because encodeInPlace may paint it black. encodeLock_ also covers the
    // conversion buffer and the counters used there.
    std::memcpy(raw_.data(), picture, size);
    encodeInPlace(raw_.data(), size, width, height);
}

int StreamSender::putEncoded(const uint8_t* data, size_t size)
{
    // A ring buffer holds 700,000 bytes: anything longer would run past it.
    if (!data || size == 0 || size > size_t(kVideoFrameBytes)) {
        vtrace(3, "pjmedia_vid_set_encoded_buffer, size too large");
        stream_.count(StreamCounter::EncodedRefused);
        return 70004;
    }
    prepareRing();
    {
        std::lock_guard guard(ringLock_);
        auto* buffer = static_cast<FrameBuffer*>(genqueue(&ring_));
        if (!buffer) return 70004;
        std::memcpy(buffer->data, data, size);
        buffer->length = int32_t(size);
    }
    // Comes after the frame is in the ring and the lock is free, so the thread finds it on its
    // first look.
    wake();
    return 0;
}

void StreamSender::run()
{
    plat::setCurrentThreadName("viddelivery");
    vtrace(3, "vid_stream_worker_thread start");
    StreamGroup& group = StreamGroup::shared();
    while (!quit_) {
        bool worked = retransmitMissing();
        // The call stands on the left so that it runs even when worked is already true.
        worked = sendQueuedNotices() || worked;
        const auto primary = group.primary();
        // A secondary leg leaves its own ring alone while there is a primary, whose
        // sendVideoPacket passes packets on to it. A slides stream is outside that fan-out and
        // sends for itself.
        const bool sends =
            !primary || primary.get() == &stream_ || stream_.secondarySlot() < 0 || stream_.isSlidesStream();
        size_t length = 0;
        if (sends && takeEncodedFrame(length)) {
            worked = true;
            if (auto capture = EngineSettings::shared().captureHook())
                capture(encoded_.data(), int32_t(length), stream_.callId());
            sendFrame(encoded_.data(), length, !usesApplicationEncoder());
        }
        if (!worked) waitForWork(kIdleWaitMs);
    }
    vtrace(3, "vid_stream_worker_thread, exit");
}

bool StreamSender::retransmitMissing()
{
    bool worked = false;
    while (auto range = stream_.missing_.pop()) {
        worked = true;
        const int count = sequenceDistance(range->last, range->first) + 1;
        vtrace(3, "send_retran_vid_frame : %d, end: %d, count: %d", range->first, range->last, count);
        stream_.count(StreamCounter::RetransmitRanges);
        const auto send = [this](const uint8_t* packet, size_t length) {
            if (stream_.sendPacket(packet, length)) stream_.count(StreamCounter::Retransmitted);
        };
        StreamGroup& group = StreamGroup::shared();
        const int downstream = stream_.fields().isDownstream;
        if (stream_.isSlidesStream()) {
            // The sent store keeps the primary's numbering, not the slides line's own.
            vtrace(4, "send_retran_vid_frame, slides line, range dropped: %d to %d", range->first, range->last);
            stream_.count(StreamCounter::NotInStore);
        } else if (downstream == 0) {
            // Fan-out gives the secondary legs the primary's packets unchanged, so one store with
            // one numbering serves them too. A negative result means the range was not found.
            if (group.sentStore().resendRange(range->first, range->last, send) < 0) {
                uint32_t atZero = 0, newest = 0, highest = 0;
                group.sentStore().describe(atZero, newest, highest);
                vtrace(4,
                       "send_retran_vid_frame, not found packet seq: %d last seq:%u, 0 seq: %u, max seq: %u, "
                       "group_index: %d, found_seq: %d, found_len: %d",
                       range->first, newest, atZero, highest, group.sentStore().nextIndex(), -1, 0);
                stream_.count(StreamCounter::NotInStore);
            }
        } else if (stream_.fields().isLumoro) {
            vtrace(3, "send_down_retran_vid_frame start_seq: %d, end_seq: %d", range->first, range->last);
            // A downstream leg was sent relayed packets under their source's numbers, so its
            // ranges are looked up in the relay store.
            group.relayStore().resendNewest(range->first, range->last, send);
        }
    }
    return worked;
}

bool StreamSender::sendQueuedNotices()
{
    bool worked = false;
    while (auto request = stream_.sending_.pop()) {
        worked = true;
        // Entered before the notice is sent, so the answer cannot arrive ahead of the record. The
        // distance test keeps a reversed range out of the table.
        if (request->record == 1 && sequenceDistance(request->last, request->first) >= 0)
            stream_.requested().record(request->first, request->last);
        uint8_t header[kRtpHeaderBytes];
        stream_.channel().writeTemplateHeader(header, kLossNoticePayload);
        buildLossNotice(notice_.data(), header, {request->first, request->last, request->desktopShare, request->payloadType});
        if (stream_.sendPacket(notice_.data(), notice_.size())) stream_.count(StreamCounter::NoticesSent);
    }
    return worked;
}

StreamSender::KeyFrame StreamSender::keyFrameDue()
{
    // With an interval of 2, the calls after a key frame give No, No and then Interval. A forced
    // key frame restarts the count too. The exchange uses up the request, so one call belongs to
    // one picture.
    const int before = keyframeCount_++;
    const bool forced = forceKey_.exchange(false);
    if (!forced && before < EngineSettings::shared().keyframeInterval) return KeyFrame::No;
    keyframeCount_ = 0;
    vtrace(4, "Forcing encoder to generate keyframe");
    return forced ? KeyFrame::Forced : KeyFrame::Interval;
}

bool StreamSender::usesApplicationEncoder() const
{
    // A slides stream uses the built-in encoder even when the application's is enabled.
    return EngineSettings::shared().appLayerEncodeEnabled != 0 && !stream_.isSlidesStream();
}

int StreamSender::queuedFrames()
{
    std::lock_guard guard(ringLock_);
    return ringReady_ ? get_queue_count(&ring_) : 0;
}

const uint8_t* StreamSender::nv12(const uint8_t* i420, int width, int height)
{
    if (conversion_.empty()) conversion_.assign(kConversionBytes, 0);
    const size_t luma = size_t(width) * height, quarter = luma / 4;
    if (luma + 2 * quarter > conversion_.size()) return nullptr;
    std::memcpy(conversion_.data(), i420, luma);
    uint8_t* uv = conversion_.data() + luma;
    const uint8_t* u = i420 + luma;
    const uint8_t* v = u + quarter;
    // I420 stores the U plane and then the V plane, while NV12 alternates them. A 4 by 2 picture
    // has 8 luma bytes, and its u0 u1 v0 v1 becomes u0 v0 u1 v1. The result is a member buffer
    // that the next call overwrites.
    for (size_t i = 0; i < quarter; ++i) {
        uv[2 * i] = u[i];
        uv[2 * i + 1] = v[i];
    }
    return conversion_.data();
}

void StreamSender::encodeInPlace(uint8_t* picture, size_t size, int width, int height)
{
    EngineSettings& settings = EngineSettings::shared();
    const bool hardware = usesApplicationEncoder();
    // The application's encoder is fed only while its output is being sent.
    if (hardware && queuedFrames() > kMaxQueuedForEncoder) return;
    // Asked after the queue test, so a picture skipped there leaves a waiting key-frame request in
    // place.
    const KeyFrame due = keyFrameDue();
    if (stream_.fields().sendBlack) {
        // An audio-only participant sends a black picture: after the first hundred, one in ten is enough.
        ++blackTicks_;
        // Ticks 101 to 109 stop here and 110 goes on.
        if (blackTicks_ > 100 && blackTicks_ % 10 != 0) return;
        const size_t luma = size_t(width) * height;
        std::memset(picture, 0, luma);
        // Chroma is neutral at 128; zeros would give a green picture instead of black.
        std::memset(picture + luma, 128, size - luma);
    }
    if (due == KeyFrame::Forced) stream_.count(StreamCounter::KeyFramesAsked);
    if (!hardware) {
        encodeWithOwnEncoder(picture, width, height, due != KeyFrame::No);
        return;
    }
    const uint8_t* input = settings.appLayerEncodeFormat == 2 ? nv12(picture, width, height) : picture;
    if (!input) return;
    const auto hooks = settings.encoderHooks();
    if (!hooks.encode) {
        vtrace(3, "vid_stream_worker_thread, encoder API is not set, call pjmedia_vid_set_hw_encoder_callback");
        stream_.count(StreamCounter::EncoderMissing);
        return;
    }
    stream_.count(StreamCounter::FramesToEncoder);
    // Called ahead of encode so that the request can apply to this picture. An interval key frame
    // does not reach this hook.
    if (due == KeyFrame::Forced && hooks.keyFrame) hooks.keyFrame();
    hooks.encode(input, unsigned(width), unsigned(height), unsigned(size));
}

void StreamSender::encodeWithOwnEncoder(const uint8_t* picture, int width, int height, bool key)
{
    std::vector<video::EncodedPicture> out;
    {
        // Released before putEncoded, so the encoder and ring locks are not held together.
        std::lock_guard encoding(stream_.encoderLock());
        auto& codec = stream_.codec();
        const auto& current = codec.encoder().settings();
        std::string error;
        // A change of picture size reopens the encoder with the configured settings and the new
        // dimensions. If that fails, the isOpen test below catches it.
        if (!codec.encoder().isOpen() || current.width != width || current.height != height) {
            video::H264EncoderSettings resized = stream_.config().encoder;
            resized.width = width;
            resized.height = height;
            if (!codec.openEncoder(resized, error)) out.clear();
        }
        if (!codec.encoder().isOpen() || !codec.encode(picture, video::steadyMs(), key, out)) {
            vtrace(3, "%s: %s [err:%d]", "vstenc", "Codec encode_begin() error", 220081);
            // The failed picture still took up its time, so the next one's time stamp must allow
            // for it.
            stream_.channel().advanceTimestamp(timestampStep_);
            return;
        }
    }
    for (const auto& unit : out) putEncoded(unit.annexB.data(), unit.annexB.size());
}

bool StreamSender::takeEncodedFrame(size_t& length)
{
    std::lock_guard guard(ringLock_);
    if (!ringReady_ || get_queue_count(&ring_) == 0) return false;
    auto* buffer = static_cast<FrameBuffer*>(gdequeue(&ring_));
    if (!buffer || buffer->length <= 0) return false;
    length = size_t(buffer->length);
    // Copied out so that the buffer can be refilled, and the lock let go, while the frame is being
    // sent.
    std::memcpy(encoded_.data(), buffer->data, length);
    buffer->length = 0;
    return true;
}

void StreamSender::sendFrame(const uint8_t* annexB, size_t length, bool encodedHere)
{
    const auto payloads = stream_.packetizer().packetize(std::span<const uint8_t>(annexB, length));
    if (payloads.empty()) return;
    const uint8_t payloadType = stream_.sendingPayloadType();
    size_t sent = 0;
    for (size_t i = 0; i < payloads.size(); ++i) {
        if (quit_) return;
        const auto& payload = payloads[i];
        // Skipped before the header is written, so no sequence number is spent and the peer sees
        // no gap.
        if (payload.size() + kRtpHeaderBytes > packet_.size()) continue;
        {
            // Held from numbering to sending, so a packet from relay() cannot take a number in
            // between and go out first. The time stamp moves on the frame's first packet, and the
            // marker goes on the last.
            std::lock_guard guard(packetLock_);
            stream_.channel().writeVideoHeader(packet_.data(), payloadType, i + 1 == payloads.size(),
                                               i == 0 ? timestampStep_ : 0);
            std::memcpy(packet_.data() + kRtpHeaderBytes, payload.data(), payload.size());
            sendVideoPacket(packet_.data(), kRtpHeaderBytes + payload.size());
        }
        ++sent;
        // A notice does not wait for the rest of the frame.
        retransmitMissing();
        // Spreads a large frame: a short pause in every ten packets, cut short by a notice.
        if (i % 10 == 4) {
            waitForWork(1);
            retransmitMissing();
        }
    }
    stream_.count(StreamCounter::FramesPacketised);
    stream_.countSent(sent, encodedHere);
}

int StreamSender::relay(const uint8_t* payload, size_t length, const RtpHeaderView& source)
{
    if (!payload || length == 0 || length + kRtpHeaderBytes > relayPacket_.size()) {
        vtracePeer("pjmedia_vid_stream_put_encoded_frame, payload of %zu bytes not relayed", length);
        return 70004;
    }
    if (quit_) return 70013;
    std::lock_guard guard(packetLock_);
    // A new source picture advances the timestamp by one frame; its further packets keep it.
    const uint32_t step = relayed_ && source.timestamp == lastSourceTimestamp_ ? 0 : timestampStep_;
    if (forceKey_.exchange(false)) vtrace(4, "Forcing encoder to generate keyframe");
    // Unsigned 16-bit subtraction carries over the wrap: from 65535 to 1 is a gap of 2.
    const uint16_t gap = relayed_ ? uint16_t(source.sequence - lastSourceSequence_) : 1;
    if (gap > 1) vtrace(3, "pjmedia_vid_stream_put_encoded_frame, remote camera seq jump by %d", gap);
    // A short gap is passed on for the far side to ask again; a long one is closed up.
    const uint16_t advance = gap < 31 ? gap : 1;
    RtpChannel& channel = stream_.channel();
    // writeVideoHeader adds 1 itself. With 200 as our last number and a gap of 3, this sets 202
    // and the packet goes out as 203, so the peer misses 201 and 202. With a gap of 31 or more it
    // goes out as 201.
    channel.setLastSequence(uint16_t(channel.lastSequence() + advance - 1));
    channel.writeVideoHeader(relayPacket_.data(), stream_.sendingPayloadType(), source.marker, step);
    std::memcpy(relayPacket_.data() + kRtpHeaderBytes, payload, length);
    sendVideoPacket(relayPacket_.data(), kRtpHeaderBytes + length);
    relayed_ = true;
    lastSourceSequence_ = source.sequence;
    lastSourceTimestamp_ = source.timestamp;
    return 0;
}

void StreamSender::sendVideoPacket(const uint8_t* packet, size_t length)
{
    const uint16_t sequence = readU16(packet + 2);
    // A pause holds back this leg alone; on the primary, fan-out and storing still go ahead.
    if (!stream_.sendingPaused()) {
        if (stream_.sendPacket(packet, length)) {
            stream_.count(StreamCounter::VideoPackets);
        } else if (!stream_.quitting()) {
            // Logs the first failure and then one in 21, so a dead transport does not flood the
            // trace.
            if (sendErrors_ % 21 == 0) vtrace(3, "%s: %s [err:%d]", "vstenc", "Transport send_rtp() error", 120111);
            ++sendErrors_;
            stream_.count(StreamCounter::SendErrors);
        }
    }
    StreamGroup& group = StreamGroup::shared();
    if (stream_.isPrimary()) {
        if (!stream_.quitting() && length <= kLargestFanOut) {
            const auto members = group.members();
            for (const auto& leg : members->secondary) {
                if (!leg || leg.get() == &stream_ || leg->fields().isDownstream != 0 || leg->quitting() ||
                    leg->sendingPaused() || leg->isSlidesStream())
                    continue;
                if (leg->sendPacket(packet, length)) stream_.count(StreamCounter::FanOutPackets);
            }
        }
        // Stored even if sending failed, so that the peer can still ask for it.
        group.sentStore().save(sequence, packet, length);
    }
    // Probes go out with packets 0, 10 and so on to 90, ten in all.
    if (sentCount_ < 100 && sentCount_ % 10 == 0) sendProbe();
    ++sentCount_;
    fec_.add(packet, length);
}

void StreamSender::sendProbe()
{
    uint8_t header[kRtpHeaderBytes];
    stream_.channel().writeTemplateHeader(header, kLossNoticePayload);
    // The default range is empty, so this notice asks for nothing.
    buildLossNotice(notice_.data(), header, {});
    if (stream_.sendPacket(notice_.data(), notice_.size())) stream_.count(StreamCounter::ProbesSent);
}

}  // namespace lumoro::videoengine
