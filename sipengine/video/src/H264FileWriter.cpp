#include "sipengine/video/H264FileWriter.h"

#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "AvError.h"
#include "sipengine/video/H264Nal.h"
#include "sipengine/video/H264ParameterSets.h"

namespace lumoro::video {

struct H264FileWriter::Output {
    AVFormatContext* context = nullptr;
    AVStream* stream = nullptr;
    bool headerWritten = false;

    ~Output()
    {
        if (!context) return;
        if (headerWritten) av_write_trailer(context);
        if (context->pb) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

H264FileWriter::H264FileWriter(std::filesystem::path path) : path_(std::move(path)) {}

H264FileWriter::~H264FileWriter() { close(); }

bool H264FileWriter::started() const { return output_ != nullptr; }

bool H264FileWriter::start(const uint8_t* annexB, size_t length)
{
    std::vector<uint8_t> parameterSets;
    int width = 0, height = 0;
    bool idr = false;
    for (const auto unit : h264::splitAnnexB({annexB, length})) {
        if (unit.empty()) continue;
        const uint8_t type = h264::nalType(unit[0]);
        if (type == h264::kIdr) idr = true;
        if (type != h264::kSps && type != h264::kPps) continue;
        h264::appendUnit(parameterSets, unit);
        if (type == h264::kSps && unit.size() > 1) {
            BitReader reader;
            h264_sps_t sps{};
            if (reader.load(unit.data() + 1, unit.size() - 1) && h264dec_seq_parameter_set(&reader, &sps) == 0) {
                width = h264_get_width(&sps);
                height = h264_get_height(&sps);
            }
        }
    }
    if (!idr || parameterSets.empty()) return false;

    auto output = std::make_unique<Output>();
    int status = avformat_alloc_output_context2(&output->context, nullptr, "mp4", path_.c_str());
    if (status < 0 || !output->context) {
        error_ = "no MP4 output: " + avError(status);
        return false;
    }
    output->stream = avformat_new_stream(output->context, nullptr);
    AVCodecParameters* codec = output->stream->codecpar;
    codec->codec_type = AVMEDIA_TYPE_VIDEO;
    codec->codec_id = AV_CODEC_ID_H264;
    codec->width = width;
    codec->height = height;
    codec->extradata = static_cast<uint8_t*>(av_mallocz(parameterSets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    codec->extradata_size = int(parameterSets.size());
    std::copy(parameterSets.begin(), parameterSets.end(), codec->extradata);
    output->stream->time_base = AVRational{1, 1000};
    if ((status = avio_open(&output->context->pb, path_.c_str(), AVIO_FLAG_WRITE)) < 0) {
        error_ = "cannot open " + path_.string() + ": " + avError(status);
        return false;
    }
    if ((status = avformat_write_header(output->context, nullptr)) < 0) {
        error_ = "MP4 header not written: " + avError(status);
        return false;
    }
    output->headerWritten = true;
    output_ = std::move(output);
    return true;
}

bool H264FileWriter::write(const uint8_t* annexB, size_t length, int64_t timestampMs)
{
    if (closed_ || !annexB || length == 0) return !closed_;
    if (!output_ && !start(annexB, length)) return error_.empty();
    if (firstMs_ < 0) firstMs_ = timestampMs;
    // Strictly rising time stamps, whatever the caller's clock does.
    int64_t pts = timestampMs - firstMs_;
    if (pts <= lastPts_) pts = lastPts_ + 1;
    lastPts_ = pts;

    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, int(length)) < 0) {
        av_packet_free(&packet);
        error_ = "no memory for a packet";
        return false;
    }
    std::copy(annexB, annexB + length, packet->data);
    packet->stream_index = output_->stream->index;
    packet->pts = packet->dts = av_rescale_q(pts, AVRational{1, 1000}, output_->stream->time_base);
    if (h264::containsIdr({annexB, length})) packet->flags |= AV_PKT_FLAG_KEY;
    const int status = av_write_frame(output_->context, packet);
    av_packet_free(&packet);
    if (status < 0) {
        error_ = "unit not written: " + avError(status);
        return false;
    }
    ++written_;
    return true;
}

void H264FileWriter::close()
{
    closed_ = true;
    output_.reset();
}

}  // namespace lumoro::video
