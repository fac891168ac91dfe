// Two engines of ours in one video call through kamailio under Xvfb: this
// test program's engine (alice) and the engine peer program (bob). The
// in-call data channel both ways, file transfer with the receiver's
// consent, desktop share into the call's stream, conference muting on the
// bridge and call recording.

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <random>

#include "DisplayAndProxy.h"
#include "EnginePeer.h"
#include "EngineRecorder.h"
#include "TraceCapture.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/DataChannel.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/DesktopShare.h"
#include "sipengine/engine/ConferenceMedia.h"
#include "sipengine/engine/EngineMedia.h"
#include "sipengine/engine/Recording.h"
#include "sipengine/media/MediaEndpoint.h"
#include "sipengine/video/DesktopCapture.h"
#include "sipengine/engine/FileTransfer.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "sipengine/engine/VideoDevices.h"
#include "sipengine/video/CameraCatalog.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"
#include "testsupport/SilentSoundDevices.h"

using namespace lumoro;
using namespace enginetest;

namespace {

namespace fs = std::filesystem;

// The plain stream's operations, noting the data frames and desktop pictures
// on their way (and letting them go on unless told to drop file data).
class NotingOperations : public video::StreamOperations {
public:
    // Notes every frame before deciding whether to drop it, so sent() also counts the chunks that
    // were held back. With dropFileData set, a file chunk (type 2, command 5) ends here with 0 and
    // the far side gets nothing.
    int sendUserCustomDataFrame(video::VideoStream& stream, const video::CustomerDataFrame& frame) override
    {
        {
            std::lock_guard lock(mutex);
            frames.push_back(frame);
            if (dropFileData && frame.type == 2 && frame.command == 5) return 0;
        }
        // The lock is already released here, so a test can read the notes while the frame goes
        // out.
        return video::StreamOperations::sendUserCustomDataFrame(stream, frame);
    }
    // Counts the start and does not call the base class, so a share in these tests ends in this
    // object.
    int startDs(video::VideoStream&) override
    {
        std::lock_guard lock(mutex);
        ++sharesStarted;
        return 0;
    }
    // Keeps the format and the size but not the pixels, whose pointer belongs to the caller.
    int setDsImage(video::VideoStream&, int format, const uint8_t*, int, int width, int height) override
    {
        std::lock_guard lock(mutex);
        pictures.push_back({format, width, height});
        return 0;
    }
    // Returns copies, in sending order, so a test can walk the result while the engine goes on
    // adding frames.
    std::vector<video::CustomerDataFrame> sent(int type, int command)
    {
        std::lock_guard lock(mutex);
        std::vector<video::CustomerDataFrame> out;
        for (const auto& f : frames)
            if (f.type == type && f.command == command) out.push_back(f);
        return out;
    }
    // Leaves dropFileData as it is; a test that turns it on has to turn it off again itself.
    void clear()
    {
        std::lock_guard lock(mutex);
        frames.clear();
        pictures.clear();
        sharesStarted = 0;
    }
    size_t pictureCount()
    {
        std::lock_guard lock(mutex);
        return pictures.size();
    }
    struct Picture {
        int format, width, height;
    };
    // Public because the resend test takes it to change dropFileData, which the sending side reads
    // under the same lock.
    std::mutex mutex;
    std::vector<video::CustomerDataFrame> frames;
    std::vector<Picture> pictures;
    int sharesStarted = 0;
    bool dropFileData = false;
};

// A file that cannot be opened reads as an empty string, so a content check on a missing file
// fails unless it expects no bytes.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Bytes of every value, zeros included.
std::string someBytes(size_t size, unsigned seed)
{
    // A fixed seed gives the same bytes on each call, so a test can build the expected content a
    // second time instead of keeping it.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // Bytes 0, 7, 14 and so on are zero, the first one included, so code that takes the data for a
    // C string would cut it short at once.
    for (size_t i = 0; i < size; ++i) bytes[i] = char(i % 7 == 0 ? 0 : random());
    return bytes;
}

// The whole suite shares one call, placed once and kept in static members. Each test therefore has
// to leave that call as it found it: connected both ways on the bridge, with no share, recording
// or transfer running. Setup failures are kept as text in setupError_, since SetUpTestSuite itself
// stops early without failing a test.
class TwoEnginesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The camera's pattern has the same size and rate as the videoSetSettings call below: 320
        // by 240 at 15 frames a second.
        setupError_ = startDisplayAndProxy(
            xvfb_, kamailio_,
            plat::Value::array({plat::Value{{"name", "Test Camera"}, {"pattern", "testsrc2=size=320x240:rate=15"}}}));
        if (!setupError_.empty()) return;
        peer_ = new EnginePeer();
        if (!peer_->start("bob", kamailio_->password(), kamailio_->domain(), kamailio_->udpPort(),
                          xvfb_->display())) {
            setupError_ = "the engine peer did not start: " + peer_->errorOutput();
            return;
        }
        // Installed before setupuac, so that the registration event waited for below cannot pass
        // unrecorded.
        EngineRecorder::shared().install();
        testsupport::useSilentSoundDevices();
        mainVideoSettings().p2p = 0;
        const std::string port = std::to_string(kamailio_->udpPort());
        // Both sides have to be registered before the call is placed, because alice reaches bob by
        // his user name through the proxy.
        if (setupuac(0, "alice", kamailio_->password().c_str(), kamailio_->domain().c_str(), "127.0.0.1", 1, "alice",
                     "UDP", port.c_str(), "") != 0 ||
            !EngineRecorder::shared().waitFor("onRegisterStatus", 1, "200", nullptr, 5) ||
            !peer_->waitForEvent("onRegisterStatus", nullptr, 10)) {
            setupError_ = "the engines did not register";
            return;
        }
        videoSetSettings(320, 240, 15, 0);
        engine_set_stream_operations(&operations_);
        // An empty string means the call is up with both data channels heard; any other text makes
        // each test fail in SetUp.
        setupError_ = placeCall();
    }

    // Alice calls bob with video; both sides' data channels are then up.
    static std::string placeCall()
    {
        callId_ = makecall("bob", "alice", kamailio_->domain().c_str(), 1, 0);
        if (callId_ < 0) return "makecall failed";
        PeerEvent incoming;
        if (!peer_->waitForEvent("onIncomingCall", &incoming, 10)) return "bob heard no call";
        // The two engines number their calls separately: callId_ is for alice's functions,
        // peerCallId_ for commands sent to bob.
        peerCallId_ = std::stoi(incoming.params[2]);
        const int answered = peer_->command({"answer", std::to_string(peerCallId_), "1"});
        if (answered != 1) return "bob did not answer: " + std::to_string(answered);
        if (!EngineRecorder::shared().waitFor("onCallState", "confirmed", std::to_string(callId_), 10))
            return "the call was not confirmed";
        // The session is looked up anew on each round and may be null, so it is tested before its
        // window id is read. A window id of 0 or more counts as started.
        if (!testsupport::pumpUntil([] { return get_session(callId_) && get_session(callId_)->video_win_id >= 0; }, 15))
            return "alice's video did not start";
        // Frames sent before the far stream listens are lost: knock until one is heard, both ways.
        const bool bobHears = testsupport::pumpUntil(
            [] {
                // Each round sends one knock and waits 0.3 seconds for it, for up to 20 seconds in
                // all. Several knocks can arrive, and bob's events are not cleared between tests,
                // so the tests take a mark() and look only from there on.
                request_remote_control(callId_, 99);
                return peer_->waitForEvent("onRemoteControlReq", nullptr, 0.3);
            },
            20);
        if (!bobHears) return "bob's data channel never answered";
        const bool aliceHears = testsupport::pumpUntil(
            [] {
                peer_->command({"remote_control", std::to_string(peerCallId_), "98"});
                return EngineRecorder::shared().waitFor("onRemoteControlReq", 2, "98", nullptr, 0.3);
            },
            20);
        return aliceHears ? "" : "alice's data channel never answered";
    }

    // Also runs when the setup stopped half way, hence the checks on callId_ and peer_. The call
    // is hung up and bob stopped first, then half a second of pumping lets the engine handle the
    // end before teardownuac.
    static void TearDownTestSuite()
    {
        // Done before the hangup, so the engine no longer sends through operations_ while the call
        // is taken down.
        engine_set_stream_operations(nullptr);
        if (callId_ >= 0) hangcall(callId_, 1);
        if (peer_) peer_->stop();
        testsupport::pumpFor(0.5);
        teardownuac();
        // SetUpTestSuite set this to 0; the settings are shared by the whole program, so other
        // suites would otherwise run with it.
        mainVideoSettings().p2p = 1;
        engine_set_sound_device_catalog({});
        delete peer_;
        peer_ = nullptr;
        stopDisplayAndProxy(xvfb_, kamailio_);
    }

    void SetUp() override
    {
        // The text "skip" is the one setup result that skips the tests; every other non-empty text
        // fails them and shows bob's error output, cut to 4000 characters.
        if (setupError_ == "skip") GTEST_SKIP() << "Xvfb or kamailio is not installed";
        ASSERT_TRUE(setupError_.empty()) << setupError_ << "\n" << (peer_ ? peer_->errorOutput().substr(0, 4000) : "");
        // Both recorders start empty in each test, so counts such as "three chunks" speak of this
        // test's frames alone.
        EngineRecorder::shared().clear();
        operations_.clear();
    }

    static std::string peerCall() { return std::to_string(peerCallId_); }

    // Waits for the end of the transfer bob was asked about on his side (his
    // sends of earlier tests may still be ending).
    static bool peerReceiveEnd(const PeerEvent& request, PeerEvent* end, size_t from, double seconds = 30)
    {
        const std::string transfer = request.params[1];
        return peer_->waitForEvent("onFileTransferEnd", end, seconds, from, [transfer](const PeerEvent& e) {
            return e.params[1] == transfer && e.params[2] == "receive";
        });
    }

    // Waits for the transfer's end on our side.
    static bool ourTransferEnd(const char* direction, Event& end, double seconds = 30)
    {
        // waitFor counts the parameters from one while Event::params counts from zero: 3 here is
        // params[2], the direction, and the callers then read the outcome from params[3]. The
        // match is on the direction alone, so a test with two sends clears the recorder in
        // between, or the first end could stand for the second.
        return EngineRecorder::shared().waitFor("onFileTransferEnd", 3, direction, &end, seconds);
    }

    static testsupport::Xvfb* xvfb_;
    static testsupport::Kamailio* kamailio_;
    static EnginePeer* peer_;
    static NotingOperations operations_;
    // -1 means no call was placed; TearDownTestSuite hangs up only from 0 on.
    static int callId_, peerCallId_;
    static std::string setupError_;
};

testsupport::Xvfb* TwoEnginesTest::xvfb_ = nullptr;
testsupport::Kamailio* TwoEnginesTest::kamailio_ = nullptr;
EnginePeer* TwoEnginesTest::peer_ = nullptr;
NotingOperations TwoEnginesTest::operations_;
int TwoEnginesTest::callId_ = -1;
int TwoEnginesTest::peerCallId_ = -1;
std::string TwoEnginesTest::setupError_;

TEST_F(TwoEnginesTest, RemoteControlFramesArriveAsTheirEvents)
{
    // Taken before the first send, so that the knocks from placeCall, which are the same kind of
    // event as the request below, are not mistaken for it.
    const size_t from = peer_->mark();
    request_remote_control(callId_, 7);
    send_remote_control_response(callId_, 3, 4);
    // The text has 15 characters and the length says 14, so bob has to see "down 10 20 lef". The
    // key text below is sent at its full length of 6.
    send_mouse_data(callId_, 14, "down 10 20 left");  // the last character is not sent
    send_keyboard_data(callId_, 6, "key 65");
    struct Expected {
        const char* event;
        std::vector<std::string> params;
    };
    // In order: bob's own id for the call, two numbers, the text. Requests and responses carry
    // numbers and no text; mouse and key frames carry text and leave both numbers 0.
    const Expected expected[] = {
        {"onRemoteControlReq", {peerCall(), "7", "0", ""}},
        {"onRemoteControlRsp", {peerCall(), "3", "4", ""}},
        {"onRemoteControlMouse", {peerCall(), "0", "0", "down 10 20 lef"}},
        {"onRemoteControlKey", {peerCall(), "0", "0", "key 65"}},
    };
    for (const auto& e : expected) {
        PeerEvent got;
        ASSERT_TRUE(peer_->waitForEvent(e.event, &got, 10, from)) << e.event;
        EXPECT_EQ(std::vector<std::string>(got.params.begin(), got.params.begin() + 4), e.params) << e.event;
        EXPECT_EQ(got.params[4], "");
    }
    // And the other way.
    peer_->command({"mouse", peerCall(), "move 1 2"});
    Event mouse;
    // Parameter 4, counted from one, is the text; the call id in the event has to be alice's, not
    // the one bob used in his command.
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onRemoteControlMouse", 4, "move 1 2", &mouse, 10));
    EXPECT_EQ(mouse.params[0], std::to_string(callId_));
}

TEST_F(TwoEnginesTest, StreamCommandsArriveForTheirTargetsOnly)
{
    const size_t from = peer_->mark();
    send_switch_upstream_request(callId_, "participant-0123456789-abc");  // 26 characters
    send_call_action_command(callId_, 5, 6, "carol");                      // another user: not for bob
    send_call_action_command(callId_, 2, 1, "all");
    video::CustomerDataFrame info;
    info.type = 0;
    info.command = 4;
    info.value1 = 3;
    info.value2 = 100;
    info.data = {'t', 'h', 'r', 'e', 'e'};
    EXPECT_EQ(sendCustomerData(callId_, info), 1);
    send_keyboard_data(callId_, 3, "end");

    PeerEvent upstream, action, streamInfo;
    ASSERT_TRUE(peer_->waitForEvent("onUpStreamSwitchReq", &upstream, 10, from));
    // The target arrives cut to 19 characters: the 12 of "participant-" and the first 7 digits.
    EXPECT_EQ(upstream.params[1], "participant-0123456");
    ASSERT_TRUE(peer_->waitForEvent("onVidStreamActionReq", &action, 10, from));
    EXPECT_EQ((std::vector<std::string>{action.params[1], action.params[2], action.params[3]}),
              (std::vector<std::string>{"2", "1", "all"}));
    ASSERT_TRUE(peer_->waitForEvent("onVidStreamInfoRsp", &streamInfo, 10, from));
    EXPECT_EQ((std::vector<std::string>{streamInfo.params[1], streamInfo.params[2], streamInfo.params[3]}),
              (std::vector<std::string>{"3", "100", "three"}));
    // This key frame was sent last. Once bob has it, the frames before it have had their turn, and
    // only then does counting a single action event show that carol's was left out.
    ASSERT_TRUE(peer_->waitForEvent("onRemoteControlKey", nullptr, 10, from,
                                    [](const PeerEvent& e) { return e.params[3] == "end"; }));
    EXPECT_EQ(peer_->events("onVidStreamActionReq", from).size(), 1u) << "the action for carol reached bob";
    // The requests the conference video engine answers are not handed up by the plain stream.
    request_vid_stream_info(callId_);
    request_show_main_screen(callId_);
    // Only the outgoing frames are checked here: the two requests together leave one frame of type
    // 0, command 5, with 101 as its first value.
    EXPECT_EQ(operations_.sent(0, 5).size(), 1u);
    EXPECT_EQ(operations_.sent(0, 5).front().value1, 101);
}

// Two different refusals: an id without a session returns 1 and writes a log line, while a session
// without video returns 0 and writes none. The capture has to be in place before the sends, and
// text() drains the log writer before the lines are looked for.
TEST_F(TwoEnginesTest, SessionlessAndVideolessFramesAreRefused)
{
    TraceCapture trace;
    video::CustomerDataFrame frame;
    EXPECT_EQ(sendCustomerData(4242, frame), 1);
    // A bare session, registered by hand without any call behind it; it is cleared again below so
    // that later tests do not find it.
    CallSession* audioOnly = start_session(4243);
    ASSERT_NE(audioOnly, nullptr);
    EXPECT_EQ(sendCustomerData(4243, frame), 0);
    clear_session(audioOnly);
    const std::string log = trace.text();
    EXPECT_NE(log.find("Invalid call id: 4242"), std::string::npos) << log;
    EXPECT_EQ(log.find("sendCustomerData: callid:4243"), std::string::npos) << "the videoless call was logged";
}

// Has to run before the other tests that save files at bob's, because it checks that his downloads
// folder is empty until he consents.
TEST_F(TwoEnginesTest, FileReachesBobsDownloadsWithHisConsent)
{
    const fs::path source = testsupport::sandboxHome() / "report 2500.bin";
    const std::string bytes = someBytes(2500, 1);
    writeFile(source, bytes);
    const size_t from = peer_->mark();
    ASSERT_EQ(start_send_file(callId_, source.c_str(), "report.bin", int(bytes.size())), 0);
    // Just one send runs at a time: 0 means started, 1 means turned down. For the same reason the
    // test waits for its last send to end before it finishes.
    EXPECT_EQ(start_send_file(callId_, source.c_str(), "other.bin", 1), 1) << "a second send while one runs";
    PeerEvent request;
    ASSERT_TRUE(peer_->waitForEvent("onFileTransferRequest", &request, 10, from));
    EXPECT_EQ(request.params[2], "report.bin");
    // Nothing is written before the user says yes.
    EXPECT_TRUE(fs::is_empty(peer_->downloads()));
    // The answer has to name both the call and the transfer from the request; the last argument is
    // the consent, 1 for yes and 0 for no.
    EXPECT_EQ(peer_->command({"answer_file", request.params[0], request.params[1], "1"}), 1);
    PeerEvent received;
    ASSERT_TRUE(peerReceiveEnd(request, &received, from));
    EXPECT_EQ(received.params[3], "1") << received.params[4];
    const fs::path saved = received.params[4];
    EXPECT_EQ(saved.parent_path(), peer_->downloads());
    EXPECT_EQ(readFile(saved), bytes);
    Event sent;
    ASSERT_TRUE(ourTransferEnd("send", sent));
    EXPECT_EQ(sent.params[3], "1") << sent.params[4];
    // Three chunks of 1000, 1000 and 500 bytes, then the end naming the last.
    EXPECT_EQ(operations_.sent(2, 5).size(), 3u);
    // At least one rather than exactly one, because the end frame may go out more than once; the
    // first is the one examined.
    ASSERT_EQ(operations_.sent(2, 7).size() >= 1, true);
    EXPECT_EQ(operations_.sent(2, 7).front().value1, 3);

    // The same name again is kept beside the first, never over it.
    EngineRecorder::shared().clear();
    // A fresh mark, since the first transfer's request has the same file name and would match
    // again.
    const size_t again = peer_->mark();
    ASSERT_EQ(start_send_file(callId_, source.c_str(), "report.bin", int(bytes.size())), 0);
    ASSERT_TRUE(peer_->waitForEvent("onFileTransferRequest", &request, 10, again));
    peer_->command({"answer_file", request.params[0], request.params[1], "1"});
    ASSERT_TRUE(peerReceiveEnd(request, &received, again));
    EXPECT_EQ(fs::path(received.params[4]).filename(), "report (1).bin");
    // The first file is read once more to show that the second transfer left its content alone.
    EXPECT_EQ(readFile(saved), bytes);
    ASSERT_TRUE(ourTransferEnd("send", sent));
}

TEST_F(TwoEnginesTest, EmptyRefusedAndUnsafeTransfersEndAsTheyShould)
{
    // An empty file: no chunk, an end naming chunk 0, an empty file at bob's.
    const fs::path empty = testsupport::sandboxHome() / "empty.txt";
    writeFile(empty, "");
    size_t from = peer_->mark();
    ASSERT_EQ(start_send_file(callId_, empty.c_str(), "empty-file.txt", 0), 0);
    PeerEvent request, end;
    ASSERT_TRUE(peer_->waitForEvent("onFileTransferRequest", &request, 10, from));
    peer_->command({"answer_file", request.params[0], request.params[1], "1"});
    ASSERT_TRUE(peerReceiveEnd(request, &end, from));
    EXPECT_EQ(end.params[3], "1") << end.params[4];
    EXPECT_TRUE(fs::exists(end.params[4]));
    EXPECT_EQ(fs::file_size(end.params[4]), 0u);
    EXPECT_TRUE(operations_.sent(2, 5).empty());
    ASSERT_FALSE(operations_.sent(2, 7).empty());
    EXPECT_EQ(operations_.sent(2, 7).front().value1, 0);
    Event sent;
    ASSERT_TRUE(ourTransferEnd("send", sent));
    EXPECT_EQ(sent.params[3], "1");

    // Refused: the sender stops, nothing lands.
    EngineRecorder::shared().clear();
    // Files from earlier transfers are already in the folder, so the test compares counts instead
    // of expecting it to be empty.
    const auto before = std::distance(fs::directory_iterator(peer_->downloads()), {});
    from = peer_->mark();
    ASSERT_EQ(start_send_file(callId_, empty.c_str(), "unwanted.txt", 0), 0);
    ASSERT_TRUE(peer_->waitForEvent("onFileTransferRequest", &request, 10, from));
    peer_->command({"answer_file", request.params[0], request.params[1], "0"});
    ASSERT_TRUE(ourTransferEnd("send", sent));
    EXPECT_EQ(sent.params[3], "0");
    EXPECT_EQ(sent.params[4], "refused by the peer");
    EXPECT_TRUE(operations_.sent(2, 7).size() <= 1u);  // the empty file's end only

    // A name with a folder in it is refused at once, without asking.
    EngineRecorder::shared().clear();
    from = peer_->mark();
    // The start itself still returns 0; the refusal shows only in the end event, whose params[3]
    // is "0".
    ASSERT_EQ(start_send_file(callId_, empty.c_str(), "../outside.txt", 0), 0);
    ASSERT_TRUE(ourTransferEnd("send", sent));
    EXPECT_EQ(sent.params[3], "0");
    EXPECT_TRUE(peer_->events("onFileTransferRequest", from).empty());
    // Joined to the downloads folder, "../outside.txt" would land one level up, so that is where
    // the test looks.
    EXPECT_FALSE(fs::exists(peer_->downloads().parent_path() / "outside.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(peer_->downloads()), {}), before);
}

TEST_F(TwoEnginesTest, AliceReceivesIntoHerDownloads)
{
    const fs::path source = testsupport::sandboxHome() / "from-bob.dat";
    const std::string bytes = someBytes(1000, 2);  // exactly one chunk
    writeFile(source, bytes);
    const size_t from = peer_->mark();
    EXPECT_EQ(peer_->command({"send_file", peerCall(), source.string(), "photo.dat"}), 0);
    Event request;
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onFileTransferRequest", 3, "photo.dat", &request, 10));
    EXPECT_EQ(request.params[0], std::to_string(callId_));
    // An id that does not match returns 0 and leaves the request open, which is why the right id
    // is still accepted on the next line.
    EXPECT_EQ(answer_file_transfer(callId_, std::stoi(request.params[1]) + 1, 1), 0) << "another transfer's id";
    EXPECT_EQ(answer_file_transfer(callId_, std::stoi(request.params[1]), 1), 1);
    Event received;
    ASSERT_TRUE(ourTransferEnd("receive", received));
    EXPECT_EQ(received.params[3], "1") << received.params[4];
    EXPECT_EQ(fs::path(received.params[4]), plat::folders::downloads() / "photo.dat");
    EXPECT_EQ(readFile(received.params[4]), bytes);
    PeerEvent sent;
    // Bob's list can hold ends of both directions, so the filter picks the one for his own send.
    ASSERT_TRUE(peer_->waitForEvent("onFileTransferEnd", &sent, 10, from,
                                    [](const PeerEvent& e) { return e.params[2] == "send"; }));
    EXPECT_EQ(sent.params[3], "1") << sent.params[4];
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(plat::folders::downloads()))
        EXPECT_EQ(entry.path().filename().string().rfind(".lumoro", 0), std::string::npos) << entry.path();
}

TEST_F(TwoEnginesTest, StartFrameAndResentChunks)
{
    // The start frame: both names behind a bar, their length, the buffer 10 more.
    size_t from = peer_->mark();
    // Sends the start frame by itself, with no file behind it, so its fields can be checked
    // without chunks following.
    send_start_file_transfer(callId_, "a.txt", "b.txt");
    auto starts = operations_.sent(2, 2);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(std::string(starts[0].data.begin(), starts[0].data.end()), "a.txt|b.txt");
    EXPECT_EQ(starts[0].data.size(), 11u);
    // 20 is 5 and 5 for the two names plus 10; the bar is not counted here, though it is one of
    // the 11 data bytes.
    EXPECT_EQ(starts[0].bufferSize, 20u);
    EXPECT_EQ(starts[0].callId, callId_);
    // bob is asked; an answer naming another transfer is not taken, his "no" is.
    PeerEvent request;
    ASSERT_TRUE(peer_->waitForEvent("onFileTransferRequest", &request, 10, from));
    EXPECT_EQ(request.params[2], "b.txt");
    // The sequence moved by 1000 names a transfer bob was not asked about. The answer is not
    // taken, and the request stays open for his "no" below.
    EXPECT_EQ(peer_->command({"answer_file", peerCall(), std::to_string(starts[0].sequence + 1000), "1"}), 0);
    EXPECT_EQ(peer_->command({"answer_file", request.params[0], request.params[1], "0"}), 1);
    ASSERT_TRUE(peerReceiveEnd(request, nullptr, from));

    // A chunk that is never acknowledged is sent again and again; a name under 6 characters is replaced.
    const fs::path source = testsupport::sandboxHome() / "lost.bin";
    writeFile(source, someBytes(10, 3));
    // Forgets the frames noted so far, so the chunk counts below belong to this transfer.
    operations_.clear();
    from = peer_->mark();
    {
        // Set before the send starts, so that not even the first chunk gets through.
        std::lock_guard lock(operations_.mutex);
        operations_.dropFileData = true;
    }
    ASSERT_EQ(start_send_file(callId_, source.c_str(), "a.txt", 10), 0);
    ASSERT_TRUE(peer_->waitForEvent("onFileTransferRequest", &request, 10, from));
    // "a.txt" has 5 characters, one too few. The replacement belongs to start_send_file: "b.txt",
    // just as short, went through send_start_file_transfer unchanged above.
    EXPECT_EQ(request.params[2], "tempfile.dat");
    peer_->command({"answer_file", request.params[0], request.params[1], "1"});
    // Three noted copies mean at least two repeats. Ten bytes fit in one chunk, so each copy has
    // to carry sequence 1.
    EXPECT_TRUE(testsupport::pumpUntil([] { return operations_.sent(2, 5).size() >= 3; }, 10));
    for (const auto& chunk : operations_.sent(2, 5)) EXPECT_EQ(chunk.sequence, 1);
    {
        // From here the next repeat reaches bob, and the transfer has to finish as if nothing had
        // been lost.
        std::lock_guard lock(operations_.mutex);
        operations_.dropFileData = false;
    }
    Event sent;
    ASSERT_TRUE(ourTransferEnd("send", sent));
    EXPECT_EQ(sent.params[3], "1") << sent.params[4];
    PeerEvent end;
    ASSERT_TRUE(peerReceiveEnd(request, &end, from));
    EXPECT_EQ(end.params[3], "1") << end.params[4];
    EXPECT_EQ(readFile(end.params[4]), someBytes(10, 3));
}

TEST_F(TwoEnginesTest, DesktopPicturesReachTheCallsShareStream)
{
    // A share asked for a call that does not exist starts nowhere, not on the live call.
    EXPECT_EQ(start_desktop_share(callId_ + 50), 0);
    EXPECT_EQ(get_desktop_share_state(callId_).sharing, 0);
    EXPECT_EQ(operations_.sharesStarted, 0);

    ASSERT_EQ(start_desktop_share(callId_), 0);
    EXPECT_EQ(operations_.sharesStarted, 1);
    EXPECT_EQ(get_desktop_share_state(callId_).sharing, 1);
    // The buffer is reported only while the share runs; after the stop the size has to be back at
    // 0.
    EXPECT_EQ(get_desktop_share_state(callId_).bufferSize, 24000000);
    std::string error;
    auto capture = video::DesktopCapture::open("", error);
    ASSERT_TRUE(capture) << error;
    video::DesktopPicture picture;
    ASSERT_TRUE(capture->grab(picture, error)) << error;
    EXPECT_EQ(set_desktop_image(callId_, picture.format, picture.pixels.data(), picture.stride, picture.width,
                                picture.height),
              0);
    ASSERT_EQ(operations_.pictureCount(), 1u);
    // The size is that of the grabbed picture, so these two numbers depend on the size of the
    // virtual screen the test runs under.
    EXPECT_EQ(operations_.pictures[0].width, 1024);
    EXPECT_EQ(operations_.pictures[0].height, 768);
    EXPECT_EQ(stop_desktop_share(callId_), 0);
    EXPECT_EQ(get_desktop_share_state(callId_).bufferSize, 0);
    // Stopping a share that is already stopped is allowed and returns 0 as well.
    EXPECT_EQ(stop_desktop_share(callId_), 0);
    // After the stop pictures go nowhere.
    set_desktop_image(callId_, 0, picture.pixels.data(), picture.stride, picture.width, picture.height);
    EXPECT_EQ(operations_.pictureCount(), 1u);
}

TEST_F(TwoEnginesTest, MutingRewiresTheBridge)
{
    media::MediaEndpoint* core = engine_media_endpoint();
    ASSERT_NE(core, nullptr);
    const int slot = engine_call_audio_slot(callId_);
    ASSERT_GE(slot, 0);
    auto& bridge = core->bridge();
    // isConnected takes the source first, then the destination. Slot 0 is our own sound device:
    // slot to 0 is bob's voice reaching us, 0 to slot is our microphone reaching him.
    ASSERT_TRUE(bridge.isConnected(0, slot) && bridge.isConnected(slot, 0));
    // The second argument picks the direction, 0 for the caller's sound and 1 for our microphone;
    // the third mutes with 1 and unmutes with 0. After each step the other direction is checked
    // too, as it must not change.
    mute_unmute_multi_party_caller(callId_, 0, 1);  // bob is no longer heard, he still hears us
    EXPECT_FALSE(bridge.isConnected(slot, 0));
    EXPECT_TRUE(bridge.isConnected(0, slot));
    mute_unmute_multi_party_caller(callId_, 0, 0);
    EXPECT_TRUE(bridge.isConnected(slot, 0));
    mute_unmute_multi_party_caller(callId_, 1, 1);  // our microphone leaves the call
    EXPECT_FALSE(bridge.isConnected(0, slot));
    EXPECT_TRUE(bridge.isConnected(slot, 0));
    mute_unmute_multi_party_caller(callId_, 1, 0);
    // Both connections are back, which the later tests on this shared call count on.
    EXPECT_TRUE(bridge.isConnected(0, slot) && bridge.isConnected(slot, 0));
    // The ranking places the call (the microphone's energy first).
    int calls[3];
    int remote[3];
    uint32_t energies[3];
    EXPECT_EQ(getWhoIsTalking(calls, remote, energies), callId_);
    // Who comes first depends on the sound levels, so either is accepted: our own entry, marked by
    // a remote value of 0, or the call.
    EXPECT_EQ(remote[0] == 0 || calls[0] == callId_, true);
}

TEST_F(TwoEnginesTest, RecordingWritesTheVideoAndTheSound)
{
    const fs::path folder = testsupport::sandboxHome() / "recordings";
    fs::create_directories(folder);
    const std::string name = (folder / "meeting.mp4").string();
    // 0 means started. While it runs, both a second recording and a separate sound recording are
    // turned down with 1.
    ASSERT_EQ(startRecording(callId_, name.c_str()), 0);
    EXPECT_EQ(startRecording(callId_, (folder / "other.mp4").c_str()), 1);
    EXPECT_EQ(startAudioRecording(callId_, (folder / "more.wav").c_str()), 1) << "the recording's recorder runs";
    const RecordingNames names = get_recording_names();
    // The names are derived from the one given: "meeting.mp4" becomes "meeting_out.mp4" for the
    // video and "meeting.wav" for the sound.
    EXPECT_EQ(names.output, (folder / "meeting_out.mp4").string());
    EXPECT_EQ(names.audio, (folder / "meeting.wav").string());
    EXPECT_EQ(names.third, "");
    // At 15 frames a second this allows about 45 frames, well above the 10 asked for below, so a
    // slow start of the encoder does not fail the test.
    testsupport::pumpFor(3);
    EXPECT_EQ(stopRecording(callId_), 0);
    // Nothing is running any more, so a second stop reports 1.
    EXPECT_EQ(stopRecording(callId_), 1);
    const auto video = testsupport::runCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                               "stream=codec_name,nb_read_frames -of csv=p=0 '" +
                                               names.output + "' 2>&1");
    EXPECT_EQ(video.status, 0) << video.output;
    EXPECT_EQ(video.output.rfind("h264,", 0), 0u) << video.output;
    // ffprobe prints the codec and the frame count as one line such as "h264,45"; skipping the 5
    // characters of "h264," leaves the number.
    EXPECT_GT(std::atoi(video.output.substr(5).c_str()), 10) << video.output;
    const auto rate = testsupport::runCommand("soxi -r '" + names.audio + "' 2>&1");
    const auto channels = testsupport::runCommand("soxi -c '" + names.audio + "' 2>&1");
    EXPECT_EQ(rate.status, 0) << rate.output;
    // soxi prints each value on its own line, so the joined text reads 16000 samples a second,
    // then one channel.
    EXPECT_EQ(rate.output + channels.output, "16000\n1\n");
    // 16000 samples of 2 bytes make 32000 bytes a second, so 44000 stands for nearly 1.4 of the 3
    // seconds.
    EXPECT_GT(fs::file_size(names.audio), 44000u);  // more than a second of 16-bit samples
}

}  // namespace
