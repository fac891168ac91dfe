#pragma once
// In-call data over a video stream: remote-control records (kind 1, in the
// 152-byte session-control record) and file-transfer records (kind 2, the
// 1232-byte FileDataRecord), turned from and into the CustomerDataFrame the
// SIP engine hands over and receives through the in-call data callback.
// Sending runs on the caller's thread; receiving and the callback on the
// stream's receive thread (the frame lives for the call only).

#include <cstddef>
#include <cstdint>

#include "sipengine/video/StreamOperations.h"
#include "videoengine/SessionControlRecord.h"

namespace lumoro::videoengine {

class ConferenceStream;

class InCallData {
public:
    // A kind-1 record: commands 0 to 3 are remote-control events; others are read as data.
    static void onRemoteControl(ConferenceStream& stream, const SessionControlRecord& record, const uint8_t* raw,
                                size_t available);
    // A data record (the record's kind becomes the frame's type).
    static void onDataRecord(ConferenceStream& stream, const uint8_t* record, size_t available);
};

// 70004 without a stream; otherwise sends the frame and answers 0.
int pjmedia_vid_stream_send_customer_data(ConferenceStream* stream, const video::CustomerDataFrame& frame);
// Type 2 as a FileDataRecord, any other as a session-control record of that kind.
void send_user_custom_data_frame(ConferenceStream* stream, const video::CustomerDataFrame& frame);

}  // namespace lumoro::videoengine
