#pragma once
// The wire records of the in-call data channel: payloads of RTP payload
// type 127 beside a call's video. A file-transfer frame (type 2) travels as
// one 1220-byte file-data record (kind, command, value1, value2, sequence,
// data length, up to 1200 data bytes); any other frame as one 140-byte
// session-control record (kind, command, value1, value2, a NUL-terminated
// text of at most 127 characters). Integers are big-endian; the frame's
// call id and buffer size never travel.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sipengine/video/CustomerDataFrame.h"

namespace lumoro::video {

inline constexpr uint8_t kDataChannelPayloadType = 127;
inline constexpr size_t kSessionControlRecordBytes = 140;
inline constexpr size_t kFileDataRecordBytes = 1220;
inline constexpr size_t kControlTextMax = 127;
inline constexpr size_t kFileDataMax = 1200;
inline constexpr int kFileTransferType = 2;

std::vector<uint8_t> encodeDataChannelRecord(const CustomerDataFrame& frame);

// Reads one received record into `frame` (call id left at -1). Refuses, with
// the reason in `why`, a record cut short, a data length past the record's
// end or above 1200, and an unknown kind.
bool decodeDataChannelRecord(const uint8_t* bytes, size_t size, CustomerDataFrame& frame, std::string& why);

// Whether a decoded frame goes up to the engine: remote-control commands
// 0-3, the stream-information answer (4), upstream switches (15), call
// actions (23) for "all" or `ownUser`, and the file-transfer commands
// 2, 3, 5, 6, 7, 8. Other commands are answered or dropped below the engine.
bool handedToEngine(const CustomerDataFrame& frame, const std::string& ownUser);

// The local user whose call actions the plain stream hands up (the SIP user).
void setDataChannelUser(const std::string& user);
std::string dataChannelUser();

}  // namespace lumoro::video
