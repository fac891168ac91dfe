#pragma once
// The plain stream of one video line on its RTP session (H.264, RFC 6184).
//
// Sending: each picture of the attached capture port is encoded (on the
// port's thread) and packetised into payloads of at most 900 bytes; frames
// encoded elsewhere can be sent as they are (sendEncoded). Receiving: the
// session's receive thread ("rtprecv") puts packets into the video jitter
// buffer; the stream's decode thread ("viddecode") takes whole pictures,
// reassembles, decodes and hands them to the renderer and the picture tap.
// A picture that cannot be used (a loss, a broken packet series, a decode
// error) is dropped with a log line, and the peer is asked for a key frame.
//
// The conference video engine replaces the plain stream of every video line
// with streams of its own, derived from this one: it installs a factory that
// `create` uses, and takes over receiving, sending and the key-frame request
// through the virtual operations; the decoding stays this class's, on its
// own thread or pulled by the render port of the line's window.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sipengine/media/RtpSession.h"
#include "sipengine/video/CapturePort.h"
#include "sipengine/video/H264Codec.h"
#include "sipengine/video/H264Depacketizer.h"
#include "sipengine/video/H264Packetizer.h"
#include "sipengine/video/RenderDevice.h"
#include "sipengine/video/VideoJitterBuffer.h"

namespace lumoro::video {

struct VideoStreamConfig {
    int callId = -1;
    int mediaIndex = -1;
    int subType = 0;           // 1 main, 2 slides
    uint8_t payloadType = 97;     // received with this type
    uint8_t sendPayloadType = 0;  // sent with this one; 0: the same
    bool send = true;
    bool receive = true;
    H264EncoderSettings encoder;  // size and bit rate of what we send
    int decodeWidth = 1280;       // announced decoding size
    int decodeHeight = 720;
    // The peer's "sprop-parameter-sets" for what it sends (base64 SPS and
    // PPS): given to the decoder before the first picture and kept beside
    // those received in band.
    std::string spropParameterSets;
    size_t maxPayload = kMaxVideoPayload;
    VideoJitterConfig jitter;
};

struct VideoStreamStats {
    uint64_t framesEncoded = 0;
    uint64_t framesSent = 0;
    uint64_t packetsSent = 0;
    uint64_t picturesDecoded = 0;
    uint64_t picturesDropped = 0;
    uint64_t keyFrameRequests = 0;  // asked of the peer
    uint64_t keyFrameAsksAnswered = 0;  // the peer's requests answered by a key frame
    uint64_t keyFrameAsksIgnored = 0;   // the peer's requests within 500 ms of an answered one
    int receivedWidth = 0;
    int receivedHeight = 0;
};

class VideoStream : public std::enable_shared_from_this<VideoStream> {
public:
    using PictureTap = std::function<void(const VideoFrame& picture)>;
    using KeyFrameRequester = std::function<void()>;
    using EventHandler = std::function<void(const DecoderEvent& event)>;
    using SidePacketHandler = std::function<void(const media::RtpPacket& packet)>;

    using Factory = std::function<std::shared_ptr<VideoStream>(const VideoStreamConfig& config,
                                                               std::shared_ptr<media::RtpSession> rtp,
                                                               std::string& error)>;

    // A stream for a video line: the installed factory's, else a plain one.
    static std::shared_ptr<VideoStream> create(const VideoStreamConfig& config, std::shared_ptr<media::RtpSession> rtp,
                                               std::string& error);
    static std::shared_ptr<VideoStream> createPlain(const VideoStreamConfig& config,
                                                    std::shared_ptr<media::RtpSession> rtp, std::string& error);
    // Process-wide; null goes back to plain streams.
    static void setFactory(Factory factory);
    virtual ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    virtual void start();
    virtual void stop();
    const VideoStreamConfig& config() const { return config_; }
    media::RtpSession& rtp() { return *rtp_; }

    // Sending
    void attachCapture(std::shared_ptr<CapturePort> port);
    void detachCapture();
    std::shared_ptr<CapturePort> capture() const;
    void pauseSending(bool paused) { sendPaused_ = paused; }
    bool sendingPaused() const { return sendPaused_; }
    // The next encoded picture is a key frame.
    virtual void sendKeyFrame() { keyFrameWanted_ = true; }
    // The peer asked for a key frame (SIP INFO, RTCP): sent unless one was
    // asked for in the last 500 ms; false when this request was let go.
    bool keyFrameAskedByPeer();
    // Encodes and sends one picture (the capture port does this for each of its pictures).
    virtual void sendPicture(const VideoFrame& picture);
    // Sends one access unit encoded elsewhere (Annex-B), stamped now.
    virtual bool sendEncoded(const uint8_t* annexB, size_t length);

    // Receiving
    void setRenderer(std::shared_ptr<RenderDevice> renderer);
    std::shared_ptr<RenderDevice> renderer() const;
    void setPictureTap(PictureTap tap);
    void setKeyFrameRequester(KeyFrameRequester requester);
    void setEventHandler(EventHandler handler);
    // Feeds a packet as the receive thread would (replays, tests).
    void receivePacket(const media::RtpPacket& packet);

    // Packets of another payload type than the video's (the in-call data
    // channel) go to this handler, on the receive thread.
    void setSidePacketHandler(SidePacketHandler handler);
    // Sends one such packet beside the video, outside the video's numbering.
    bool sendSidePacket(uint8_t payloadType, const std::vector<uint8_t>& payload);

    // The decoding port: one round of decoding (every whole picture the jitter buffer holds, then the
    // other sources), as the stream's own thread makes it. A render port's clock that pulls the stream
    // calls it; the stream's own thread then stops (`setDecodingPulled`). 0; 70013 while stopped.
    int getFrame();
    // True: a render port's clock pulls the decoding, and the stream's own decoding thread ends (or
    // does not start); false: the stream decodes on its own thread again.
    void setDecodingPulled(bool pulled);
    bool decodingPulled() const { return pulled_; }

    H264Codec& codec() { return codec_; }
    // Replaces the codec's encoded-frame and/or received-frame hook (the
    // other keeps what it had); safe while the stream runs.
    void setCodecHooks(H264Codec::FrameHook encoded, H264Codec::FrameHook received, bool setEncoded, bool setReceived);
    VideoStreamStats stats() const;

protected:
    VideoStream(const VideoStreamConfig& config, std::shared_ptr<media::RtpSession> rtp);
    // Opens the decoder (receiving lines) and, when asked, the encoder.
    bool openCodecs(bool encoder, std::string& error);
    // Hands the line's packets to the stream (start calls it); the plain
    // stream takes parsed packets of its payload type.
    virtual void installReceiver();
    // Puts a packet of the received video into the jitter buffer, for the decoding thread.
    void queueForDecoding(const media::RtpPacket& packet);
    VideoJitterBuffer& jitterBuffer() { return jitter_; }
    // Held while the decoding thread uses the codec, and while the encoder encodes.
    std::mutex& decoderLock() { return decodeLock_; }
    std::mutex& encoderLock() { return sendLock_; }
    bool running() const { return running_; }
    const H264Packetizer& packetizer() const { return packetizer_; }
    // Counts a picture sent by a derived stream's own sending path.
    void countSent(uint64_t packets, bool encodedHere);
    // Asks the peer for a key frame through the requester, at most once in
    // 3 s whoever asks (the stream's own decoder or a derived stream's
    // other decoders); false when the last request is too recent.
    bool requestKeyFrame();
    // A picture the decoding thread decoded (I420, `size` bytes), before the renderer and the tap
    // get it; a derived stream keeps it where its display reads it.
    virtual void pictureDecoded(const uint8_t* picture, size_t size, int width, int height);
    // The decoding thread found nothing to decode (it looks at least every 40 ms).
    virtual void nothingToDecode() {}
    // Each round of the decoding thread, after the stream's own pictures: pictures of other sources.
    virtual void decodeOthers() {}

private:
    void decodeLoop();
    void decodeRound();
    void startDecodingThread();
    void stopDecodingThread();
    void decodePicture(JitterPicture& picture);
    void pictureRefused(const std::string& why);
    void sendAccessUnit(const std::vector<uint8_t>& annexB, uint32_t timestamp);
    uint32_t rtpTimestampNow() const;

    VideoStreamConfig config_;
    std::shared_ptr<media::RtpSession> rtp_;
    H264Codec codec_;
    H264Packetizer packetizer_;
    H264Depacketizer depacketizer_;
    VideoJitterBuffer jitter_;
    std::mutex sendLock_;    // encoder and packet order
    std::mutex decodeLock_;  // decoder
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool packetQueued_ = false;  // under mutex_
    std::shared_ptr<CapturePort> capture_;
    int captureToken_ = 0;
    std::shared_ptr<RenderDevice> renderer_;
    PictureTap tap_;
    KeyFrameRequester requester_;
    EventHandler events_;
    SidePacketHandler side_;
    std::atomic<bool> running_{false};
    std::atomic<bool> sendPaused_{false};
    std::atomic<bool> keyFrameWanted_{true};
    int nextFrameType_ = kFrameKeyRequired;
    std::vector<uint8_t> output_;
    std::thread decoder_;
    std::mutex decodingThreadLock_;  // starting and ending the decoding thread
    std::mutex roundLock_;           // one decoding round at a time
    std::atomic<bool> pulled_{false};
    std::atomic<bool> threadDecodes_{false};
    int64_t startMs_ = 0;
    uint32_t timestampBase_ = 0;
    VideoStreamStats stats_;
    H264Codec::FrameHook encodedHook_, receivedHook_;
    int64_t lastRequestMs_ = -100000;
    int64_t lastAnswerMs_ = -100000;
};

}  // namespace lumoro::video
