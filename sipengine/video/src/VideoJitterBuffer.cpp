/*
 * Collects RTP packets into pictures by timestamp and hands the pictures out in order, one per
 * pop. put extends the wrapping 16-bit sequence numbers and 32-bit timestamps to 64 bits, so that
 * the maps sort correctly across a wrap, and refuses what lies behind the last release. pop looks
 * only at the oldest picture and returns it once it is complete and follows on from the previous
 * one; a gap holds it back for the loss wait, and only if a later picture exists. Loss and
 * overflow are remembered until the next picture handed out, which carries them to the decoder.
 * One mutex guards all the state, so put and pop may run on different threads.
 */
#include "sipengine/video/VideoJitterBuffer.h"

namespace lumoro::video {
namespace {

// A packet this far behind what was handed out means a new start, not a late packet.
constexpr int64_t kResyncPackets = 1000;
// Ten seconds of the 90 kHz video clock, 900000 ticks.
constexpr int64_t kResyncTicks = 90000 * 10;

// Unwraps a wrapping counter (as wide as `Delta`) against the highest value seen so far.
template <class Delta>
int64_t unwrap(uint32_t value, bool& have, int64_t& highest)
{
    if (!have) {
        have = true;
        highest = value;
        return value;
    }
    // The difference is cut to the counter's width and read as signed, which picks the nearest
    // reading. With 16 bits and a highest value of 65535, a new 2 gives +3 and becomes 65538; a
    // 65530 coming after that gives -8 and stays 65530.
    const auto delta = static_cast<Delta>(value - static_cast<uint32_t>(highest));
    const int64_t extended = highest + delta;
    if (extended > highest) highest = extended;
    return extended;
}

}  // namespace

VideoJitterBuffer::VideoJitterBuffer(VideoJitterConfig config) : config_(config) {}

int64_t VideoJitterBuffer::extendSequence(uint16_t sequence)
{
    return unwrap<int16_t>(sequence, haveSequence_, highestSequence_);
}

int64_t VideoJitterBuffer::extendTimestamp(uint32_t timestamp)
{
    return unwrap<int32_t>(timestamp, haveTimestamp_, highestTimestamp_);
}

size_t VideoJitterBuffer::packetCount() const
{
    size_t count = 0;
    for (const auto& [ts, picture] : pictures_) count += picture.packets.size();
    return count;
}

void VideoJitterBuffer::put(const media::RtpPacket& packet, int64_t nowMs)
{
    std::lock_guard lock(mutex_);
    ++stats_.packets;
    int64_t sequence = extendSequence(packet.sequence);
    int64_t timestamp = extendTimestamp(packet.timestamp);
    if (haveReleased_ && (sequence <= releasedEnd_ || timestamp <= releasedTimestamp_)) {
        // Both distances must be small for a packet to count as late. With releasedEnd_ at 5000,
        // sequence 4990 is late if its timestamp is near too, while 3000 is 2000 behind and starts
        // the buffer anew.
        if (releasedEnd_ - sequence <= kResyncPackets && releasedTimestamp_ - timestamp <= kResyncTicks) {
            ++stats_.late;
            return;
        }
        // Far behind: the sender started over or jumped; follow it.
        stats_.dropped += pictures_.size();
        pictures_.clear();
        // With the flags cleared, the two calls below take this packet as the first ever seen, and
        // numbering starts again from its raw values.
        haveSequence_ = haveTimestamp_ = haveReleased_ = false;
        lossPending_ = true;
        sequence = extendSequence(packet.sequence);
        timestamp = extendTimestamp(packet.timestamp);
    }
    // The limits are checked before the packet is stored. On overflow the waiting pictures all go,
    // but the new packet is kept.
    if (pictures_.size() >= config_.maxPictures || packetCount() >= config_.maxPackets) {
        ++stats_.overflows;
        stats_.dropped += pictures_.size();
        pictures_.clear();
        overflowPending_ = true;
        lossPending_ = true;
        haveReleased_ = true;
        // Pretends that everything before this packet was released: a picture starting with it
        // then follows on directly, and older packets still under way are counted as late.
        releasedEnd_ = sequence - 1;
        releasedTimestamp_ = timestamp - 1;
    }
    Picture& picture = pictures_[timestamp];
    // The loss wait runs from the picture's first packet, so later packets do not prolong it.
    if (picture.packets.empty()) picture.firstArrivalMs = nowMs;
    if (!picture.packets.emplace(sequence, packet.payload).second) {
        ++stats_.duplicates;
        return;
    }
    if (packet.marker) {
        picture.marker = true;
        picture.markerSequence = sequence;
    }
}

bool VideoJitterBuffer::selfContained(const Picture& picture) const
{
    if (!picture.marker || picture.packets.empty()) return false;
    const int64_t first = picture.packets.begin()->first;
    // The keys are distinct and sorted, so a span equal to the count proves there is no gap:
    // packets 100 to 104 with the marker on 104 give 104 - 100 + 1 = 5.
    return picture.packets.rbegin()->first == picture.markerSequence &&
           picture.markerSequence - first + 1 == int64_t(picture.packets.size());
}

bool VideoJitterBuffer::whole(const Picture& picture) const
{
    if (!picture.marker || picture.packets.empty()) return false;
    const int64_t first = picture.packets.begin()->first;
    // Beyond being gapless, the picture must start right after the last released packet, since
    // otherwise its own first packets could be missing. Before any release, any start is accepted.
    if (haveReleased_ && first != releasedEnd_ + 1) return false;
    return picture.packets.rbegin()->first == picture.markerSequence &&
           picture.markerSequence - first + 1 == int64_t(picture.packets.size());
}

std::optional<JitterPicture> VideoJitterBuffer::pop(int64_t nowMs)
{
    std::lock_guard lock(mutex_);
    while (!pictures_.empty()) {
        auto oldest = pictures_.begin();
        Picture& picture = oldest->second;
        if (whole(picture)) {
            JitterPicture out;
            out.timestamp = static_cast<uint32_t>(oldest->first);
            out.payloads.reserve(picture.packets.size());
            for (auto& [seq, payload] : picture.packets) out.payloads.push_back(std::move(payload));
            out.lossBefore = lossPending_;
            out.overflow = overflowPending_;
            lossPending_ = overflowPending_ = false;
            haveReleased_ = true;
            releasedEnd_ = picture.markerSequence;
            releasedTimestamp_ = oldest->first;
            pictures_.erase(oldest);
            ++stats_.pictures;
            return out;
        }
        // An incomplete picture holds up the later ones only for the loss wait.
        const bool later = pictures_.size() > 1;
        if (!later || nowMs - picture.firstArrivalMs < config_.lossWaitMs) return std::nullopt;
        lossPending_ = true;
        if (selfContained(picture)) {
            // Whole in itself, only its link to the previous picture is missing:
            // handed out, marked as coming after a loss.
            haveReleased_ = true;
            // Moves the release point to just before this picture, so that whole() accepts it on
            // the next turn: marker 104 with 5 packets gives 99, and the first packet is 100.
            releasedEnd_ = picture.markerSequence - int64_t(picture.packets.size());
            continue;
        }
        haveReleased_ = true;
        releasedEnd_ = picture.packets.rbegin()->first;
        releasedTimestamp_ = oldest->first;
        ++stats_.dropped;
        pictures_.erase(oldest);
        // The next picture starts after the packets of the given-up one that we saw.
        if (!pictures_.empty()) {
            const int64_t next = pictures_.begin()->second.packets.begin()->first;
            // Missing packets between the two pictures are put down to the one given up. If it
            // ended at 52 and the next begins at 55, the release point becomes 54; a 53 arriving
            // afterwards is late.
            if (next > releasedEnd_) releasedEnd_ = next - 1;
        }
    }
    return std::nullopt;
}

void VideoJitterBuffer::reset()
{
    std::lock_guard lock(mutex_);
    // The statistics are left as they are; they count over the buffer's whole life.
    pictures_.clear();
    haveSequence_ = haveTimestamp_ = haveReleased_ = false;
    lossPending_ = overflowPending_ = false;
}

VideoJitterStats VideoJitterBuffer::stats() const
{
    std::lock_guard lock(mutex_);
    return stats_;
}

}  // namespace lumoro::video
