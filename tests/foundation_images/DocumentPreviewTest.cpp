/*
 * Checks how a file on disk becomes a small preview picture: the size bound for a screen scale,
 * the first frame of a video, and the null result where no picture can be had. The inputs are made
 * on the spot, pictures through plat::Image and the clip by encoding flat frames with FFmpeg, so
 * sizes and colours are known in advance. The tests then read those files back through the preview
 * functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "foundation/images/DocumentPreview.h"
#include "testsupport/TestEnvironment.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace lumoro {
namespace {

// Writes a few frames of one flat colour (given as Y, Cb, Cr) as MPEG-4 video in an MP4 file.
bool writeVideo(const std::filesystem::path& path, int width, int height, uint8_t y, uint8_t cb, uint8_t cr) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = {1, 10};
    encoder->gop_size = 1;
    // Must be set before avcodec_open2: MP4 keeps the codec's setup data in its header, and the
    // parameters copied from the opened encoder have to carry it.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
              avcodec_parameters_from_context(stream->codecpar, encoder) >= 0 &&
              avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    // Only a request: avformat_write_header may choose another time base, which is why drain
    // rescales the timestamps.
    stream->time_base = encoder->time_base;
    ok = ok && avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    frame->format = encoder->pix_fmt;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        // Ends when the encoder wants more input or, after the flush, has nothing left. The
        // interleaved write takes over the packet's data and leaves it blank for reuse.
        while (avcodec_receive_packet(encoder, packet) == 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (int i = 0; ok && i < 3; ++i) {
        // The encoder may still hold the buffers of the frame sent before, so they cannot simply
        // be overwritten.
        av_frame_make_writable(frame);
        // Rows are filled one by one because linesize may include padding. The chroma planes have
        // half the rows and columns, 32 by 24 for a 64 by 48 frame.
        for (int row = 0; row < height; ++row) memset(frame->data[0] + row * frame->linesize[0], y, size_t(width));
        for (int row = 0; row < height / 2; ++row) {
            memset(frame->data[1] + row * frame->linesize[1], cb, size_t(width / 2));
            memset(frame->data[2] + row * frame->linesize[2], cr, size_t(width / 2));
        }
        frame->pts = i;
        ok = avcodec_send_frame(encoder, frame) >= 0;
        drain();
    }
    // A null frame starts the flush; packets still held back must be written before the trailer.
    avcodec_send_frame(encoder, nullptr);
    drain();
    if (ok) av_write_trailer(format);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    // avformat_free_context does not close the output, so this has to come first.
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

TEST(DocumentPreview, PicturesAreBoundByTwiceTheBaseSide) {
    testsupport::TempDir dir;
    auto path = dir.path() / "wide.png";
    ASSERT_TRUE(plat::Image::filled({800, 400}, plat::Color::pureBlue())->writePNG(path));
    EXPECT_EQ(previewMaximumSide(2.0), 400);
    EXPECT_EQ(previewMaximumSide(1.0), 200);
    // The bound does not grow with the scale: 3.0 gets the 200 of 1.0, so the 800 by 400 picture
    // shrinks to 200 by 100.
    EXPECT_EQ(previewMaximumSide(3.0), 200);
    EXPECT_EQ(previewImageForDocument(path, 2.0)->size(), (plat::Size{400, 200}));
    EXPECT_EQ(previewImageForDocument(path, 1.0)->size(), (plat::Size{200, 100}));
    EXPECT_EQ(previewImageForDocument(path, 3.0)->size(), (plat::Size{200, 100}));
    auto small = dir.path() / "small.png";
    ASSERT_TRUE(plat::Image::filled({50, 40}, plat::Color::pureBlue())->writePNG(small));
    EXPECT_EQ(previewImageForDocument(small, 2.0)->size(), (plat::Size{50, 40}));
}

TEST(DocumentPreview, VideoFilesShowTheirFirstFrame) {
    testsupport::TempDir dir;
    auto path = dir.path() / "clip.mp4";
    ASSERT_TRUE(writeVideo(path, 64, 48, 81, 90, 240));  // red in BT.601
    auto frame = firstVideoFrame(path);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size(), (plat::Size{64, 48}));
    plat::Color centre = frame->pixelAt(32, 24);
    // The clip's values convert to about (254, 0, 0); the wide limits leave room for lossy coding.
    EXPECT_GT(centre.red, 0.8);
    EXPECT_LT(centre.green, 0.2);
    auto preview = previewImageForDocument(path, 1.0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->size(), (plat::Size{64, 48}));
}

TEST(DocumentPreview, FilesWithoutAPictureGiveNothing) {
    testsupport::TempDir dir;
    auto text = dir.path() / "notes.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(text) << "just words, not a picture";
    auto broken = dir.path() / "broken.mp4";
    std::ofstream(broken) << "ftypisom but nothing after it";
    EXPECT_EQ(previewImageForDocument(text, 2.0), nullptr);
    EXPECT_EQ(previewImageForDocument(broken, 2.0), nullptr);
    EXPECT_EQ(previewImageForDocument(dir.path() / "missing.png", 2.0), nullptr);
    EXPECT_EQ(previewImageForDocument(dir.path(), 2.0), nullptr);
    EXPECT_EQ(firstVideoFrame(text), nullptr);
}

}  // namespace
}  // namespace lumoro
