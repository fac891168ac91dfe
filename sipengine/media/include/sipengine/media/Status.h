#pragma once
// Status values of the media layer. They keep the numbers callers of the
// stack already compare against.

namespace lumoro::media {

enum Status : int {
    kSuccess = 0,
    kInvalidArgument = 70004,
    kNoMemory = 70007,
    kNotSupported = 70012,
    kInvalidOperation = 70013,
    kTooSmall = 70019,
    kMediaError = 220001,
    kCodecUnsupported = 220080,
    kCodecFailed = 220081,
    kCodecPcmTooShort = 220083,
    kCodecBadBitstream = 220087,
};

}  // namespace lumoro::media
