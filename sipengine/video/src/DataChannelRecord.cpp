#include "sipengine/video/DataChannelRecord.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace lumoro::video {
namespace {

constexpr size_t kControlHeaderBytes = 12;
constexpr size_t kFileHeaderBytes = 20;

void putU16(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = uint8_t(value >> 8);
    out[at + 1] = uint8_t(value);
}

void putU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

uint32_t getU16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t getU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::mutex userLock;
std::string localUser;

}  // namespace

std::vector<uint8_t> encodeDataChannelRecord(const CustomerDataFrame& frame)
{
    const bool file = frame.type == kFileTransferType;
    std::vector<uint8_t> out(file ? kFileDataRecordBytes : kSessionControlRecordBytes, 0);
    out[0] = uint8_t(frame.type);
    putU16(out, 2, uint32_t(frame.command));
    putU32(out, 4, uint32_t(frame.value1));
    putU32(out, 8, uint32_t(frame.value2));
    if (file) {
        const size_t length = std::min(frame.data.size(), kFileDataMax);
        putU32(out, 12, uint32_t(frame.sequence));
        putU32(out, 16, uint32_t(length));
        std::copy_n(frame.data.begin(), length, out.begin() + kFileHeaderBytes);
    } else {
        // Text: up to the first NUL, at most 127 characters.
        const auto end = std::find(frame.data.begin(), frame.data.end(), uint8_t(0));
        const size_t length = std::min(size_t(end - frame.data.begin()), kControlTextMax);
        std::copy_n(frame.data.begin(), length, out.begin() + kControlHeaderBytes);
    }
    return out;
}

bool decodeDataChannelRecord(const uint8_t* bytes, size_t size, CustomerDataFrame& frame, std::string& why)
{
    frame = CustomerDataFrame{};
    if (!bytes || size < kControlHeaderBytes) {
        why = "record of " + std::to_string(size) + " bytes is cut short";
        return false;
    }
    const uint8_t kind = bytes[0];
    if (kind > kFileTransferType) {
        why = "unknown record kind " + std::to_string(kind);
        return false;
    }
    frame.type = kind;
    frame.command = int32_t(getU16(bytes + 2));
    frame.value1 = int32_t(getU32(bytes + 4));
    frame.value2 = int32_t(getU32(bytes + 8));
    if (kind == kFileTransferType) {
        if (size < kFileHeaderBytes) {
            why = "file record of " + std::to_string(size) + " bytes is cut short";
            return false;
        }
        frame.sequence = int32_t(getU32(bytes + 12));
        const uint32_t length = getU32(bytes + 16);
        if (length > kFileDataMax || length > size - kFileHeaderBytes) {
            why = "file record claims " + std::to_string(length) + " data bytes, holds " +
                  std::to_string(size - kFileHeaderBytes);
            return false;
        }
        frame.data.assign(bytes + kFileHeaderBytes, bytes + kFileHeaderBytes + length);
        return true;
    }
    if (size < kSessionControlRecordBytes) {
        why = "control record of " + std::to_string(size) + " bytes is cut short";
        return false;
    }
    const uint8_t* text = bytes + kControlHeaderBytes;
    const size_t length = strnlen(reinterpret_cast<const char*>(text), kControlTextMax);
    frame.data.assign(text, text + length);
    return true;
}

bool handedToEngine(const CustomerDataFrame& frame, const std::string& ownUser)
{
    switch (frame.type) {
    case 1: return frame.command >= 0 && frame.command <= 3;
    case 0: {
        if (frame.command == 4 || frame.command == 15) return true;
        if (frame.command != 23) return false;
        const std::string target(frame.data.begin(), frame.data.end());
        return target == "all" || (!ownUser.empty() && target == ownUser);
    }
    case kFileTransferType:
        switch (frame.command) {
        case 2: case 3: case 5: case 6: case 7: case 8: return true;
        default: return false;
        }
    default: return false;
    }
}

void setDataChannelUser(const std::string& user)
{
    std::lock_guard guard(userLock);
    localUser = user;
}

std::string dataChannelUser()
{
    std::lock_guard guard(userLock);
    return localUser;
}

}  // namespace lumoro::video
