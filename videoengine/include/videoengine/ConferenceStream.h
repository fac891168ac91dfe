#pragma once
// A conference video stream: the stream of one video line, a member of the
// process-wide group (StreamGroup) as its primary or as one of 36
// secondaries. It replaces the plain stream of the line (it derives from
// it and keeps its decoding, pulled by the clock of the render port the
// SIP stack connects to it, else on the plain stream's "viddecode"
// thread), and adds:
//
// - receiving (StreamReceiver): the line's RTP session hands every datagram
//   with its sender to `onDatagram` on the line's "rtprecv" thread; only the
//   line's negotiated peer is heard. Control and data records, loss notices,
//   parity packets, desktop share, sub-streams and main video are sorted
//   there; main video is checked for duplicates, lateness (modulo 65,536)
//   and gaps, relayed to downstream legs and put into the jitter buffer.
// - sending (StreamSender, thread "viddelivery"): answers the peer's loss
//   notices from the group's sent store, sends the notices the receiving
//   side queued, and on the primary packetises the encoded frames of its
//   ring and sends each packet on its own leg and on every ordinary
//   secondary leg. Camera pictures reach it through `sendPicture`; the
//   application's encoder (the bridge) hands its output back through the
//   group's `pjmedia_vid_set_encoded_buffer`.
// - session-control and in-call data records (SessionControl, InCallData).
//
// Life: `create` joins the group and starts "viddelivery"; `start` starts
// receiving; `stop` (destroy) makes it quit, leaves the group (moving the
// primary role when it had it) and ends its threads. The group holds the
// stream until then, and every reader holds what it uses, so nothing is
// freed under a thread still using it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sipengine/media/RtpSession.h"
#include "sipengine/video/StreamOperations.h"
#include "sipengine/video/VideoStream.h"
#include "videoengine/CameraMosaicQueue.h"
#include "videoengine/DecodedPictures.h"
#include "videoengine/DisplayRenderer.h"
#include "videoengine/ForwardedCamera.h"
#include "videoengine/FrameComposer.h"
#include "videoengine/HomeMosaic.h"
#include "videoengine/RangeQueue.h"
#include "videoengine/RemoteFrameTable.h"
#include "videoengine/RequestedSequences.h"
#include "videoengine/RtpChannel.h"
#include "videoengine/RtpWire.h"
#include "videoengine/StreamCounters.h"
#include "videoengine/StreamFields.h"
#include "videoengine/SubStreamReceiver.h"

namespace lumoro::videoengine {

class StreamGroup;
class StreamReceiver;
class VideoPort;
class WindowDeviceStream;
class StreamSender;

// What the jitter buffer of a stream is sized for (the stack's sizing of a
// video jitter buffer): frame time T = 2000 x den / num, chunks =
// max(frame size / 2000, 30), max count = (T <= 4000 ? 4000 : 2000) x chunks / T.
struct JitterSizing {
    int frameTime = 0;
    int chunks = 0;
    int maxCount = 0;
    int initialPrefetch = 0;
    int minPrefetch = 5;
    int maxPrefetch = 0;
    int frames = 0;        // packets held at most: max(max count, 1000)
    int receiveFrames = 0; // max(3 x chunks, 200)
};
JitterSizing videoJitterSizing(int fpsNum, int fpsDen, int frameSize, int initialDelayMs);

class ConferenceStream : public video::VideoStream {
public:
    // pjmedia_vid_stream_create: makes the stream and joins the group.
    static std::shared_ptr<ConferenceStream> create(const video::VideoStreamConfig& config,
                                                    std::shared_ptr<media::RtpSession> rtp, std::string& error);
    ~ConferenceStream() override;

    void start() override;
    // pjmedia_vid_stream_destroy.
    void stop() override;
    // The plain hand-off of a camera picture to the sender (the primary only).
    void sendPicture(const video::VideoFrame& picture) override;
    // A frame encoded elsewhere goes into this stream's encoded-frame ring.
    bool sendEncoded(const uint8_t* annexB, size_t length) override;
    void sendKeyFrame() override;

    // The receive callback: a datagram of the line and its sender.
    void onDatagram(const uint8_t* data, size_t size, const media::NetAddress& from);
    // on_rx_rtp for a datagram known to come from the peer (a negative size is a receive error).
    void onRxRtp(const uint8_t* data, int size);

    // Sends a datagram on this leg; false while quitting or without a peer.
    bool sendPacket(const uint8_t* data, size_t size);
    // send_lumoro_session_control: a 152-byte record of this kind and command.
    int sendSessionControl(uint8_t kind, uint16_t command, int32_t value1, int32_t value2, std::string_view text);
    // push_sending_req and push_missing_req (refused and logged with 150 queued).
    bool pushSendingRequest(const SendingRequest& request);
    bool pushMissingRange(uint16_t first, uint16_t last);
    // Copies an encoded frame into the ring (refused above a ring buffer's 700,000 bytes).
    int putEncodedBuffer(const uint8_t* data, size_t size);
    // pjmedia_vid_stream_put_encoded_frame: a remote camera's RTP payload with its source header, sent on as
    // this stream's video. 0; 70004 for an empty payload or one too long for a packet; 70013 once stopped.
    int relayPayload(const uint8_t* payload, size_t length, const RtpHeaderView& source);

    // pjmedia_vid_stream_set_as_primary.
    int setAsPrimary(bool primary, ConferenceStream* primaryStream);
    bool isPrimary() const { return isPrimary_; }
    int frameIndex() const { return frameIndex_; }
    int secondarySlot() const { return slot_; }
    bool quitting() const { return isQuitting_; }
    int callId() const { return callId_; }
    void setCallId(int callId) { callId_ = callId; }
    uint8_t decodingPayloadType() const { return config().payloadType; }
    uint8_t sendingPayloadType() const;
    bool isSlidesStream() const { return config().subType == 2; }
    // The encoding channel: a slides line's starts paused and runs while the desktop is shared
    // (pjmedia_vid_stream_start_stop_ds); a paused channel sends no picture.
    void setEncoderRunning(bool running);
    bool encoderRunning() const { return !encoderPaused_; }

    StreamFields& fields() { return fields_; }
    const StreamFields& fields() const { return fields_; }
    RemoteFrameTable& remoteFrames() { return remoteFrames_; }
    RtpChannel& channel() { return channel_; }
    RequestedSequences& requested() { return requested_; }
    uint64_t counter(StreamCounter c) const { return counters_.get(c); }
    void count(StreamCounter c, uint64_t n = 1) { counters_.add(c, n); }
    // A sub-stream's decoder waits for a key frame: the sender is asked for
    // one as the stream's own decoder asks (paced with its requests).
    void subStreamWantsKeyFrame(int position);
    StreamReceiver& receiver() { return *receiver_; }
    // Sub-stream receivers in use (they count as pictures of the group).
    int subStreamsInUse() const;
    // pjmedia_vid_stream_get_remote_frame_index_2: the lowest free slot of this stream's table, its
    // picture black at twice the tile size; -1 when all 36 are taken.
    int takeBlackRemoteFrame();
    // The sub-stream receivers in use, by position (the sub-stream index) with their frame index.
    std::vector<ActiveSubStream> activeSubStreams() const;
    // Resets the jitter buffer (receive thread, or a stream not yet receiving).
    void resetJitterBuffer() { jitterBuffer().reset(); }
    // Hands a main-video packet to the decoding side.
    void decodePacket(const media::RtpPacket& packet) { queueForDecoding(packet); }
    // Where the primary shows the conference picture (the window's stream); null: nowhere.
    void setDisplaySink(DisplayRenderer::Sink sink) { display_.setSink(std::move(sink)); }
    // Switches the decoder's output to H.265 or back (command 24).
    void setUseH265(bool on);
    // Where this stream's decoded pictures go, its display rate and silence report.
    DecodedPictures& decodedPictures() { return decoded_; }
    // The local network cameras' mosaic, and the forwarded camera, the primary sends instead of its camera.
    CameraMosaicQueue& cameraMosaic() { return cameraMosaic_; }
    ForwardedCamera& forwardedCamera() { return forwarded_; }
    bool hasDisplaySink() const { return display_.hasSink(); }
    // The device stream of the render port connected to this stream's decoding: the display's pictures
    // are put there; null: nowhere.
    void setRenderDevice(std::shared_ptr<WindowDeviceStream> device);
    std::shared_ptr<WindowDeviceStream> renderDevice() const;
    // The render port connected to the decoding (pjmedia_vid_stream_set_dec_vid_port); null: none.
    void setDecodingPort(VideoPort* port) { decodingPort_ = port; }
    VideoPort* decodingPort() const { return decodingPort_; }

private:
    friend class StreamGroup;
    friend class StreamSender;
    ConferenceStream(const video::VideoStreamConfig& config, std::shared_ptr<media::RtpSession> rtp);
    void installReceiver() override;
    void pictureDecoded(const uint8_t* picture, size_t size, int width, int height) override;
    void nothingToDecode() override;
    // decode_all_ex: the first 30 sub-stream receivers' pictures.
    void decodeOthers() override;
    void destroy();
    // put_frame's gates before the picture is shaped: false when this frame is not sent.
    bool frameWanted();
    // The local picture as the layout uses it: turned, or the camera mosaic.
    void shapeLocalPicture(const I420Picture& frame);
    // in_place_render of the home layout: the received picture with the local inset.
    void renderReceived();
    // The same from the decoding thread while no camera picture has rendered for kCameraQuietMs.
    void renderWithoutCamera(int64_t nowMs);
    static constexpr int64_t kCameraQuietMs = 500;
    // A camera picture of another size, scaled to fill twice the tile; null when it cannot be.
    const uint8_t* shapePicture(const video::VideoFrame& picture, size_t& size);

    StreamFields fields_;
    RemoteFrameTable remoteFrames_;
    RtpChannel channel_;
    RequestedSequences requested_;
    RangeQueue<SendingRequest> sending_;
    RangeQueue<MissingRange> missing_;
    StreamCounters counters_;
    std::unique_ptr<StreamReceiver> receiver_;
    std::unique_ptr<StreamSender> sender_;
    std::atomic<int> callId_{-1};
    std::atomic<bool> isPrimary_{false};
    std::atomic<int> frameIndex_{-1};
    std::atomic<int> slot_{-1};
    std::atomic<bool> isQuitting_{false};
    std::atomic<bool> destroyed_{false};
    std::atomic<bool> receiving_{false};
    std::atomic<bool> encoderPaused_{false};
    std::atomic<int64_t> lastCameraRenderMs_{INT64_MIN / 2};  // when a camera picture last drove the display
    // The primary's picture of the layout: composed from the camera's and the received pictures.
    const uint8_t* composePicture(const uint8_t* camera, size_t size);

    std::mutex shapeLock_;  // the camera's thread and a replacing camera
    std::vector<uint8_t> shaped_, scratch_, composed_;
    FrameComposer composer_;
    uint32_t desktopFrames_ = 0;
    uint32_t onlyEvery20th_ = 0;
    DisplayRenderer display_;
    DecodedPictures decoded_;
    CameraMosaicQueue cameraMosaic_;
    ForwardedCamera forwarded_;
    HomeMosaic home_;
    mutable std::mutex portLock_;
    std::shared_ptr<WindowDeviceStream> renderDevice_;
    std::atomic<VideoPort*> decodingPort_{nullptr};
    std::vector<uint8_t> shown_, adjustScratch_, rotateScratch_, mosaicScratch_, slidesPicture_;
};

}  // namespace lumoro::videoengine
