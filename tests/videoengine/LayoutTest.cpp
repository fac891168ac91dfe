// Layout choices and the encode sizes they ask of every leg, as the far
// sides receive them: the sizes per style, the host and home rules, the
// automatic grid, document sharing, the layout command to every leg and the
// spacing of repeated size commands.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <sstream>

#include "EngineTestSupport.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/RtpWire.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/TileGeometry.h"
#include "testsupport/FfmpegProcess.h"
#include "testsupport/TestEnvironment.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

// Changes the layout through the engine's entry points and checks what arrived at the far sides'
// sockets, turned into plain records. A case builds a group, makes a call, then drains a leg with
// records() and picks one command out with only(). Draining removes what it returns, so a leg must
// be read after a change or its old records would be counted with the next ones. The chosen style
// and the host flags live in the shared LayoutState, so steps within a case build on one another.
// The last case checks tile geometry without streams.
struct Record {
    uint16_t command = 0xffff;
    int32_t value1 = 0, value2 = 0;
    std::string text;
};

class LayoutTest : public ConferenceGroupTest {
protected:
    // The primary and `secondaries` legs of a 1280 x 720 picture (W 640, H 360), each with its own far side.
    void makeGroup(int secondaries) { ConferenceGroupTest::makeGroup(secondaries, kFedLeg, 10); }
    // Every control record a far side received within the time.
    std::vector<Record> records(int i, int timeoutMs = 300)
    {
        std::vector<Record> out;
        for (const auto& d : peers[size_t(i)]->drain(timeoutMs)) {
            if (d.size() < kRtpHeaderBytes || payloadTypeOf(d) != kControlPayload) continue;
            const auto r = SessionControlRecord::decode(d.data() + 12, d.size() - 12);
            out.push_back({r.command, r.value1, r.value2, std::string(r.textView())});
        }
        return out;
    }
    static std::vector<Record> only(const std::vector<Record>& all, uint16_t command)
    {
        std::vector<Record> out;
        for (const auto& r : all) {
            if (r.command == command) out.push_back(r);
        }
        return out;
    }
};

TEST_F(LayoutTest, EachStyleAsksTheMainPictureAndTheTilesForTheirSizes)
{
    makeGroup(3);
    stream(0).fields().activeTalker = stream(2).frameIndex();  // the second leg is the main picture
    struct Case {
        int style;
        std::pair<int, int> main, tile;
    };
    // A tile is a fifth of 1280 x 720 in each direction, 256 x 144. Styles 4 and 5 give the main
    // picture four fifths, 1024 x 576, and styles 2 and 3 the full size.
    for (const Case& c : {Case{3, {1280, 720}, {256, 144}}, Case{5, {1024, 576}, {256, 144}},
                          Case{4, {1024, 576}, {256, 144}}, Case{2, {1280, 720}, {256, 144}}}) {
        SCOPED_TRACE(c.style);
        ASSERT_EQ(pjmedia_vid_set_display_layout_mode(c.style), 0);
        EXPECT_EQ(LayoutState::shared().layoutStyle, c.style);
        for (int i = 0; i < 4; ++i) {
            const auto sizes = only(records(i), kEncodeSizeRequest);
            ASSERT_EQ(sizes.size(), 1u) << "leg " << i;
            const auto want = i == 2 ? c.main : c.tile;
            EXPECT_EQ(sizes[0].value1, want.first) << "leg " << i;
            EXPECT_EQ(sizes[0].value2, want.second) << "leg " << i;
        }
    }
}

TEST_F(LayoutTest, TheGridOfSevenAsksTwoThirdsOfTheTileAndNeedsNoOffset)
{
    makeGroup(5);  // with the local picture: 7 tiles
    ASSERT_EQ(pjmedia_vid_set_display_layout_mode(6), 0);
    for (int i = 0; i < 6; ++i) {
        // Seven tiles make three columns, and 1280 / 3 is 426 after rounding down, the same as two
        // thirds of 640; the height is 720 / 3 = 240.
        const auto sizes = only(records(i), kEncodeSizeRequest);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0].value1, 426);
        EXPECT_EQ(sizes[0].value2, 240);
    }
    EXPECT_EQ(gridColumns(7), 3);
    EXPECT_EQ(gridOffset(7, 720), 0);
    const TileRect last = gridTile(6, 7, 1280, 720);
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(last.y, 480);
    EXPECT_EQ(last.width, 426);
}

TEST_F(LayoutTest, TheSameSizeAgainGoesOutOnlyEveryFiftiethTime)
{
    makeGroup(0);
    // tshark watches the far side's port, when it can capture here.
    testsupport::TempDir dir;
    const auto capture = dir / "sizes.pcap";
    testsupport::FfmpegProcess tshark;
    // The conditions run left to right, so tshark is started only where it can capture, and a
    // start that fails or does not report ready in time leaves the socket check in force.
    const bool watching =
        testsupport::FfmpegProcess::canCaptureOnLoopback() &&
        tshark.start({"-i", "lo", "-f", "udp dst port " + std::to_string(peers[0]->address().port), "-w", capture.string()},
                     "tshark") &&
        tshark.waitForOutput("Capture started", 20);
    if (watching) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    TraceLines lines;
    std::vector<int> sentOn;
    for (int call = 1; call <= 120; ++call) {
        // The engine traces a line when it sends the command, so a count that grew during the call
        // shows that this call sent one.
        const size_t before = lines.count("pjmedia_vid_stream_set_sec_size, frame_index");
        pjmedia_vid_stream_set_sec_size2(&stream(0), 320, 180);
        if (lines.count("pjmedia_vid_stream_set_sec_size, frame_index") > before) sentOn.push_back(call);
    }
    // The first two calls go out, then one in fifty: 2 + 50 = 52 and 52 + 50 = 102. The next would
    // be 152, past the 120 calls made.
    EXPECT_EQ(sentOn, (std::vector<int>{1, 2, 52, 102}));
    const auto sent = only(records(0, 500), kEncodeSizeCommand);
    ASSERT_EQ(sent.size(), 4u);
    for (const auto& r : sent) {
        EXPECT_EQ(r.value1, 320);
        EXPECT_EQ(r.value2, 180);
        EXPECT_EQ(r.text, "0");  // the layout style of this side
    }
    if (!watching) {
        std::printf("tshark cannot capture here: the wire check is left out\n");
        return;
    }
    // The capture file grows as tshark writes it: the four commands are in
    // once a reading of it counts them.
    std::string dump;
    const auto sizeCommandsCaptured = [&] {
        dump = testsupport::runCommand("tshark -r '" + capture.string() + "' -T fields -e udp.payload 2>/dev/null").output;
        std::istringstream rows(dump);
        std::string hex;
        int found = 0;
        while (std::getline(rows, hex)) {
            // tshark prints a payload as two hex digits a byte, one packet a row. The length test
            // drops packets of another size, so the decoder gets a full record.
            if (hex.size() != 2 * kControlPacketBytes) continue;
            std::vector<uint8_t> d;
            for (size_t i = 0; i + 1 < hex.size(); i += 2) d.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
            if (payloadTypeOf(d) != kControlPayload) continue;
            const auto r = SessionControlRecord::decode(d.data() + 12, d.size() - 12);
            if (r.command == kEncodeSizeCommand && r.value1 == 320 && r.value2 == 180) ++found;
        }
        return found;
    };
    // The wait stops at four or more, while tshark still runs. The count taken after the interrupt
    // must be exactly four, so a fifth command would show.
    waitFor([&] { return sizeCommandsCaptured() >= 4; }, 20);
    tshark.interrupt();
    const int sizeCommands = sizeCommandsCaptured();
    EXPECT_EQ(sizeCommands, 4) << dump << tshark.output();
}

TEST_F(LayoutTest, OnlyTheMeetingHostChangesTheLayout)
{
    makeGroup(2);
    LayoutState::shared().isMeetingHost = 0;
    pjmedia_vid_set_display_layout_mode(4);
    EXPECT_EQ(LayoutState::shared().layoutStyle, 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(records(i).empty());
    pjmedia_vid_set_display_layout_mode(0);  // already home
    EXPECT_TRUE(records(0).empty());

    LayoutState::shared().isMeetingHost = 1;
    pjmedia_vid_set_display_layout_mode(4);
    EXPECT_EQ(LayoutState::shared().isHost, 1);
    for (int i = 0; i < 3; ++i) {
        const auto layout = only(records(i), kLayoutStyleCommand);
        ASSERT_EQ(layout.size(), 1u) << "leg " << i;
        // The command carries zeros and an empty text, not the style 4 chosen on this side.
        EXPECT_EQ(layout[0].value1, 0);
        EXPECT_EQ(layout[0].value2, 0);
        EXPECT_EQ(layout[0].text, "");
    }
}

TEST_F(LayoutTest, HomeWithTwoVideosIsTheLocalGridAndDocumentSharingIsStyleFour)
{
    makeGroup(1);
    pjmedia_vid_set_display_layout_mode(2);
    // Empties both sockets, so that size requests from style 2 are not counted below.
    records(0), records(1);
    pjmedia_vid_set_display_layout_mode(0);
    EXPECT_EQ(LayoutState::shared().layoutStyle, 6);
    EXPECT_EQ(LayoutState::shared().layoutStyleDemo, 1);
    records(0);
    // The automatic grid and a chosen grid are both style 6 and differ in layoutStyleDemo.
    // Choosing 6 therefore clears the flag and asks for sizes again, although the style number
    // does not change.
    pjmedia_vid_set_display_layout_mode(6);  // not ignored while the grid is the automatic one
    EXPECT_EQ(LayoutState::shared().layoutStyleDemo, 0);
    EXPECT_EQ(only(records(0), kEncodeSizeRequest).size(), 1u);

    pjmedia_vid_set_display_layout_mode(10);
    EXPECT_EQ(LayoutState::shared().layoutStyle, 4);
    EXPECT_EQ(LayoutState::shared().isDocShareMode, 1);
    EXPECT_EQ(stream(0).fields().docShare, 1);
    // Document sharing is held in two places, the shared layout state and the primary's fields,
    // and choosing another style clears both.
    pjmedia_vid_set_display_layout_mode(2);
    EXPECT_EQ(stream(0).fields().docShare, 0);
    EXPECT_EQ(LayoutState::shared().isDocShareMode, 0);
}

TEST(TileGeometryTest, SmallTilesFollowTheirStyle)
{
    struct Case {
        int style, k, videos;
        TileRect want;
    };
    // Five tiles of 256 fill the bottom row, so in style 2 tile 5 starts up the right side at 576
    // - 144 = 432 and tile 8 reaches 576 - 4 x 144 = 0. Style 4 centres a short row: two tiles
    // give (1280 - 2 x 256) / 2 = 384.
    for (const Case& c : {Case{2, 0, 4, {0, 576, 256, 144}}, Case{2, 5, 6, {1024, 432, 256, 144}},
                          Case{2, 8, 6, {1024, 0, 256, 144}}, Case{3, 4, 5, {0, 576, 256, 144}},
                          Case{3, 5, 6, {256, 576, 256, 144}}, Case{4, 0, 3, {256, 0, 256, 144}},
                          Case{4, 5, 7, {384, 576, 256, 144}}, Case{4, 10, 12, {0, 144, 256, 144}},
                          Case{5, 5, 6, {768, 576, 256, 144}}}) {
        const TileRect r = smallTile(c.style, c.k, c.videos, 1280, 720);
        EXPECT_EQ(std::tie(r.x, r.y, r.width, r.height), std::tie(c.want.x, c.want.y, c.want.width, c.want.height))
            << "style " << c.style << " tile " << c.k;
    }
    const TileRect main6 = mainRect(4, 6, 1280, 720, true);
    EXPECT_EQ(main6.x, 256);
    EXPECT_EQ(main6.y, 144);
    EXPECT_EQ(main6.width, 768);
}

}  // namespace
