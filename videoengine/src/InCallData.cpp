#include "videoengine/InCallData.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "videoengine/ConferenceStream.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/FileDataRecord.h"
#include "videoengine/RtpWire.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

struct RemoteControlLines {
    const char* received;
    const char* calling;
};

constexpr RemoteControlLines kRemoteControlLines[] = {
    {"pjmedia_vid_handle_remote_ctrl_req", "pjmedia_vid_handle_remote_ctrl_req, calling back to upper layer"},
    {"pjmedia_vid_handle_remote_ctrl_rsp", "pjmedia_vid_handle_remote_ctrl_rsp, calling back to upper layer"},
    {"pjmedia_vid_handle_remote_ctrl_mouse", "pjmedia_vid_handle_remote_ctrl_mouse, calling back to upper layer"},
    {"pjmedia_vid_handle_remote_ctrl_key", "pjmedia_vid_handle_remote_ctrl_key, calling back to upper layer"},
};

void sendFileData(ConferenceStream& stream, const video::CustomerDataFrame& frame)
{
    if (stream.quitting() || !stream.rtp().remoteRtp().valid()) {
        vtrace(3, "send_lumoro_session_control_2, skip sending, send pkt count: %llu",
               static_cast<unsigned long long>(stream.counter(StreamCounter::DataSent)));
        return;
    }
    FileDataRecord record;
    record.command = uint16_t(frame.command);
    record.value1 = frame.value1;
    record.value2 = frame.value2;
    record.sequence = uint32_t(frame.sequence);
    record.length = uint32_t(std::min(frame.data.size(), kMaxDataBytes));
    if (record.length > 0) std::memcpy(record.data.data(), frame.data.data(), record.length);
    uint8_t packet[kDataPacketBytes];
    stream.channel().writeTemplateHeader(packet, kControlPayload);
    record.encode(packet + kRtpHeaderBytes);
    vtrace(4, "Sending send_lumoro_session_control_2 type: %d, command: %d, value1: %d, value2: %d, size: %zu",
           frame.type, frame.command, frame.value1, frame.value2, sizeof packet);
    if (stream.sendPacket(packet, sizeof packet)) stream.count(StreamCounter::DataSent);
}

}  // namespace

void InCallData::onRemoteControl(ConferenceStream& stream, const SessionControlRecord& record, const uint8_t* raw,
                                 size_t available)
{
    if (record.command > kRemoteControlKey) {
        onDataRecord(stream, raw, available);
        return;
    }
    const RemoteControlLines& lines = kRemoteControlLines[record.command];
    vtrace(3, "%s", lines.received);
    auto callback = EngineSettings::shared().dataCallback();
    if (!callback) return;
    video::CustomerDataFrame frame;
    frame.type = kRemoteControlKind;
    frame.command = record.command;
    frame.value1 = record.value1;
    frame.value2 = record.value2;
    frame.callId = stream.callId();
    if (record.command == kRemoteControlMouse || record.command == kRemoteControlKey) {
        const std::string_view text = record.textView();
        frame.data.assign(text.begin(), text.end());
    }
    vtrace(3, "%s", lines.calling);
    callback(frame);
}

void InCallData::onDataRecord(ConferenceStream& stream, const uint8_t* record, size_t available)
{
    stream.count(StreamCounter::DataRecords);
    vtrace(4, "pjmedia_vid_handle_data_ctrl_req");
    // Whatever the datagram lacks of the record reads as zero; the length is cut to 1200.
    const FileDataRecord r = FileDataRecord::decode(record, available);
    auto callback = EngineSettings::shared().dataCallback();
    if (!callback) return;
    video::CustomerDataFrame frame;
    frame.type = r.kind;
    frame.command = r.command;
    frame.value1 = r.value1;
    frame.value2 = r.value2;
    frame.sequence = int32_t(r.sequence);
    frame.callId = stream.callId();
    frame.data.assign(r.data.begin(), r.data.begin() + long(r.carried()));
    vtrace(4, "pjmedia_vid_handle_data_ctrl_req, calling back to upper layer");
    callback(frame);
}

int pjmedia_vid_stream_send_customer_data(ConferenceStream* stream, const video::CustomerDataFrame& frame)
{
    if (!stream) return 70004;
    send_user_custom_data_frame(stream, frame);
    return 0;
}

void send_user_custom_data_frame(ConferenceStream* stream, const video::CustomerDataFrame& frame)
{
    if (!stream) {
        vtrace(3, "send_lumoro_session_control_2, stream is null");
        return;
    }
    if (frame.type == kFileTransferKind) {
        sendFileData(*stream, frame);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(frame.data.data());
    const size_t length = bytes ? ::strnlen(bytes, std::min(frame.data.size(), kControlTextBytes - 1)) : 0;
    stream->sendSessionControl(uint8_t(frame.type), uint16_t(frame.command), frame.value1, frame.value2,
                               std::string_view(bytes, length));
}

}  // namespace lumoro::videoengine
