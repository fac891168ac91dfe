// Labels and speakers: pinning a picture and what it tells the senders,
// audio-only tiles, the local label's limits, label images made with
// FreeType and stamped into frames, broken UTF-8 from a peer, and the bitmap
// fonts read from HZK16 and ASC16 files.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "EngineTestSupport.h"
#include "videoengine/AudioOnlyTiles.h"
#include "videoengine/BitmapFont.h"
#include "videoengine/ColorBoxes.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/FrameComposer.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/RtpWire.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/SpeakerControl.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/TextImage.h"
#include "videoengine/VideoEngineApi.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

// Drives the label and speaker entry points and checks what they leave behind: control records at
// a far side's socket, the streams' shared fields, and pixels in plain I420 buffers. The
// SpeakerTest cases build a group of streams and read its packets back through presenterRequests,
// which empties the socket as it reads, so a later call sees what was sent since. The other cases
// need no group and work on local buffers. The label, the audio-only tiles and the font folder are
// process-wide, so the order of steps matters, and the cases that change the label or the folder
// put them back themselves.
class SpeakerTest : public ConferenceGroupTest {
protected:
    void makeGroup(int secondaries) { ConferenceGroupTest::makeGroup(secondaries, kFedLeg, 20); }
    std::vector<std::pair<int, int>> presenterRequests(int i)
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& d : peers[size_t(i)]->drain(300)) {
            // The length is tested first: a datagram shorter than the header has no payload type
            // to read, and size() - 12 is unsigned and would wrap to a huge length.
            if (d.size() < kRtpHeaderBytes || payloadTypeOf(d) != kControlPayload) continue;
            const auto r = SessionControlRecord::decode(d.data() + 12, d.size() - 12);
            if (r.command == kPresenterRequest) out.emplace_back(r.value1, r.value2);
        }
        return out;
    }
};

TEST_F(SpeakerTest, PinningTellsTheSenderOfThePinnedPicture)
{
    makeGroup(2);  // frame indexes 1 (primary), 2 and 3
    std::vector<std::pair<int, int>> reports;
    EngineSettings::shared().setKeyFrameStatusCallback([&](int a, int b) { reports.emplace_back(a, b); });
    EXPECT_EQ(pjmedia_vid_fix_speaker_screen(&stream(0), 36), kInvalidOperation);
    EXPECT_EQ(stream(0).fields().pinnedSpeaker, -1);
    EXPECT_EQ(pjmedia_vid_fix_speaker_screen(&stream(0), 3), kSuccess);
    EXPECT_EQ(stream(0).fields().activeTalker, 3);
    EXPECT_EQ(presenterRequests(0), (std::vector<std::pair<int, int>>{{1, 97}}));
    ASSERT_EQ(reports.size(), 1u);
    // The 20 handed to makeGroup is the base of these call numbers: frame index 3 belongs to leg
    // 2, which gives 20 + 2 = 22.
    EXPECT_EQ(reports[0], std::make_pair(22, 100000 + 20));  // the new speaker's call, the old one's (the primary)

    // A sub-stream receiver at position 4 (payload type 16) holds a picture of its own.
    const auto packet = rtpPacket(16, 100, 9000, true, std::vector<uint8_t>(40, 1));
    stream(0).onRxRtp(packet.data(), int(packet.size()));
    const auto active = stream(0).activeSubStreams();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].position, 4);
    EXPECT_EQ(pjmedia_vid_fix_speaker_screen(&stream(0), active[0].frameIndex), kSuccess);
    EXPECT_EQ(presenterRequests(0), (std::vector<std::pair<int, int>>{{1, 16}}));
    // Unpinning clears the pin alone. The active talker stays on the picture that was pinned last
    // and does not fall back to the primary.
    EXPECT_EQ(pjmedia_vid_fix_speaker_screen(&stream(0), -1), kSuccess);
    EXPECT_EQ(stream(0).fields().pinnedSpeaker, -1);
    EXPECT_EQ(stream(0).fields().activeTalker, active[0].frameIndex);
}

TEST_F(SpeakerTest, AudioOnlyParticipantsTakeThirtySixPlacesAndDrawTheirLabel)
{
    EXPECT_EQ(pjmedia_vid_add_audio_only_stream(1, "nobody sends", 0), 0);  // no primary yet
    makeGroup(0);
    for (int call = 1; call <= 36; ++call) {
        ASSERT_EQ(pjmedia_vid_add_audio_only_stream(call, "Listener " + std::to_string(call), call), 1) << call;
    }
    // With 36 places taken, a further call is turned away with 0, and so is the removal of an
    // unknown call. Taking call 1 out frees the place that lets call 37 in, and its 150-character
    // name is kept as 98 bytes.
    EXPECT_EQ(pjmedia_vid_add_audio_only_stream(37, "one too many", 0), 0);
    EXPECT_EQ(pjmedia_vid_remove_audio_only_stream(99), 0);
    EXPECT_EQ(pjmedia_vid_remove_audio_only_stream(1), 1);
    EXPECT_EQ(pjmedia_vid_add_audio_only_stream(37, std::string(150, 'a'), 0), 1);
    const auto tiles = AudioOnlyTiles::shared().tiles();
    const auto last = std::find_if(tiles.begin(), tiles.end(), [](const AudioOnlyTile& t) { return t.callId == 37; });
    ASSERT_NE(last, tiles.end());
    EXPECT_EQ(last->label.size(), 98u);
    // The grid with them drawn over the frame stays inside it.
    ASSERT_EQ(pjmedia_vid_set_display_layout_mode(6), 0);
    // The buffer holds 1280 x 720 luma bytes followed by two quarter-size chroma planes. The
    // memset covers the luma alone, so the chroma stays at its neutral 128 and 90 marks pixels of
    // the local picture.
    std::vector<uint8_t> frame(I420Picture::bytes(1280, 720), 128);
    std::memset(frame.data(), 90, 1280 * 720);
    FrameComposer composer;
    composer.composeGrid({frame.data(), 1280, 720}, gatherScene(stream(0), *StreamGroup::shared().members()));
    // A quarter of 720 is 180, so row 10 lies in the black band above the tiles and row 200 lies
    // inside the left one.
    EXPECT_EQ(frame[size_t(10) * 1280 + 10], 0);    // two tiles: the grid moved down by a quarter
    EXPECT_EQ(frame[size_t(200) * 1280 + 10], 90);  // the local picture
}

TEST(LocalLabelTest, LongLabelsAreCutAndTooLongOnesIgnored)
{
    resetEngineGlobals();
    pjmedia_vid_stream_set_video_label(nullptr, std::string(150, 'x'));
    EXPECT_EQ(EngineSettings::shared().label(), std::string(99, 'x'));
    // The label set before is still there afterwards, which tells an ignored call from one that
    // cuts the new text or empties the label.
    pjmedia_vid_stream_set_video_label(nullptr, std::string(201, 'y'));
    EXPECT_EQ(EngineSettings::shared().label(), std::string(99, 'x'));
    resetEngineGlobals();
}

TEST(TextImageTest, SixCharactersAtSizeTwentyAreStampedCentred)
{
    const auto image = drawtext_init(1280, 720, kLabelColour, "Lumoro", defaultLabelFont(), 20);
    ASSERT_TRUE(image) << "no label font: " << defaultLabelFont();
    EXPECT_EQ(image->width, 120);
    EXPECT_EQ(image->height, 30);
    EXPECT_EQ(image->data()[0], 16);                   // background luma
    EXPECT_EQ(image->data()[120 * 30], 128);           // background chroma
    const auto brightest = *std::max_element(image->data(), image->data() + 120 * 30);
    EXPECT_GT(brightest, 200);                         // white ink
    std::vector<uint8_t> frame(I420Picture::bytes(320, 240), 128);
    std::memset(frame.data(), 77, 320 * 240);
    draw_text_YUV420P_2(image.get(), 320, 240, frame.data(), 100, 50, 1);
    int first = 320, lastCol = -1;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (frame[size_t(y) * 320 + size_t(x)] == 77) continue;
            first = std::min(first, x), lastCol = std::max(lastCol, x);
            EXPECT_GE(y, 49);
            EXPECT_LT(y, 81);
        }
    }
    // The x passed in is not the left edge. A quarter of the width, 120 / 4 = 30, is taken off, so
    // the label spans columns 70 to 189.
    EXPECT_GE(first, 70);  // 100 - 120 / 4
    EXPECT_LT(first, 80);
    EXPECT_LT(lastCol, 190);
    // At a frame's edge nothing is written past it.
    draw_text_YUV420P_2(image.get(), 320, 240, frame.data(), 300, 230, 0);
    draw_text_YUV420P_2(image.get(), 320, 240, frame.data(), -50, -10, 0);
}

TEST(TextImageTest, AMissingFontFallsBackAndBrokenTextIsLeftOut)
{
    EXPECT_TRUE(drawtext_init(640, 360, kLabelColour, "Ana", "/no/such/font.ttf", 20));
    struct Case {
        std::string bytes;
        std::u32string want;
        int broken;
    };
    // The count is in bytes, not sequences: a three-byte character cut after two counts 2, the
    // overlong form c0 80 counts 2 and keeps the x after it, and an encoded surrogate counts 3.
    // The literal with ff is split in two because a hex escape takes in as many hex digits as
    // follow, and b is one.
    for (const Case& c : {Case{"ab", U"ab", 0}, Case{"\xe4\xbd\xa0", U"\u4f60", 0}, Case{"a\xff" "b", U"ab", 1},
                          Case{"\xe4\xbd", U"", 2}, Case{"\xc0\x80x", U"x", 2}, Case{"\xed\xa0\x80", U"", 3}}) {
        int broken = 0;
        EXPECT_EQ(decodeUtf8(c.bytes, &broken), c.want);
        EXPECT_EQ(broken, c.broken);
    }
    EXPECT_FALSE(drawtext_init(640, 360, kLabelColour, "\xff\xfe", defaultLabelFont(), 20));  // nothing left to draw
    EXPECT_FALSE(drawtext_init(640, 360, kLabelColour, std::string(200, 'w'), defaultLabelFont(), 20));  // wider than a frame
}

TEST(TextImageTest, LabelsAreMadeOnManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run. t *
        // 10 + i keeps the texts distinct, so a label made for one thread cannot stand in for
        // another's.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                if (drawtext_init(640, 360, kLabelColour, "Speaker " + std::to_string(t * 10 + i), defaultLabelFont(), 20))
                    ++made;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(made, 40);
}

TEST_F(SpeakerTest, ABrokenLabelFromAPeerIsDrawnWithoutItsBrokenBytes)
{
    makeGroup(1);
    const auto record = controlPacket(0, kLabelCommand, 0, 0, "Zo\xc3\xab \xff\xe4\xbd");
    stream(1).onRxRtp(record.data(), int(record.size()));
    {
        std::lock_guard guard(stream(1).fields().lock);
        // The label is stored with its broken bytes as received; they are dropped later, when the
        // label image is made for the scene.
        EXPECT_EQ(stream(1).fields().labels[0], "Zo\xc3\xab \xff\xe4\xbd");
    }
    ASSERT_EQ(pjmedia_vid_set_display_layout_mode(6), 0);
    std::vector<uint8_t> frame(I420Picture::bytes(1280, 720), 128);
    FrameComposer composer;
    const CompositionScene scene = gatherScene(stream(0), *StreamGroup::shared().members());
    const auto source = std::find_if(scene.sources.begin(), scene.sources.end(),
                                     [&](const TileSource& s) { return s.slot == stream(1).frameIndex(); });
    ASSERT_NE(source, scene.sources.end());
    ASSERT_FALSE(source->labels.empty());
    ASSERT_TRUE(source->labels[0]);
    EXPECT_EQ(source->labels[0]->length, 4);  // "Zoë " without the broken bytes
    composer.composeGrid({frame.data(), 1280, 720}, scene);
}

// Points the engine at a folder of two made-up fonts whose contents give away which glyph was
// read. The folder setting is process-wide, so it is set before a case and put back after it.
class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("fontlib-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Synthetic fonts: every glyph's bytes are its own number, so the offsets show in what is read.
        std::ofstream hzk(dir / "HZK16", std::ios::binary);
        for (int g = 0; g < 94 * 94; ++g) {
            // The glyph number goes high byte first into the glyph's first two bytes: 1,410 is
            // 0x0582 and becomes 05 82. The other 30 bytes are ff.
            for (int b = 0; b < 32; ++b) hzk.put(char(b < 2 ? (g >> (8 * (1 - b))) & 0xff : 0xff));
        }
        std::ofstream asc(dir / "ASC16", std::ios::binary);
        for (int c = 0; c < 256; ++c) {
            for (int r = 0; r < 16; ++r) asc.put(char(r == 0 ? c : 0x80));
        }
        setBitmapFontFolder(dir);
    }
    void TearDown() override
    {
        setBitmapFontFolder("Resources/fontlib");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(BitmapFontTest, GlyphsAreReadAtTheirOffsets)
{
    uint8_t glyph[32] = {};
    // Both bytes count from 0xA1 in rows of 94, so B0 A1 is (0xB0 - 0xA1) x 94 + 0 = 1,410, and
    // 1,410 x 32 bytes gives the offset.
    ASSERT_TRUE(getChinesedata(0xB0, 0xA1, glyph));  // glyph (15 x 94) at byte 45,120
    EXPECT_EQ(glyph[0] * 256 + glyph[1], 15 * 94);
    uint8_t ascii[16] = {};
    ASSERT_TRUE(getEnglishdata('A', ascii));  // byte 1,040
    EXPECT_EQ(ascii[0], 'A');
    EXPECT_FALSE(getEnglishdata(0, ascii));
}

TEST_F(BitmapFontTest, ALoneLeadByteAtTheEndKeepsToItsOwnSlot)
{
    // "A", a two-byte character, then a lead byte with nothing after it: 4 bytes, 64 glyph bytes.
    const char text[] = "A\xb0\xa1\xb0";
    // A byte of text owns 16 glyph bytes: A fills 0 to 15, the two-byte character 16 to 47, the
    // lone lead byte 48 to 63. Taking the lone byte for half of a pair would write 32 bytes and
    // spoil the guard from 64 on.
    std::vector<uint8_t> glyphs(4 * 16 + 16, 0xEE);  // 16 guard bytes after the buffer's end
    getfontdata(text, glyphs.data());
    EXPECT_EQ(glyphs[0], 'A');
    EXPECT_EQ(glyphs[16] * 256 + glyphs[17], 15 * 94);
    EXPECT_EQ(glyphs[48], 0xb0);  // read as a single byte from ASC16
    for (size_t i = 64; i < glyphs.size(); ++i) EXPECT_EQ(glyphs[i], 0xEE) << i;
    std::vector<uint8_t> frame(I420Picture::bytes(64, 32), 128);
    font_draw_yuv420p(64, 32, frame.data(), text, 0, 0, 2, glyphs.data());
    EXPECT_EQ(frame[0], 128);                           // "A" (0100 0001): no ink in the first column
    EXPECT_EQ(frame[1], get_font_yuv_color(2).y);
    EXPECT_EQ(frame[1 * 64 + 0], get_font_yuv_color(2).y);  // every other row of ASC16 starts with ink
    // At (60, 30) a frame of 64 x 32 has room for 4 columns and 2 rows of the first glyph.
    font_draw_yuv420p(64, 32, frame.data(), text, 60, 30, 2, glyphs.data());  // at the corner: clipped
}

TEST(ColourTableTest, FiveColoursAndBlack)
{
    EXPECT_EQ(get_font_yuv_color(0).y, 226);
    EXPECT_EQ(get_font_yuv_color(3).u, 255);
    EXPECT_EQ(get_font_yuv_color(7).y, 0);
    EXPECT_EQ(get_font_yuv_color(7).v, 128);
    std::vector<uint8_t> frame(I420Picture::bytes(64, 64), 50);
    draw_color_box_YUV420P(64, 64, frame.data(), 4, 4, 10, 10, 1, 0);  // thickness 0 draws nothing
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint8_t v) { return v == 50; }));
}

}  // namespace
