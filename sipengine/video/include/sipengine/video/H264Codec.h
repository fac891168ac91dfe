#pragma once
// The video codec wrapper of a stream: H.264 encoding (H264Encoder) and
// decoding on libavcodec, with the hooks the conference video engine hangs
// on it: a hook that sees every encoded picture and one that sees every
// reassembled received picture before it is decoded, an output switch for
// peers that announce H.265, a decoder index and the parameter-set hand-off
// to an application's hardware decoder, a key-frame gate driven by the frame
// type the stream sets before decoding, and the decode results the stream
// reacts to (size clamp, format-change events, buffer too small).
//
// All calls on the thread that drives the codec; hooks are plain stores set
// while the stream is made.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sipengine/video/H264Encoder.h"
#include "sipengine/video/H264ParameterSetKeeper.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace lumoro::video {

// Status codes shared with the stack.
inline constexpr int kCodecOk = 0;
inline constexpr int kCodecInvalid = 70004;        // refused by the key-frame gate
inline constexpr int kCodecNotSupported = 70012;
inline constexpr int kCodecInvalidOperation = 70013;
inline constexpr int kCodecTooSmall = 70019;
inline constexpr int kCodecBadBitstream = 220087;

// Frame types on a decode's output, set by the stream before the call.
enum FrameType : int {
    kFrameNone = 0,
    kFrameVideo = 3,
    kFrameHardware = 6,     // decode through the application's hardware decoder
    kFrameKeyRequired = 7,  // the previous decode failed: only a key frame will do
    kFrameLost = 8,         // pictures were lost since the last decode
    kFrameSenderMarked = 9,
};

struct DecodeOutput {
    uint8_t* buffer = nullptr;
    size_t capacity = 0;
    size_t size = 0;
    int type = kFrameVideo;
    int width = 0;   // of the picture copied into `buffer`
    int height = 0;
    int64_t timestamp = 0;
    int bitInfo = 0;
};

struct DecoderEvent {
    enum class Kind { FormatChanged, KeyFrameFound, KeyFrameMissing };
    Kind kind = Kind::FormatChanged;
    int width = 0;
    int height = 0;
    int fpsNum = 30;
    int fpsDen = 1;
};

// The application's hardware decoder, process-wide (none unless installed).
struct HardwareDecoderHooks {
    std::function<void(int index, int spsLength, const uint8_t* sps, int ppsLength, const uint8_t* pps)> init;
    std::function<void(int index, const uint8_t* input, int length, uint8_t* output, size_t* outputSize)> decode;
    std::function<void(int index)> close;
};
void setHardwareDecoderHooks(HardwareDecoderHooks hooks);
const HardwareDecoderHooks& hardwareDecoderHooks();

class H264Codec {
public:
    using FrameHook = std::function<void(const uint8_t* bytes, int32_t length)>;
    using EventHandler = std::function<void(const DecoderEvent&)>;

    H264Codec();
    ~H264Codec();
    H264Codec(const H264Codec&) = delete;
    H264Codec& operator=(const H264Codec&) = delete;

    // Decoding size announced for the stream (the first picture's size decides).
    bool openDecoder(int width, int height, std::string& error);
    bool openEncoder(const H264EncoderSettings& settings, std::string& error);
    H264Encoder& encoder() { return encoder_; }

    void setHooks(FrameHook encoded, FrameHook received);
    void setUseH265(bool on) { outputFlag_ = on ? 0 : 1; }
    void setDecoderIndex(int index) { decoderIndex_ = index; }
    int decoderIndex() const { return decoderIndex_; }
    void setEventHandler(EventHandler handler) { events_ = std::move(handler); }
    // Keeps the SPS and PPS of an Annex-B buffer for the hardware decoder.
    void decodeSpsPps(const uint8_t* bytes, size_t length);
    const std::vector<uint8_t>& spsCopy() const { return sps_; }
    const std::vector<uint8_t>& ppsCopy() const { return pps_; }
    bool keyFrameSeen() const { return keyFrameSeen_; }
    // Parameter sets from the stream's description (an SDP's
    // "sprop-parameter-sets"): kept beside those received in band and given
    // to the decoder before its first picture and after every reset or failed picture.
    bool setSpropParameterSets(std::string_view value) { return parameterSets_.learnSprop(value); }
    const H264ParameterSetKeeper& parameterSets() const { return parameterSets_; }

    // Encodes and shows each access unit to the encoded-frame hook.
    bool encode(const uint8_t* i420, int64_t ptsMs, bool forceKey, std::vector<EncodedPicture>& out);
    // A reassembled received picture: the key-frame gate, the received-frame
    // hook, then the decode. `firstPacketType` is the type its first packet carried.
    // Where a key frame is required (the start, a loss, a failed picture) a
    // key picture passes when its parameter sets are known (in the picture
    // or kept); anything else is refused.
    int decodeReassembled(const uint8_t* bytes, size_t length, int firstPacketType, DecodeOutput& out);
    // Decodes one whole picture.
    int decodeWhole(const uint8_t* bytes, size_t length, DecodeOutput& out);

    // The decoding size now in force.
    int decodingWidth() const { return decodeWidth_; }
    int decodingHeight() const { return decodeHeight_; }

private:
    int checkFormat(const AVFrame* picture);
    void publish(const DecoderEvent& event);

    H264Encoder encoder_;
    AVCodecContext* decoder_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<uint8_t> input_;
    FrameHook encodedHook_;
    FrameHook receivedHook_;
    EventHandler events_;
    int firstCheck_ = 1;
    int outputFlag_ = 1;
    std::vector<uint8_t> sps_;
    std::vector<uint8_t> pps_;
    H264ParameterSetKeeper parameterSets_;
    H264ParameterSetKeeper::UnitInfo lastUnit_;  // what the picture being decoded holds
    bool unitLearnt_ = false;
    int decoderIndex_ = 0;
    bool keyFrameSeen_ = false;
    bool hardwareReady_ = false;
    int expectedFormat_ = 0;
    int decodeWidth_ = 0;
    int decodeHeight_ = 0;
    bool sawKeyPicture_ = false;
    int64_t lastKeyMs_ = 0;
};

}  // namespace lumoro::video
