/*
 * Writes and reads a small packet that names a range of lost sequence numbers behind an RTP
 * header. The sender's header must already carry 0xFE in its second byte and sequence 0, since the
 * builder copies it as it is and the reader knows a notice by these marks.
 */
#include "videoengine/LossNotice.h"

#include <cstring>

#include "videoengine/RtpWire.h"

namespace lumoro::videoengine {

void buildLossNotice(uint8_t* out, const uint8_t* header, const LossNotice& notice)
{
    std::memset(out, 0, kLossNoticeBytes);
    std::memcpy(out, header, kRtpHeaderBytes);
    writeU32(out + 12, notice.first);
    writeU32(out + 16, notice.last);
    out[20] = notice.desktopShare;
    out[21] = notice.payloadType;
}

bool looksLikeLossNotice(const uint8_t* data, size_t size)
{
    return size >= kLossNoticeBytes && data[1] == 0xFE && readU16(data + 2) == 0;
}

std::optional<LossNotice> acceptedLossNotice(const uint8_t* data, size_t size)
{
    if (!looksLikeLossNotice(data, size)) return std::nullopt;
    LossNotice notice;
    notice.first = readU32(data + 12);
    notice.last = readU32(data + 16);
    const bool inRange = notice.first >= 1 && notice.first <= kHighestNoticeSequence && notice.last >= 1 &&
                         notice.last <= kHighestNoticeSequence;
    // The range counts both ends, so first 10 and last 10 is one packet, and a range may name at
    // most kLongestNoticeRange of them.
    if (!inRange || notice.last - notice.first > kLongestNoticeRange - 1) return std::nullopt;
    notice.desktopShare = data[20];
    notice.payloadType = data[21];
    return notice;
}

}  // namespace lumoro::videoengine
