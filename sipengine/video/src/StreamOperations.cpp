/*
 * Translates integer-status calls into actions on a VideoStream: sending an encoded unit or a
 * camera picture, setting the codec hooks, pausing, and exchanging small records with the peer.
 * The operations that return int give 0 even when the input was ignored or the sending failed, so
 * a caller learns nothing of success from it. Outgoing control messages are built by controlFrame,
 * encoded as data-channel records and sent as side packets; setCustomerDataCallback installs the
 * receiving half, which decodes and filters such records before the callback sees them.
 */
#include "sipengine/video/StreamOperations.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "sipengine/video/DataChannelRecord.h"

namespace lumoro::video {

int StreamOperations::getDisplayFps(VideoStream&, int* fps)
{
    if (fps) *fps = 0;
    return 0;
}

int StreamOperations::getSpeakerScreenIndex(VideoStream&, int* index)
{
    if (index) *index = 0;
    return 0;
}

int StreamOperations::putEncodedFrame(VideoStream& stream, const uint8_t* frame, int length)
{
    if (!frame || length <= 0) return 0;
    // sendEncoded takes Annex B data, so a start code goes in front: 100 bytes from the caller are
    // handed on as 103.
    std::vector<uint8_t> unit = {0, 0, 1};
    unit.insert(unit.end(), frame, frame + length);
    stream.sendEncoded(unit.data(), unit.size());
    return 0;
}

int StreamOperations::putCameraPicture(VideoStream& stream, const uint8_t* picture, int length)
{
    constexpr int kWidth = 1920, kHeight = 1080;
    if (!picture || length != int(VideoFrame::byteSize(kWidth, kHeight))) return 0;
    // A call that sends its own camera keeps it: the plain stream cannot
    // lay the two out together, and taking turns would reopen the encoder
    // for every picture.
    if (stream.capture()) return 0;
    VideoFrame frame = VideoFrame::make(kWidth, kHeight);
    std::copy(picture, picture + length, frame.data.begin());
    // The stamp has to come from steadyMs, because sendPicture subtracts the stream's own steadyMs
    // start from it to get the encoder's time.
    frame.timestampMs = steadyMs();
    stream.sendPicture(frame);
    return 0;
}

int StreamOperations::regEncDataCb(VideoStream& stream, FrameHook hook)
{
    // The two flags say which hook is replaced: here the encoded one, while a receiving hook set
    // earlier stays. An empty hook clears the encoded one.
    stream.setCodecHooks(std::move(hook), {}, true, false);
    return 0;
}

int StreamOperations::regDecDataCb(VideoStream& stream, FrameHook hook)
{
    stream.setCodecHooks({}, std::move(hook), false, true);
    return 0;
}

int StreamOperations::setCustomerDataCallback(VideoStream& stream, DataCallback callback)
{
    if (!callback) {
        stream.setSidePacketHandler({});
        return 0;
    }
    // The handler is kept inside the stream, so it captures the call number by value and holds no
    // reference to the stream.
    const int callId = stream.config().callId;
    stream.setSidePacketHandler([callback = std::move(callback), callId](const media::RtpPacket& packet) {
        // The stream hands over packets of any payload type but its video one, so other kinds are
        // passed over here.
        if (packet.payloadType != kDataChannelPayloadType) return;
        CustomerDataFrame frame;
        std::string why;
        if (!decodeDataChannelRecord(packet.payload.data(), packet.payload.size(), frame, why)) {
            LUM_LOG_WARN("call %d: data-channel record dropped: %s", callId, why.c_str());
            return;
        }
        if (!handedToEngine(frame, dataChannelUser())) {
            LUM_LOG_INFO("call %d: data-channel record of kind %d, command %d dropped", callId, frame.type,
                         frame.command);
            return;
        }
        callback(frame);
    });
    return 0;
}

int StreamOperations::sendUserCustomDataFrame(VideoStream& stream, const CustomerDataFrame& frame)
{
    if (!stream.sendSidePacket(kDataChannelPayloadType, encodeDataChannelRecord(frame))) {
        LUM_LOG_INFO("send_lumoro_session_control_2, skip sending, type: %d, command: %d", frame.type, frame.command);
    }
    return 0;
}

namespace {

CustomerDataFrame controlFrame(int command, int value1, int value2, const std::string& text)
{
    CustomerDataFrame frame;
    frame.type = 0;
    frame.command = command;
    frame.value1 = value1;
    frame.value2 = value2;
    frame.data.assign(text.begin(), text.end());
    return frame;
}

}  // namespace

int StreamOperations::sendReqStreamInfo(VideoStream& stream)
{
    return sendUserCustomDataFrame(stream, controlFrame(3, 0, 0, ""));
}

int StreamOperations::sendReqShowStream(VideoStream& stream, int index, int primary)
{
    return sendUserCustomDataFrame(stream, controlFrame(5, index, primary, ""));
}

void StreamOperations::sendSwitchUpstreamRequest(VideoStream& stream, const std::string& participant)
{
    // The participant is cut to its first 19 bytes; a shorter one goes out unchanged.
    sendUserCustomDataFrame(stream, controlFrame(15, 0, 0, participant.substr(0, 19)));
}

void StreamOperations::sendCallActionCommand(VideoStream& stream, int action, int parameter, const std::string& target)
{
    sendUserCustomDataFrame(stream, controlFrame(23, action, parameter, target));
}

int StreamOperations::pauseSendVid(VideoStream& stream, int pause)
{
    stream.pauseSending(pause != 0);
    return 0;
}

}  // namespace lumoro::video
