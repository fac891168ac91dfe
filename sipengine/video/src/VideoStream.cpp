/*
 * Runs one video line of a call over an RTP session. Camera pictures pass through sendPicture, the
 * encoder and the packetizer to the session; arriving packets go through the jitter buffer to
 * decodeRound, which reassembles and decodes them and hands the frames to the renderer and the
 * tap. Rounds are driven either by the stream's own thread or, when decoding is pulled, by
 * getFrame. sendLock_ serialises sending, roundLock_ the decoding rounds and decodeLock_ each
 * picture's decoding, while mutex_ covers the handlers and counters and is released before a
 * handler is called.
 */
#include "sipengine/video/VideoStream.h"

#include <random>

#include "platform/core/Log.h"
#include "platform/core/ThreadName.h"

namespace lumoro::video {
namespace {

constexpr size_t kSmallestPicture = 19200;
constexpr size_t kLargestPicture = 3133440;
// Our own key-frame requests: the stack sends at most one per 3 s (SIP INFO).
constexpr int64_t kRequestSpacingMs = 3000;
// A peer's requests (SIP INFO, RTCP): one key frame per 500 ms however often it asks.
constexpr int64_t kAnswerSpacingMs = 500;
constexpr auto kIdleWait = std::chrono::milliseconds(40);

std::mutex factoryLock;
VideoStream::Factory& installedFactory()
{
    // Made on first use, so it exists however early setFactory is called. Access goes through
    // factoryLock.
    static VideoStream::Factory factory;
    return factory;
}

}  // namespace

void VideoStream::setFactory(Factory factory)
{
    std::lock_guard lock(factoryLock);
    installedFactory() = std::move(factory);
}

std::shared_ptr<VideoStream> VideoStream::create(const VideoStreamConfig& config, std::shared_ptr<media::RtpSession> rtp,
                                                 std::string& error)
{
    Factory factory;
    {
        std::lock_guard lock(factoryLock);
        // The factory is copied so that it runs without the lock and may itself use setFactory or
        // create.
        factory = installedFactory();
    }
    if (!rtp) {
        error = "no RTP session";
        return nullptr;
    }
    return factory ? factory(config, std::move(rtp), error) : createPlain(config, std::move(rtp), error);
}

// Does not consult the factory, so a factory can call it without coming back to itself.
std::shared_ptr<VideoStream> VideoStream::createPlain(const VideoStreamConfig& config,
                                                      std::shared_ptr<media::RtpSession> rtp, std::string& error)
{
    if (!rtp) {
        error = "no RTP session";
        return nullptr;
    }
    std::shared_ptr<VideoStream> stream(new VideoStream(config, std::move(rtp)));
    if (!stream->openCodecs(config.send, error)) return nullptr;
    return stream;
}

bool VideoStream::openCodecs(bool encoder, std::string& error)
{
    if (config_.receive) {
        if (!codec_.openDecoder(config_.decodeWidth, config_.decodeHeight, error)) return false;
        // Unusable parameter sets only give a warning: the decoder is open, and the line goes on
        // without them.
        if (!config_.spropParameterSets.empty() && !codec_.setSpropParameterSets(config_.spropParameterSets))
            LUM_LOG_WARN("call %d video line %d: unusable sprop-parameter-sets \"%s\"", config_.callId,
                         config_.mediaIndex, config_.spropParameterSets.c_str());
    }
    return !encoder || codec_.openEncoder(config_.encoder, error);
}

VideoStream::VideoStream(const VideoStreamConfig& config, std::shared_ptr<media::RtpSession> rtp)
    : config_(config), rtp_(std::move(rtp)), packetizer_(config.maxPayload), jitter_(config.jitter)
{
    std::random_device random;
    timestampBase_ = random();
    startMs_ = steadyMs();
    // A first guess at the decoded size, at least 16 by 16; decodePicture enlarges the buffer when
    // the decoder says it is too small.
    output_.resize(VideoFrame::byteSize(std::max(config.decodeWidth, 16), std::max(config.decodeHeight, 16)));
}

VideoStream::~VideoStream() { stop(); }

void VideoStream::start()
{
    // A second start does nothing. The flag must be set before the decoding thread is made, as
    // startDecodingThread and decodeLoop both check it.
    if (running_.exchange(true)) return;
    rtp_->setClockRate(90000);
    installReceiver();
    if (config_.send) {
        // A weak pointer keeps the session's handlers from holding the stream alive. It needs the
        // stream to be owned by a shared_ptr already, so start cannot be called from a
        // constructor.
        std::weak_ptr<VideoStream> weak = weak_from_this();
        rtp_->setKeyFrameRequestHandler([weak] {
            if (auto self = weak.lock()) self->keyFrameAskedByPeer();
        });
    }
    if (config_.receive) {
        codec_.setEventHandler([this](const DecoderEvent& event) {
            EventHandler handler;
            {
                std::lock_guard lock(mutex_);
                handler = events_;
                if (event.kind == DecoderEvent::Kind::FormatChanged) {
                    stats_.receivedWidth = event.width;
                    stats_.receivedHeight = event.height;
                }
            }
            if (handler) handler(event);
        });
        if (!pulled_) startDecodingThread();
    }
}

void VideoStream::startDecodingThread()
{
    // Held over both the check and the creation, so two callers cannot each make a thread.
    std::lock_guard guard(decodingThreadLock_);
    if (decoder_.joinable() || !running_ || !config_.receive) return;
    threadDecodes_ = true;
    decoder_ = std::thread([this] { decodeLoop(); });
}

void VideoStream::stopDecodingThread()
{
    std::lock_guard guard(decodingThreadLock_);
    // The flag is cleared before the wake-up so that the loop ends instead of waiting again. The
    // join means this must not run on the decoding thread itself: a tap or event handler called
    // there must not stop the stream or switch it to pulled decoding.
    threadDecodes_ = false;
    wake_.notify_all();
    if (decoder_.joinable()) decoder_.join();
}

void VideoStream::setDecodingPulled(bool pulled)
{
    if (pulled_.exchange(pulled) == pulled) return;
    if (pulled) stopDecodingThread();
    else startDecodingThread();
}

int VideoStream::getFrame()
{
    constexpr int kStopped = 70013;
    if (!running_ || !config_.receive) return kStopped;
    // The result is 0 even if no picture was ready; only a stream that is stopped or does not
    // receive gives kStopped.
    decodeRound();
    return 0;
}

void VideoStream::installReceiver()
{
    // Side packets arrive on sending-only lines too.
    std::weak_ptr<VideoStream> weak = weak_from_this();
    rtp_->setPacketHandler([weak](const media::RtpPacket& packet) {
        if (auto self = weak.lock()) self->receivePacket(packet);
    });
}

void VideoStream::stop()
{
    // Only the first call after a start does the work, so the destructor may follow an explicit
    // stop. The sources are cut first, camera then packets, and after that the decoding is waited
    // for.
    if (!running_.exchange(false)) return;
    detachCapture();
    rtp_->setPacketHandler(nullptr);
    stopDecodingThread();
    // A round a render port's clock is making ends before anything it uses goes; later rounds find the
    // stream stopped.
    std::lock_guard round(roundLock_);
}

void VideoStream::attachCapture(std::shared_ptr<CapturePort> port)
{
    detachCapture();
    if (!port || !config_.send) return;
    std::weak_ptr<VideoStream> weak = weak_from_this();
    const int token = port->addDestination([weak](const VideoFrame& frame) {
        if (auto self = weak.lock()) self->sendPicture(frame);
    });
    // Token 0 means that the port took no destination; it is then not kept, and there is nothing
    // to remove later.
    if (token == 0) {
        LUM_LOG_WARN("camera \"%s\" has no room for another stream", port->camera().name.c_str());
        return;
    }
    std::lock_guard lock(mutex_);
    capture_ = std::move(port);
    captureToken_ = token;
}

void VideoStream::detachCapture()
{
    std::shared_ptr<CapturePort> port;
    int token = 0;
    {
        std::lock_guard lock(mutex_);
        port = std::move(capture_);
        token = captureToken_;
        captureToken_ = 0;
    }
    // Called with mutex_ released, because the pictures the port delivers run sendPicture, which
    // takes that mutex to count.
    if (port) port->removeDestination(token);
}

std::shared_ptr<CapturePort> VideoStream::capture() const
{
    std::lock_guard lock(mutex_);
    return capture_;
}

uint32_t VideoStream::rtpTimestampNow() const
{
    // 90 ticks per millisecond: one second after the start the timestamp is the base plus 90000.
    // The unsigned sum wraps at 32 bits, as RTP timestamps do.
    return timestampBase_ + static_cast<uint32_t>((steadyMs() - startMs_) * 90);
}

void VideoStream::sendAccessUnit(const std::vector<uint8_t>& annexB, uint32_t timestamp)
{
    const auto payloads = packetizer_.packetize(annexB);
    for (size_t i = 0; i < payloads.size(); ++i) {
        // A sendPayloadType of 0 means none was set, and the type expected on reception is used
        // for sending too.
        const uint8_t type = config_.sendPayloadType ? config_.sendPayloadType : config_.payloadType;
        // The marker goes on the last payload of the unit, which is how the receiver knows that
        // the picture is complete.
        if (rtp_->send(type, i + 1 == payloads.size(), timestamp, payloads[i])) {
            std::lock_guard lock(mutex_);
            ++stats_.packetsSent;
        }
    }
    std::lock_guard lock(mutex_);
    ++stats_.framesSent;
}

void VideoStream::sendPicture(const VideoFrame& picture)
{
    if (!running_ || !config_.send || sendPaused_ || !picture.valid()) return;
    // Keeps the packets of two units from mixing when a camera and sendEncoded are both at work,
    // and keeps the encoder from being reopened during an encode.
    std::lock_guard lock(sendLock_);
    // The camera decides the size: the encoder follows it.
    const auto& settings = codec_.encoder().settings();
    if (picture.width != settings.width || picture.height != settings.height) {
        // settings refers to the encoder's own values, so the change is made on a copy: a 1280x720
        // picture after 640x480 reopens the encoder with just the size altered.
        H264EncoderSettings resized = settings;
        resized.width = picture.width;
        resized.height = picture.height;
        std::string error;
        if (!codec_.openEncoder(resized, error)) {
            LUM_LOG_WARN("video stream: no encoder for %dx%d: %s", picture.width, picture.height, error.c_str());
            return;
        }
        // The peer cannot continue from pictures of the old size, so the reopened encoder starts
        // with a key frame.
        keyFrameWanted_ = true;
    }
    std::vector<EncodedPicture> encoded;
    // Taking the wish and clearing it in one step means that a request arriving during the
    // encoding is kept for the next picture.
    const bool key = keyFrameWanted_.exchange(false);
    if (!codec_.encode(picture.data.data(), picture.timestampMs - startMs_, key, encoded)) return;
    // Units encoded from one picture share one timestamp.
    const uint32_t timestamp = rtpTimestampNow();
    for (const auto& unit : encoded) {
        {
            std::lock_guard statsLock(mutex_);
            ++stats_.framesEncoded;
        }
        sendAccessUnit(unit.annexB, timestamp);
    }
}

bool VideoStream::sendEncoded(const uint8_t* annexB, size_t length)
{
    if (!running_ || !annexB || length == 0 || length >= kMaxEncodedFrame) return false;
    std::lock_guard lock(sendLock_);
    sendAccessUnit(std::vector<uint8_t>(annexB, annexB + length), rtpTimestampNow());
    return true;
}

void VideoStream::setRenderer(std::shared_ptr<RenderDevice> renderer)
{
    std::lock_guard lock(mutex_);
    renderer_ = std::move(renderer);
}

std::shared_ptr<RenderDevice> VideoStream::renderer() const
{
    std::lock_guard lock(mutex_);
    return renderer_;
}

void VideoStream::setPictureTap(PictureTap tap)
{
    std::lock_guard lock(mutex_);
    tap_ = std::move(tap);
}

void VideoStream::setKeyFrameRequester(KeyFrameRequester requester)
{
    std::lock_guard lock(mutex_);
    requester_ = std::move(requester);
}

void VideoStream::setEventHandler(EventHandler handler)
{
    std::lock_guard lock(mutex_);
    events_ = std::move(handler);
}

void VideoStream::receivePacket(const media::RtpPacket& packet)
{
    // The payload type alone separates video from side packets. Side packets are passed on before
    // the receive check, so they also reach the handler on a line that only sends.
    if (packet.payloadType != config_.payloadType) {
        SidePacketHandler side;
        {
            std::lock_guard lock(mutex_);
            side = side_;
        }
        if (side) side(packet);
        return;
    }
    if (!config_.receive) return;
    queueForDecoding(packet);
}

void VideoStream::queueForDecoding(const media::RtpPacket& packet)
{
    jitter_.put(packet, steadyMs());
    {
        std::lock_guard lock(mutex_);
        // Set under mutex_ so that the decoding thread cannot miss it between checking its
        // condition and going to sleep.
        packetQueued_ = true;
    }
    wake_.notify_one();
}

void VideoStream::countSent(uint64_t packets, bool encodedHere)
{
    std::lock_guard lock(mutex_);
    stats_.packetsSent += packets;
    ++stats_.framesSent;
    if (encodedHere) ++stats_.framesEncoded;
}

void VideoStream::setSidePacketHandler(SidePacketHandler handler)
{
    std::lock_guard lock(mutex_);
    side_ = std::move(handler);
}

bool VideoStream::sendSidePacket(uint8_t payloadType, const std::vector<uint8_t>& payload)
{
    if (!running_) return false;
    return rtp_->sendUnsequenced(payloadType, true, rtpTimestampNow(), payload);
}

void VideoStream::decodeLoop()
{
    plat::setCurrentThreadName("viddecode");
    while (running_ && threadDecodes_) {
        {
            // Woken by each packet; the time-out lets an incomplete picture be given up after the loss wait.
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, kIdleWait, [this] { return packetQueued_ || !running_ || !threadDecodes_; });
            packetQueued_ = false;
        }
        // The wait may have ended because decoding is now pulled; the round is then left to the
        // port's clock.
        if (!threadDecodes_) break;
        decodeRound();
    }
}

void VideoStream::decodeRound()
{
    // One decoder at a time: a port's clock taking over from the thread may meet its last round.
    std::lock_guard round(roundLock_);
    // The stream may have been stopped while this call waited for roundLock_, and stop counts on
    // later rounds doing nothing.
    if (!running_) return;
    bool decoded = false;
    while (running_) {
        auto picture = jitter_.pop(steadyMs());
        if (!picture) break;
        decoded = true;
        // Taken for one picture at a time, so setCodecHooks can get in between pictures and need
        // not wait for the whole backlog.
        std::lock_guard decoding(decodeLock_);
        decodePicture(*picture);
    }
    if (!running_) return;
    // This call and decodeOthers run with roundLock_ held, so neither may call stop, which takes
    // the same lock.
    if (!decoded) nothingToDecode();
    decodeOthers();
}

bool VideoStream::requestKeyFrame()
{
    KeyFrameRequester requester;
    {
        std::lock_guard lock(mutex_);
        const int64_t now = steadyMs();
        // After a request at 10000 ms, one at 11500 is refused and one at 13000 goes through. A
        // refused one does not move the time.
        if (now - lastRequestMs_ < kRequestSpacingMs) return false;
        lastRequestMs_ = now;
        requester = requester_;
        ++stats_.keyFrameRequests;
    }
    if (requester) requester();
    // True means that the spacing allowed the request, even if no requester is set.
    return true;
}

bool VideoStream::keyFrameAskedByPeer()
{
    {
        std::lock_guard lock(mutex_);
        const int64_t now = steadyMs();
        // Ignored asks leave lastAnswerMs_ alone, so a peer that keeps asking still gets a key
        // frame each time 500 ms have passed.
        if (now - lastAnswerMs_ < kAnswerSpacingMs) {
            ++stats_.keyFrameAsksIgnored;
            return false;
        }
        lastAnswerMs_ = now;
        ++stats_.keyFrameAsksAnswered;
    }
    sendKeyFrame();
    return true;
}

void VideoStream::pictureRefused(const std::string& why)
{
    // Stays in force until the decoder accepts a picture again, which sets the type back to
    // kFrameVideo.
    nextFrameType_ = kFrameKeyRequired;
    {
        std::lock_guard lock(mutex_);
        ++stats_.picturesDropped;
    }
    // Pictures keep coming until the key frame does: the line is written only when the peer is asked.
    if (requestKeyFrame())
        LUM_LOG_WARN("call %d video line %d: picture dropped (%s); asking for a key frame", config_.callId,
                     config_.mediaIndex, why.c_str());
}

void VideoStream::decodePicture(JitterPicture& picture)
{
    // Overflow asks for a key frame outright. A plain loss is only reported as such, and never
    // weakens a key-frame demand already standing.
    if (picture.overflow) nextFrameType_ = kFrameKeyRequired;
    else if (picture.lossBefore && nextFrameType_ != kFrameKeyRequired) nextFrameType_ = kFrameLost;
    std::vector<std::span<const uint8_t>> payloads;
    payloads.reserve(picture.payloads.size());
    // The spans point into the picture's payloads, which must stay unchanged until assemble is
    // done.
    for (const auto& payload : picture.payloads) payloads.emplace_back(payload);
    auto unit = depacketizer_.assemble(payloads);
    if (!unit.ok) {
        pictureRefused(unit.error);
        return;
    }
    DecodeOutput out;
    out.buffer = output_.data();
    out.capacity = output_.size();
    out.type = nextFrameType_;
    out.timestamp = picture.timestamp;
    const int status = codec_.decodeReassembled(unit.annexB.data(), unit.annexB.size(), kFrameVideo, out);
    if (status == kCodecTooSmall) {
        // Grows to 1.6 times the size the decoder reported: 100000 bytes give 160000. The resize
        // may move the buffer, leaving out.buffer stale, so this picture is given up and the next
        // one uses the new room.
        const size_t grown = out.size * 16 / 10;
        LUM_LOG_INFO("decode_frame_ex, size too small, increase size to: %zu", grown);
        output_.resize(grown);
        std::lock_guard lock(mutex_);
        ++stats_.picturesDropped;
        return;
    }
    if (status != kCodecOk) {
        pictureRefused(status == kCodecInvalid ? "waiting for a key frame" : "decode error " + std::to_string(status));
        return;
    }
    nextFrameType_ = kFrameVideo;
    // The decoder can accept a unit without yielding a picture; that is no error, and no key frame
    // is asked for.
    if (out.type != kFrameVideo || out.size == 0) return;
    // The lower bound is exclusive and the upper one inclusive: exactly 19200 bytes is skipped,
    // exactly 3133440 is shown.
    if (out.size <= kSmallestPicture || out.size > kLargestPicture) {
        LUM_LOG_INFO("pjmedia_vid_codec_decode, invalid size, skip frame, size: %zu", out.size);
        return;
    }
    pictureDecoded(out.buffer, out.size, out.width, out.height);
    VideoFrame frame;
    frame.width = out.width;
    frame.height = out.height;
    frame.timestampMs = steadyMs();
    // Copied because output_ is overwritten by the next picture, while the frame may be kept
    // longer by the renderer.
    frame.data.assign(out.buffer, out.buffer + out.size);
    std::shared_ptr<RenderDevice> renderer;
    PictureTap tap;
    {
        std::lock_guard lock(mutex_);
        ++stats_.picturesDecoded;
        renderer = renderer_;
        tap = tap_;
    }
    if (renderer) renderer->present(frame);
    // Runs on the decoding side with roundLock_ and decodeLock_ held: a tap may read stats or
    // replace handlers, but setCodecHooks or stop would block on a lock its own thread holds.
    if (tap) tap(frame);
}

void VideoStream::pictureDecoded(const uint8_t*, size_t, int, int) {}

void VideoStream::setCodecHooks(H264Codec::FrameHook encoded, H264Codec::FrameHook received, bool setEncoded,
                                bool setReceived)
{
    // The codec reads its hooks on the encoding and decoding threads: both are held off.
    std::lock_guard send(sendLock_);
    std::lock_guard lock(decodeLock_);
    // The stored copies let one hook be changed without losing the other, since the codec is given
    // both at once.
    if (setEncoded) encodedHook_ = std::move(encoded);
    if (setReceived) receivedHook_ = std::move(received);
    codec_.setHooks(encodedHook_, receivedHook_);
}

VideoStreamStats VideoStream::stats() const
{
    std::lock_guard lock(mutex_);
    return stats_;
}

}  // namespace lumoro::video
