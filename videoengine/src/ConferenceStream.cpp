/*
 * Runs the video of one call leg. Captured pictures enter at sendPicture(), pass frameWanted(),
 * are scaled to the leg's frame and, on the primary leg, composed with the other pictures before
 * they reach the sender. Datagrams from the peer go to the receiver, and decoded pictures come
 * back through pictureDecoded(). The sending path and the display of received pictures share
 * scratch buffers under shapeLock_. create() opens the codecs, joins the group and starts the
 * sender; installReceiver() attaches the network side, and destroy() takes it all down once.
 */
#include "videoengine/ConferenceStream.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "StreamReceiver.h"
#include "StreamSender.h"
#include "videoengine/ComposedPicture.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/DesktopShare.h"
#include "videoengine/DisplayQueries.h"
#include "videoengine/InCallData.h"
#include "videoengine/KeepRatioScaler.h"
#include "videoengine/LayoutState.h"
#include "videoengine/LocalInset.h"
#include "videoengine/LocalPictureShaping.h"
#include "videoengine/ScreenSizeAdjust.h"
#include "videoengine/VideoCounts.h"
#include "videoengine/LossNotice.h"
#include "videoengine/SessionControl.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"
#include "videoengine/WindowDeviceStream.h"

namespace lumoro::videoengine {
namespace {

constexpr int kDefaultFrameSize = 131072;
constexpr size_t kLargestCameraPicture = 3133440;

// The generator is shared by all callers and is not thread-safe by itself, hence the lock around
// each draw.
uint32_t randomWord()
{
    static std::mutex lock;
    static std::mt19937 engine{std::random_device{}()};
    std::lock_guard guard(lock);
    return engine();
}

}  // namespace

// Derives the buffer limits from frame rate and frame size. For 15 fps and no frame size:
// frameTime is 2000 / 15 = 133, chunks 131072 / 2000 = 65, maxCount 4000 * 65 / 133 = 1954,
// maxPrefetch 1172, frames 1954 and receiveFrames 200. An initial delay shorter than frameTime,
// such as the -1 given by create(), means no initial prefetch.
JitterSizing videoJitterSizing(int fpsNum, int fpsDen, int frameSize, int initialDelayMs)
{
    JitterSizing s;
    if (fpsNum <= 0) fpsNum = 15;
    if (fpsDen <= 0) fpsDen = 1;
    if (frameSize <= 0 || frameSize > kDefaultFrameSize) frameSize = kDefaultFrameSize;
    // At least 1, since very high rates would round to 0 and the divisions below would fail.
    s.frameTime = std::max(2000 * fpsDen / fpsNum, 1);
    s.chunks = std::max(frameSize / 2000, 30);
    s.maxCount = (s.frameTime <= 4000 ? 4000 : 2000) * s.chunks / s.frameTime;
    s.initialPrefetch = initialDelayMs >= s.frameTime ? initialDelayMs * s.chunks / s.frameTime : 0;
    s.maxPrefetch = s.maxCount * 3 / 5;
    s.frames = std::max(s.maxCount, 1000);
    s.receiveFrames = std::max(3 * s.chunks, 200);
    return s;
}

// Needs a non-null session, which create() checks first. The base gets a copy of the pointer, not
// a moved one, because channel_ still reads the SSRC from it.
ConferenceStream::ConferenceStream(const video::VideoStreamConfig& config, std::shared_ptr<media::RtpSession> rtp)
    : VideoStream(config, rtp), channel_(rtp->ssrc(), uint16_t(randomWord()), randomWord()), decoded_(video::steadyMs())
{
    // The fields hold half the frame size, and the code doubles them wherever it needs pixels.
    // That keeps the frame even: a width of 1279 is stored as 639 and used as 1278. The minimum of
    // 2 keeps the half from becoming 0.
    fields_.frameWidth = uint32_t(std::max(config.encoder.width, 2) / 2);
    fields_.frameHeight = uint32_t(std::max(config.encoder.height, 2) / 2);
    fields_.requestedWidth = 2 * fields_.frameWidth;
    fields_.requestedHeight = 2 * fields_.frameHeight;
    fields_.decodeWidth = config.decodeWidth;
    fields_.decodeHeight = config.decodeHeight;
    fields_.isLumoro = EngineSettings::shared().isLumoro.load();
    callId_ = config.callId;
    // The slides line carries the shared desktop: nothing goes out on it before the share starts.
    encoderPaused_ = isSlidesStream();
    receiver_ = std::make_unique<StreamReceiver>(*this);
    sender_ = std::make_unique<StreamSender>(*this);
}

// Returns null with `error` set when the session is missing or the codecs do not open. The object
// has to live in a shared_ptr, since installReceiver() takes a weak pointer to it.
std::shared_ptr<ConferenceStream> ConferenceStream::create(const video::VideoStreamConfig& given,
                                                           std::shared_ptr<media::RtpSession> rtp,
                                                           std::string& error)
{
    if (!rtp) {
        error = "no RTP session";
        return nullptr;
    }
    video::VideoStreamConfig config = given;
    config.maxPayload = std::min(config.maxPayload, video::kMaxVideoPayload);
    const JitterSizing sizing = videoJitterSizing(std::max(config.encoder.frameRate, 1), 1, 0, -1);
    config.jitter.maxPackets = size_t(sizing.frames);
    std::shared_ptr<ConferenceStream> stream(new ConferenceStream(config, std::move(rtp)));
    // The stream encodes only when the application's encoder is not used; the application's
    // encoder serves the primary's picture, so a slides line always encodes its own.
    const bool ownEncoder =
        config.send && (EngineSettings::shared().appLayerEncodeEnabled == 0 || config.subType == 2);
    if (!stream->openCodecs(ownEncoder, error)) return nullptr;
    EngineSettings& settings = EngineSettings::shared();
    // exchange(0) hands the pending camera count to one stream only; the next stream created finds
    // 0 and keeps its own value.
    if (const int cameras = settings.rtspCameraCount.exchange(0); cameras > 0) stream->fields_.rtspCount = cameras;
    // Must come before setAsPrimary() takes a slot from this store, or the leg's received pictures
    // would land in the slot meant for its own picture.
    stream->remoteFrames_.take();  // slot 0: the stream's own reservation
    StreamGroup::shared().join(stream);
    stream->codec().setDecoderIndex(stream->frameIndex());
    stream->sender_->start();
    vtrace(3, "Video stream %s created", ("vstrm" + std::to_string(reinterpret_cast<uintptr_t>(stream.get()))).c_str());
    return stream;
}

ConferenceStream::~ConferenceStream() { destroy(); }

uint8_t ConferenceStream::sendingPayloadType() const
{
    return config().sendPayloadType ? config().sendPayloadType : config().payloadType;
}

// The handler holds a weak pointer: the stream owns a share of the session, so a strong one would
// form a cycle and neither would be freed. A datagram arriving after the stream is gone is
// ignored.
void ConferenceStream::installReceiver()
{
    std::weak_ptr<VideoStream> weak = weak_from_this();
    rtp().setDatagramHandler([weak](const uint8_t* data, size_t size, const media::NetAddress& from) {
        if (auto self = weak.lock()) static_cast<ConferenceStream&>(*self).onDatagram(data, size, from);
    });
    receiving_ = true;
}

void ConferenceStream::start()
{
    if (destroyed_) return;
    VideoStream::start();
    vtrace(3, "%s", config().send && !encoderPaused_ ? "Encoder stream started" : "Encoder stream paused");
    vtrace(3, "%s", config().receive ? "Decoder stream started" : "Decoder stream paused");
}

void ConferenceStream::stop() { destroy(); }

void ConferenceStream::setEncoderRunning(bool running)
{
    // The flag is cleared before the key frame is requested, because frameWanted() refuses
    // pictures while it is set. The key frame gives the far side a fresh starting point after the
    // gap.
    encoderPaused_ = !running;
    if (running) {
        sendKeyFrame();
        vtrace(4, "Encoder stream started");
    } else {
        vtrace(4, "Encoder stream paused");
    }
}

// Reached from both stop() and the destructor; the exchange lets only the first call through. The
// order matters: quitting is flagged first so that sendPacket() refuses, then input and sender
// stop, then the base stream, and only then are the hooks, the window and the group membership
// released.
void ConferenceStream::destroy()
{
    if (destroyed_.exchange(true)) return;
    isQuitting_ = true;
    if (receiving_) rtp().setDatagramHandler(nullptr);
    sender_->stop();
    // Named with its class on purpose: a plain stop() would lead back to destroy(), return at the
    // flag and leave the base stream running.
    VideoStream::stop();
    const bool wasPrimary = isPrimary_;
    const auto hooks = EngineSettings::shared().encoderHooks();
    // Only a primary calls the init hook, in setAsPrimary(), so only a primary calls its
    // counterpart.
    if (wasPrimary && hooks.destroy) {
        vtrace(3, "pjmedia_vid_stream_destroy, encode_avc_frame_close");
        hooks.destroy();
    }
    if (const auto& decoder = video::hardwareDecoderHooks(); decoder.close) decoder.close(frameIndex_);
    setRenderDevice(nullptr);
    // Passes a reference, since in the destructor no shared pointer to this object can be made any
    // more.
    StreamGroup::shared().leave(*this);
}

// Foreign datagrams are counted apart and never reach the Datagrams counter or the receiver.
void ConferenceStream::onDatagram(const uint8_t* data, size_t size, const media::NetAddress& from)
{
    // Only the line's negotiated peer is heard.
    if (!(from == rtp().remoteRtp())) {
        count(StreamCounter::ForeignSender);
        vtracePeer("on_rx_rtp, datagram from %s is not from the peer %s, dropped", from.text().c_str(),
                   rtp().remoteRtp().text().c_str());
        return;
    }
    onRxRtp(data, int(size));
}

void ConferenceStream::onRxRtp(const uint8_t* data, int size)
{
    if (size >= 0) count(StreamCounter::Datagrams);
    receiver_->onRxRtp(data, size);
}

bool ConferenceStream::sendPacket(const uint8_t* data, size_t size)
{
    if (isQuitting_) return false;
    const media::NetAddress peer = rtp().remoteRtp();
    if (!peer.valid()) return false;
    return rtp().sendRaw(peer, data, size);
}

// Builds one fixed-size packet, an RTP header followed by the encoded record. The result is 0
// whether the packet was sent, skipped or failed; only the ControlSent counter tells the
// difference.
int ConferenceStream::sendSessionControl(uint8_t kind, uint16_t command, int32_t value1, int32_t value2,
                                         std::string_view text)
{
    if (isQuitting_ || !rtp().remoteRtp().valid()) {
        vtrace(3, "send_lumoro_session_control, skip sending, send pkt count: %llu",
               static_cast<unsigned long long>(counter(StreamCounter::ControlSent)));
        return 0;
    }
    uint8_t packet[kControlPacketBytes];
    channel_.writeTemplateHeader(packet, kControlPayload);
    SessionControlRecord record;
    record.kind = kind;
    record.command = command;
    record.value1 = value1;
    record.value2 = value2;
    record.setText(text);
    record.encode(packet + kRtpHeaderBytes);
    vtrace(4, "Sending send_lumoro_session_control type: %d, command: %d, value1: %d, value2: %d, size: %zu", kind,
           command, value1, value2, sizeof packet);
    if (sendPacket(packet, sizeof packet)) count(StreamCounter::ControlSent);
    return 0;
}

// A full queue loses the request: it is counted, false is returned and the sender is not woken.
// Otherwise wake() lets the sender handle it without waiting for its next turn.
bool ConferenceStream::pushSendingRequest(const SendingRequest& request)
{
    if (!sending_.push(request)) {
        vtracePeer("push_sending_req, queue full, begin: %d, end: %d, queue_count: %d", request.first, request.last,
                   int(sending_.count()));
        count(StreamCounter::NoticeQueueFull);
        return false;
    }
    sender_->wake();
    return true;
}

bool ConferenceStream::pushMissingRange(uint16_t first, uint16_t last)
{
    if (!missing_.push({first, last})) {
        vtracePeer("push_missing_req, queue full, begin: %d, end: %d", first, last);
        count(StreamCounter::MissingQueueFull);
        return false;
    }
    sender_->wake();
    return true;
}

// Reserves a slot and returns its index, or -1 when none is free. Black in I420 is luma 0 with
// both chroma planes at the neutral 128: for 640x480 that is 307200 bytes of 0 and then 153600
// bytes of 128. Zeros throughout would show green.
int ConferenceStream::takeBlackRemoteFrame()
{
    vtrace(3, "pjmedia_vid_stream_get_remote_frame_index_2");
    const int index = remoteFrames_.take();
    if (index < 0) return -1;
    const uint32_t w = 2 * fields_.frameWidth, h = 2 * fields_.frameHeight;
    uint8_t* picture = remoteFrames_.buffer(index);
    const size_t luma = size_t(w) * h;
    if (luma * 3 / 2 <= kRemoteFrameBytes) {
        std::memset(picture, 0, luma);
        std::memset(picture + luma, 128, luma / 2);
    }
    remoteFrames_.setPicture(index, w, h);
    vtrace(3, "pjmedia_vid_stream_get_remote_frame_index_2, index: %d, enc_remote_frame_count: %d", index,
           remoteFrames_.inUseCount());
    return index;
}

int ConferenceStream::subStreamsInUse() const { return receiver_->subStreamsInUse(); }
std::vector<ActiveSubStream> ConferenceStream::activeSubStreams() const { return receiver_->activeSubStreams(); }

int ConferenceStream::putEncodedBuffer(const uint8_t* data, size_t size) { return sender_->putEncoded(data, size); }

int ConferenceStream::relayPayload(const uint8_t* payload, size_t length, const RtpHeaderView& source)
{
    if (destroyed_ || isQuitting_) return kInvalidOperation;
    return sender_->relay(payload, length, source);
}

// A primary takes frameIndex_ from its own store. A secondary takes it from the primary's, because
// its decoded pictures are written there for the primary to compose. Without a primary stream a
// secondary keeps the index it had.
int ConferenceStream::setAsPrimary(bool primary, ConferenceStream* primaryStream)
{
    isPrimary_ = primary;
    if (primary) {
        sender_->prepareRing();
        pauseSending(false);
        frameIndex_ = remoteFrames_.take();
        if (const auto hooks = EngineSettings::shared().encoderHooks(); hooks.init) {
            const unsigned width = 2 * fields_.frameWidth, height = 2 * fields_.frameHeight;
            vtrace(3, "pjmedia_vid_stream_set_as_primary encode_avc_frame_init, width: %u, height: %u", width, height);
            hooks.init(width, height);
        }
        return 0;
    }
    if (primaryStream) frameIndex_ = primaryStream->remoteFrames().take();
    return 0;
}

// Decides whether the current picture goes any further. It also refreshes the camera count and
// advances the one-in-twenty counter, so it should be asked once per picture.
bool ConferenceStream::frameWanted()
{
    EngineSettings& settings = EngineSettings::shared();
    if (const int cameras = settings.rtspCameraCount; cameras > 0) fields_.rtspCount = cameras;
    if (isQuitting_ || !running()) {
        vtrace(5, "put_frame, existing");
        return false;
    }
    if (encoderPaused_ || sendingPaused() || settings.pauseVideo) {
        vtrace(5, "put_frame, paused");
        return false;
    }
    const int style = LayoutState::shared().layoutStyle;
    // While a forwarded camera is sent as it is, the local camera's frames are not.
    if (fields_.forwarding && (style == kHomeStyle || style == kTopStripStyle)) return false;
    // Only the desktop (before its picture exists) or only the participant list: one frame in twenty.
    const bool desktopOnly = settings.desktopShareOnly && !DesktopSharePicture::shared().ready();
    if (desktopOnly || settings.participantOnly) {
        // The counter starts from its old value each time the mode returns; from 0, pictures 0,
        // 20, 40 and so on pass.
        if (onlyEvery20th_++ % 20 != 0) {
            vtrace(5, "put_frame, skip sending frame");
            return false;
        }
    }
    if (fields_.mcu == 0) {
        vtrace(5, "put_frame, no mixing frame, do nothing");
        return false;
    }
    if (isSlidesStream()) {
        vtrace(5, "put_frame, slides desktop share encoding ");
        return true;
    }
    // A secondary leg sends the primary's picture, not its own camera's.
    return isPrimary_ || secondarySlot() < 0;
}

// The camera rotation is kept in the settings but turns nothing: it tells how
// a phone's camera is mounted, and a desktop camera's pictures go as captured
// (the conference screens set a quarter turn for every call).
void ConferenceStream::sendPicture(const video::VideoFrame& picture)
{
    // The cheap refusals come before the lock, so a picture nobody wants never waits for the
    // display of a received one.
    if (!picture.valid()) return;
    const size_t size = video::VideoFrame::byteSize(picture.width, picture.height);
    if (size > kLargestCameraPicture) {
        vtrace(4, "put_frame, size too large: %zu", size);
        return;
    }
    if (!frameWanted()) return;
    std::lock_guard guard(shapeLock_);
    size_t shapedSize = size;
    // May point into the caller's picture or into shaped_, so it is used only during this call and
    // under shapeLock_.
    const uint8_t* sent = shapePicture(picture, shapedSize);
    if (!sent || shapedSize >= kLargestCameraPicture) return;
    if (!isPrimary_) {
        // The slides line sends the shared desktop's picture once there is one of its size.
        if (isSlidesStream()) {
            if (slidesPicture_.size() < shapedSize) slidesPicture_.assign(shapedSize, 0);
            if (DesktopSharePicture::shared().copyInto(slidesPicture_.data(), shapedSize)) sent = slidesPicture_.data();
        }
        sender_->handOff(sent, shapedSize);
        return;
    }
    const int style = LayoutState::shared().layoutStyle;
    if (fields_.forwarding && style != kHomeStyle && style != kTopStripStyle) {
        // The forwarded camera's decoded picture stands in for the local camera's.
        if (shaped_.size() < shapedSize) shaped_.assign(shapedSize, 0);
        // With no decoded picture to copy, this frame is skipped and the local camera is not sent
        // in its place.
        if (!forwarded_.copyDecoded(shaped_.data(), shapedSize)) return;
        sent = shaped_.data();
    }
    // The composition goes into a separate buffer, so `sent` still holds the plain picture for the
    // demo layout below.
    const uint8_t* composed = composePicture(sent, shapedSize);
    // The automatic grid is this side's view only: the peers get the plain camera picture.
    sender_->handOff(LayoutState::shared().layoutStyleDemo ? sent : composed, shapedSize);
    // The strip layout's received pictures go into the slots, not the home display copy: it shows what it composed.
    if (style == kHomeStyle) renderReceived();
    else display_.render({const_cast<uint8_t*>(composed), int(2 * fields_.frameWidth), int(2 * fields_.frameHeight)});
    // Holds back renderWithoutCamera() for kCameraQuietMs, so the camera's frames and the decoder
    // do not both drive the window.
    lastCameraRenderMs_ = video::steadyMs();
}

// A call without a camera (or with the camera's pictures not sent, paused or
// turned off) has no captured picture to drive the home display: the decoded
// picture then puts itself to the window, else the window stays blank.
void ConferenceStream::renderWithoutCamera(int64_t nowMs)
{
    if (!isPrimary_ || LayoutState::shared().layoutStyle != kHomeStyle) return;
    if (nowMs - lastCameraRenderMs_.load() < kCameraQuietMs) return;
    std::lock_guard guard(shapeLock_);
    renderReceived();
}

// Callers hold shapeLock_, which covers shown_ and adjustScratch_. Taking no picture, or one too
// small or too large, leaves the window as it is.
void ConferenceStream::renderReceived()
{
    if (!display_.hasSink() || LayoutState::shared().pauseDisplayVideo) return;
    int width = 0, height = 0;
    const size_t length = decoded_.display().take(shown_, width, height);
    if (length == 0 || length >= kRemoteFrameBytes || width < 10 || height < 10) return;
    // The dimensions must not promise more bytes than were taken, or drawing would read past the
    // picture.
    if (I420Picture::bytes(width, height) > length) return;
    const I420Picture picture{shown_.data(), width, height};
    const LayoutState& layout = LayoutState::shared();
    if (layout.layoutStyle == kHomeStyle) {
        const auto members = StreamGroup::shared().members();
        const int fw = int(2 * fields_.frameWidth), fh = int(2 * fields_.frameHeight);
        if (videoCount(*members) == 1 && fields_.remoteLayoutStyle <= 0)
            check_and_adjust_screen_size(fields_.screenAdjustCount, picture, width, height, fw, fh, adjustScratch_);
        // Slot 0 is this side's own picture. The inset is drawn only if it is smaller both ways:
        // 640x360 fits into 1280x720, but not into 640x480, where the widths are equal.
        const RemoteFrameSlot own = remoteFrames_.slot(0);
        if (layout.isShowLocalVid && fields_.encodeSizeMode == 0 && fields_.remoteLayoutStyle <= 0 && own.width > 0 &&
            own.height > 0 && own.width < uint32_t(width) && own.height < uint32_t(height))
            drawLocalInset(picture, {remoteFrames_.buffer(0), int(own.width), int(own.height)});
    }
    display_.render(picture);
}

// Changes the frame in place. Without network cameras it is only passed through the preview
// rotation; with them the camera mosaic replaces it. If displayLocalCameraOnly is 1, or no mosaic
// is available yet, the local picture stays.
void ConferenceStream::shapeLocalPicture(const I420Picture& frame)
{
    EngineSettings& settings = EngineSettings::shared();
    const int cameras = fields_.rtspCount;
    if (cameras <= 0) {
        rotateLocalPicture(frame, settings.previewRotation, rotateScratch_);
        return;
    }
    if (settings.displayLocalCameraOnly == 1) {
        vtrace(5, "mix_screen_remote_nomitoring 0.1");
        return;
    }
    const size_t bytes = I420Picture::bytes(frame.width, frame.height);
    if (mosaicScratch_.size() < bytes) mosaicScratch_.assign(bytes, 0);
    if (!cameraMosaic_.take(mosaicScratch_.data(), bytes)) {
        vtrace(5, "mix_screen_remote_nomitoring 0.2");
        return;
    }
    const I420Picture mosaic{mosaicScratch_.data(), frame.width, frame.height};
    if (settings.useLocalCamera && settings.displayLocalCameraOnly != -1) {
        const TileRect tile = cameraMosaicTile(cameras, int(fields_.frameWidth), int(fields_.frameHeight));
        vtrace(5, "mix_screen_remote_nomitoring 1.1, stream->frame_width: %u, stream->frame_height: %u, width: %d, height: %d",
               fields_.frameWidth, fields_.frameHeight, tile.width, tile.height);
        // The local tile goes into the mosaic first, because the copy below overwrites the whole
        // frame, the source of that tile included.
        placePicture(frame, {0, 0, frame.width, frame.height}, mosaic, tile, {});
    }
    std::memcpy(frame.data, mosaic.data, bytes);
}

// Builds the primary's picture in composed_ and leaves `camera` untouched. `size` must be the byte
// size of the full frame, as shapePicture() delivers it. The result stays valid until the next
// composition.
const uint8_t* ConferenceStream::composePicture(const uint8_t* camera, size_t size)
{
    const int style = LayoutState::shared().layoutStyle;
    if (composed_.size() < size) composed_.assign(size, 0);
    std::memcpy(composed_.data(), camera, size);
    const I420Picture frame{composed_.data(), int(2 * fields_.frameWidth), int(2 * fields_.frameHeight)};
    if (fields_.docShare && !fields_.forwarding) {
        // The desktop is sent; the camera picture waits in slot 0 for the corner tile.
        std::memcpy(remoteFrames_.buffer(0), camera, std::min(size, kRemoteFrameBytes));
        remoteFrames_.setPicture(0, 2 * fields_.frameWidth, 2 * fields_.frameHeight);
        if (LayoutState::shared().isDocShareMode) frame.fillBlack();
        else DesktopSharePicture::shared().copyInto(composed_.data(), size);
        // Desktop frames 5, 10, 15 and so on ask for a key frame.
        if (++desktopFrames_ % 5 == 0) sender_->forceKeyFrame();
    } else {
        shapeLocalPicture(frame);
    }
    // Taken before the layouts below draw, so the support picture lacks what they add.
    if (EngineSettings::shared().isSupportMode) keepSupportPicture(frame.data, size, frame.width, frame.height);
    const auto members = StreamGroup::shared().members();
    const CompositionScene scene = gatherScene(*this, *members);
    if (style == kHomeStyle) home_.compose(frame, scene, *this, display_.lastSize());
    else if (style == kGridLayoutStyle) composer_.composeGrid(frame, scene);
    else composer_.composeMainPlusSmall(frame, scene, this);
    return composed_.data();
}

// Returns the picture's own data when the size already matches, else a scaled copy in shaped_.
// `size` changes only when scaling succeeds; null means the picture could not be scaled.
const uint8_t* ConferenceStream::shapePicture(const video::VideoFrame& picture, size_t& size)
{
    const int width = int(2 * fields_.frameWidth), height = int(2 * fields_.frameHeight);
    if (picture.width == width && picture.height == height) return picture.data.data();
    vtrace(5, "put_frame, frame->size is small: %zu", size);
    const size_t full = video::VideoFrame::byteSize(width, height);
    if (shaped_.size() < full) shaped_.assign(full, 0);
    // The scaler fills the frame and cuts the overhang: a picture higher than
    // wide is scaled far beyond the frame first, so the scratch follows the plan.
    const KeepRatioPlan plan = keepRatioPlan(picture.width, picture.height, width, height);
    // A 720x1280 picture that has to fill 1280x720 grows to about 1280x2276 before the cut, over
    // three times the frame. The extra row and column leave room for rounding.
    const size_t planned = video::VideoFrame::byteSize(plan.width + 1, plan.height + 1);
    if (scratch_.size() < std::max(planned, kKeepRatioScratchBytes)) scratch_.assign(std::max(planned, kKeepRatioScratchBytes), 0);
    const uint8_t* y = picture.data.data();
    const uint8_t* u = picture.u();
    const uint8_t* v = picture.v();
    if (I420ScaleKeepRatio(y, u, v, picture.width, picture.height, scratch_.data(), shaped_.data(), width, height,
                           width, height, 0, 0) != 0) {
        vtrace(4, "put_frame, frame->size is iregular, existing");
        return nullptr;
    }
    size = full;
    return shaped_.data();
}

// Turns the sender's status, where 0 is success, into true.
bool ConferenceStream::sendEncoded(const uint8_t* annexB, size_t length)
{
    return annexB && length > 0 && sender_->putEncoded(annexB, length) == 0;
}

void ConferenceStream::sendKeyFrame()
{
    VideoStream::sendKeyFrame();
    // One encoding serves every ordinary leg: a secondary's key frame comes from the primary's encoder.
    const auto primary = StreamGroup::shared().primary();
    if (primary && primary.get() != this && secondarySlot() >= 0 && !isSlidesStream()) primary->sender_->forceKeyFrame();
    else sender_->forceKeyFrame();
}

// The device is exchanged under portLock_, while `old` lives outside that block, so a last
// reference is released after the lock is free. The sink holds a weak pointer and does not keep a
// closed window alive. Removing a device also drops the kept composed picture.
void ConferenceStream::setRenderDevice(std::shared_ptr<WindowDeviceStream> device)
{
    std::shared_ptr<WindowDeviceStream> old;
    {
        std::lock_guard guard(portLock_);
        old = std::move(renderDevice_);
        renderDevice_ = device;
    }
    if (device) {
        std::weak_ptr<WindowDeviceStream> weak = device;
        display_.setSink([weak](const I420Picture& canvas) {
            if (auto d = weak.lock()) d->put(canvas);
        });
    } else {
        display_.setSink(nullptr);
        if (old) ComposedPicture::shared().forget();
    }
}

std::shared_ptr<WindowDeviceStream> ConferenceStream::renderDevice() const
{
    std::lock_guard guard(portLock_);
    return renderDevice_;
}

// The picture is stored first, so the render that follows can already show it. Both steps use the
// same time.
void ConferenceStream::pictureDecoded(const uint8_t* picture, size_t size, int width, int height)
{
    const int64_t nowMs = video::steadyMs();
    decoded_.pictureDecoded(*this, picture, size, width, height, nowMs);
    renderWithoutCamera(nowMs);
}

void ConferenceStream::nothingToDecode() { decoded_.nothingToDecode(*this, video::steadyMs()); }

void ConferenceStream::decodeOthers() { receiver_->decodeSubStreams(video::steadyMs()); }

// Every wait is counted, but the trace appears only when requestKeyFrame() reports that it asked.
void ConferenceStream::subStreamWantsKeyFrame(int position)
{
    count(StreamCounter::SubStreamKeyWaits);
    if (requestKeyFrame()) vtrace(3, "decode_frame_ex, sub-stream %d waits for a key frame, asking the sender", position);
}

void ConferenceStream::setUseH265(bool on)
{
    // Held so that the codec does not change in the middle of a decode.
    std::lock_guard decoding(decoderLock());
    codec().setUseH265(on);
}

}  // namespace lumoro::videoengine
