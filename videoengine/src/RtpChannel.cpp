#include "videoengine/RtpChannel.h"

#include "videoengine/RtpWire.h"

namespace lumoro::videoengine {

RtpChannel::RtpChannel(uint32_t ssrc, uint16_t firstSequence, uint32_t firstTimestamp)
    : ssrc_(ssrc), lastSequence_(uint16_t(firstSequence - 1)), timestamp_(firstTimestamp),
      templateTimestamp_(firstTimestamp)
{
}

uint16_t RtpChannel::writeVideoHeader(uint8_t* out, uint8_t payloadType, bool marker, uint32_t timestampStep)
{
    timestamp_ += timestampStep;
    const uint16_t sequence = uint16_t(lastSequence_ + 1);
    lastSequence_ = sequence;
    writeRtpHeader(out, marker, payloadType, sequence, timestamp_, ssrc_);
    return sequence;
}

void RtpChannel::writeTemplateHeader(uint8_t* out, uint8_t payloadType, bool marker) const
{
    writeRtpHeader(out, marker, payloadType, 0, templateTimestamp_, ssrc_);
}

}  // namespace lumoro::videoengine
