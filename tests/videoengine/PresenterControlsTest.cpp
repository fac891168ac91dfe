// The presenter, mixing, remote-camera, slides-line, attendee and support
// controls, the transport enquiry and the group enquiries, on streams of
// this process towards bare sockets.

#include <gtest/gtest.h>

#include <atomic>

#include "EngineTestSupport.h"
#include "videoengine/CaptureSettings.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/GroupEnquiries.h"
#include "videoengine/LayoutState.h"
#include "videoengine/PresenterControls.h"
#include "videoengine/RtpWire.h"
#include "videoengine/Status.h"
#include "videoengine/Trace.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/VideoCounts.h"

using namespace enginetest;
using namespace lumoro::videoengine;
using lumoro::video::VideoFrame;

namespace {

// Calls the control and enquiry functions on streams built in this process and checks the fields
// and flags they set, the packets that reach plain sockets, and the numbers the enquiries return.
// The first stream a case makes is the primary and later ones join its group, so the order of
// making them matters. Settings, layout state and the group are shared by the whole process, which
// is why the fixture resets them before and after a case. Within a case the steps build on the
// state left by the earlier ones.
class PresenterControlsTest : public ::testing::Test {
protected:
    void SetUp() override { resetEngineGlobals(); }
    void TearDown() override
    {
        // The slides case ends with this flag still at 1, so it is cleared here for the case that
        // runs next.
        CaptureSettings::shared().dsStarted = 0;
        resetEngineGlobals();
    }
};

VideoFrame greyPicture(int width = 640, int height = 360)
{
    VideoFrame frame = VideoFrame::make(width, height);
    std::fill(frame.data.begin(), frame.data.end(), uint8_t(128));
    return frame;
}

// Video packets of the main payload type that reach the socket within the time (and the last one's number).
size_t videoPacketsAt(PeerSocket& peer, int timeoutMs, uint16_t* lastSequence = nullptr)
{
    size_t n = 0;
    for (const auto& d : peer.drain(timeoutMs)) {
        // A datagram of 12 bytes or fewer holds no payload after the header, so it does not count
        // as video. lastSequence is left as it was when nothing matches.
        if (d.size() <= 12 || payloadTypeOf(d) != 97) continue;
        ++n;
        if (lastSequence) *lastSequence = sequenceOf(d);
    }
    return n;
}

}  // namespace

TEST_F(PresenterControlsTest, OneStreamSharesItsDesktopAndEveryStreamKnowsItsIndex)
{
    PeerSocket a, b, c;
    auto primary = makeStream(a.address(), {.receive = false});
    auto second = makeStream(b.address(), {.receive = false});
    auto third = makeStream(c.address(), {.receive = false});
    (*primary)->fields().isPresenting = 1;
    // Starting a share moves the presenter role: the primary's flag set above is cleared and all
    // three streams learn the second one's index. Ending it sets that index to 0, which is no
    // stream's number, as frame indexes start at 1.
    EXPECT_EQ(pjmedia_vid_stream_set_is_desktop_share(second->stream.get(), 1), kSuccess);
    for (auto* s : {primary.get(), second.get(), third.get()})
        EXPECT_EQ((*s)->fields().presenterIndex, (*second)->frameIndex());
    EXPECT_EQ((*primary)->fields().isPresenting, 0);
    EXPECT_EQ((*second)->fields().isPresenting, 1);
    EXPECT_EQ(pjmedia_vid_stream_set_is_desktop_share(second->stream.get(), 0), kSuccess);
    for (auto* s : {primary.get(), second.get(), third.get()}) EXPECT_EQ((*s)->fields().presenterIndex, 0);
    EXPECT_EQ((*second)->fields().isPresenting, 0);
    EXPECT_EQ(pjmedia_vid_stream_set_is_desktop_share(nullptr, 1), kInvalidArgument);
}

TEST_F(PresenterControlsTest, MixerModeZeroStopsTheCompositionAndTheRemoteCameraHidesMainVideo)
{
    PeerSocket far;
    EngineSettings::shared().appLayerEncodeEnabled = 1;
    std::atomic<int> encoded{0};
    // The hook stands in for the encoder and counts the pictures that reach it. The count is read
    // right after sendPicture with no wait, so the case relies on the hook having run before that
    // call returns.
    EngineSettings::shared().setEncoderHooks(nullptr, [&](const uint8_t*, unsigned, unsigned, unsigned) {
        ++encoded;
        return 0;
    }, nullptr);
    auto primary = makeStream(far.address(), {.send = true});
    (*primary)->sendPicture(greyPicture());
    EXPECT_EQ(encoded, 1);
    EXPECT_EQ(pjmedia_vid_stream_set_mixer_mode(primary->stream.get(), 0), kSuccess);
    (*primary)->sendPicture(greyPicture());
    EXPECT_EQ(encoded, 1) << "a picture went on with mixing off";
    EXPECT_EQ(pjmedia_vid_stream_set_mixer_mode(primary->stream.get(), 1), kSuccess);
    (*primary)->sendPicture(greyPicture());
    EXPECT_EQ(encoded, 2);

    const auto queued = [&] { return (*primary)->counter(StreamCounter::QueuedForDecoding); };
    // While the remote camera shows, a packet of payload type 97 is dropped before it is queued
    // for decoding. The 16 bytes passed are the 12-byte header and 4 of payload.
    EXPECT_EQ(pjmedia_vid_stream_show_remote_cam(primary->stream.get(), 1), kSuccess);
    (*primary)->onRxRtp(rtpPacket(97, 100, 9000, true, {0x65, 1, 2, 3}).data(), 16);
    EXPECT_EQ(queued(), 0u) << "main video was kept behind the remote camera";
    EXPECT_EQ(pjmedia_vid_stream_show_remote_cam(primary->stream.get(), 0), kSuccess);
    (*primary)->onRxRtp(rtpPacket(97, 101, 12000, true, {0x65, 1, 2, 3}).data(), 16);
    EXPECT_EQ(queued(), 1u);
    EXPECT_EQ(pjmedia_vid_stream_set_mixer_mode(nullptr, 0), kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_stream_show_remote_cam(nullptr, 1), kInvalidArgument);
}

TEST_F(PresenterControlsTest, TheSlidesLineSendsOnlyWhileTheDesktopShareRuns)
{
    // Without a slides line, starting only sets the flag.
    EXPECT_EQ(lumoro_start_ds(), kSuccess);
    EXPECT_EQ(CaptureSettings::shared().dsStarted, 1);
    EXPECT_EQ(lumoro_stop_ds(), kSuccess);

    PeerSocket mainPeer, slidesPeer;
    TraceLines trace;
    const int level = traceLevel();
    setTraceLevel(4);
    auto primary = makeStream(mainPeer.address(), {.receive = false});
    auto slides = makeStream(slidesPeer.address(), {.width = 640, .height = 360, .send = true, .subType = 2});
    ASSERT_EQ(StreamGroup::shared().slidesStream(), slides->stream);
    // The slides line is made with sending on, yet its encoder stays off until lumoro_start_ds,
    // and pictures handed to it before that send nothing.
    EXPECT_FALSE((*slides)->encoderRunning());
    const auto sendPictures = [&] {
        for (int i = 0; i < 5; ++i) (*slides)->sendPicture(greyPicture());
    };
    sendPictures();
    EXPECT_EQ(videoPacketsAt(slidesPeer, 300), 0u) << "the slides line sent before the share";

    EXPECT_EQ(lumoro_start_ds(), kSuccess);
    EXPECT_TRUE((*slides)->encoderRunning());
    EXPECT_TRUE(waitFor([&] { return trace.contains("Encoder stream started"); }));
    sendPictures();
    uint16_t slidesSequence = 0;
    EXPECT_GT(videoPacketsAt(slidesPeer, 1000, &slidesSequence), 0u) << "the shared slides did not go out";
    EXPECT_EQ(videoPacketsAt(mainPeer, 100), 0u) << "the slides went out on the main line";
    // A loss notice on the slides line is not answered from the primary's store of its own numbering,
    // even where that holds a packet of the same number.
    const auto primaryPacket = rtpPacket(97, slidesSequence, 1, true, {0x65, 9, 9, 9});
    // Saves a primary packet under a number the slides line has just used, so a lookup by number
    // alone would find it and resend the wrong packet.
    StreamGroup::shared().sentStore().save(slidesSequence, primaryPacket.data(), primaryPacket.size());
    slidesPeer.send(slides->rtp->localRtp(), noticePacket(slidesSequence, slidesSequence));
    // The notice travels through a real socket and is handled some time later, hence the wait. The
    // zero resends checked next mean something once the notice has been counted.
    EXPECT_TRUE(waitFor([&] { return (*slides)->counter(StreamCounter::NotInStore) == 1; }));
    EXPECT_EQ((*slides)->counter(StreamCounter::Retransmitted), 0u);

    EXPECT_EQ(pjmedia_vid_stream_start_stop_ds(0), kSuccess);
    // Pauses from earlier steps may already be in the trace, so the wait is on the count and not
    // on the line being there.
    EXPECT_TRUE(waitFor([&] { return trace.count("Encoder stream paused") > 2; }));
    // Packets sent before the pause may still be waiting in the socket; they are removed so that
    // the count below covers the new pictures alone.
    slidesPeer.drain(300);
    sendPictures();
    EXPECT_EQ(videoPacketsAt(slidesPeer, 300), 0u) << "the paused slides line still sent";
    EXPECT_EQ(CaptureSettings::shared().dsStarted, 1) << "only lumoro_stop_ds clears the flag";
    setTraceLevel(level);
}

TEST_F(PresenterControlsTest, TheTransportTellsItsAddressesUntilTheStreamStops)
{
    PeerSocket far;
    auto stream = makeStream(far.address(), {.receive = false});
    VidTransportInfo info;
    ASSERT_EQ(pjmedia_vid_stream_get_transport_info(stream->stream.get(), &info), kSuccess);
    EXPECT_EQ(info.remoteRtp, far.address());
    EXPECT_EQ(info.localRtp, stream->rtp->localRtp());
    EXPECT_EQ(pjmedia_vid_stream_get_transport_info(nullptr, &info), kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_stream_get_transport_info(stream->stream.get(), nullptr), kInvalidArgument);
    // The copied pointer keeps the stream object alive through stop(), so the stopped stream can
    // still be asked. It answers kNotSupported, apart from the kInvalidArgument given for null.
    const auto stopped = stream->stream;
    stream->stop();
    EXPECT_EQ(pjmedia_vid_stream_get_transport_info(stopped.get(), &info), kNotSupported);
    pjmedia_vid_set_preview();
}

TEST_F(PresenterControlsTest, AttendeeModeTwoGivesTheGridAndSupportModeTheSpeakerCentre)
{
    PeerSocket a, b;
    auto primary = makeStream(a.address(), {.receive = false});
    auto second = makeStream(b.address(), {.receive = false});
    LayoutState& layout = LayoutState::shared();
    EXPECT_EQ(pjmedia_vid_set_host_attendee_mode(1), kSuccess);
    EXPECT_EQ(layout.hostAttendeeMode, 1);
    EXPECT_EQ(layout.layoutStyle, 0);
    EXPECT_EQ(pjmedia_vid_set_host_attendee_mode(2), kSuccess);
    EXPECT_EQ(layout.layoutStyle, 6);

    EXPECT_EQ(pjmedia_vid_set_is_support_mode(0), kSuccess);
    EXPECT_EQ(layout.layoutStyle, 6) << "support mode off changes no layout";
    EXPECT_EQ(pjmedia_vid_set_is_support_mode(1), kSuccess);
    EXPECT_EQ(EngineSettings::shared().isSupportMode, 1);
    EXPECT_EQ(layout.layoutStyle, 4);
}

TEST_F(PresenterControlsTest, TheEnquiriesFollowTheGroup)
{
    EXPECT_EQ(pjmedia_vid_get_stream_stopped(), 1);
    EXPECT_EQ(pjmedia_vid_get_total_attendee_count(), 0);
    EXPECT_EQ(pjmedia_vid_get_ex_stream_count(nullptr), 0);
    PeerSocket a, b;
    auto primary = makeStream(a.address(), {.receive = false});
    auto second = makeStream(b.address(), {.receive = false});
    const auto members = StreamGroup::shared().members();
    EXPECT_EQ(pjmedia_vid_get_session_count(), compositionCount(*members));
    // Two streams and the local picture make 3, while the attendee count below leaves the local
    // picture out and gives 2.
    EXPECT_EQ(pjmedia_vid_get_session_count(), 3);
    EXPECT_EQ(pjmedia_vid_get_vid_count(), tileCount(*members));
    EXPECT_EQ(pjmedia_vid_get_total_attendee_count(), 2);
    EXPECT_EQ(pjmedia_vid_get_ex_stream_count(primary->stream.get()), 0);
    EXPECT_EQ(pjmedia_vid_get_stream_stopped(), 0);
    EXPECT_EQ(pjmedia_vid_get_is_small_screen(), 0);
    (*primary)->fields().encodeSizeMode = 2;
    EXPECT_EQ(pjmedia_vid_get_is_small_screen(), 1);
    (*primary)->fields().encodeSizeMode = 0;
    // The size mode is back at 0 here, so style 4 by itself makes the answer 1.
    LayoutState::shared().layoutStyle = 4;
    EXPECT_EQ(pjmedia_vid_get_is_small_screen(), 1);
    ParticipantTree::shared().handle("0|9001|Host|1|0|", true);
    EXPECT_EQ(pjmedia_vid_stream_get_participant_info().userId, "9001");
    // The participant tree is shared by the process, so the entry is taken out before the next
    // case.
    ParticipantTree::shared().clear();
    primary->stop();
    second->stop();
    EXPECT_EQ(pjmedia_vid_get_stream_stopped(), 1);
}
