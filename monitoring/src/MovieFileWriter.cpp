#include "MovieFileWriter.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/core/Log.h"

namespace lumoro {

namespace {

std::string avText(int status)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof text);
    return text;
}

}  // namespace

struct MovieFileWriter::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int64_t lastPictureMs = -1;
    int64_t soundSamples = 0;      // samples handed to the encoder
    std::vector<float> pendingSound;  // less than one encoder frame

    ~Impl() { release(); }

    // Hands every packet the encoder has ready to the file.
    bool drain(AVCodecContext* codec, AVStream* stream)
    {
        int status = 0;
        while ((status = avcodec_receive_packet(codec, packet)) == 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return status == AVERROR(EAGAIN) || status == AVERROR_EOF;
    }
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        return avcodec_send_frame(codec, frame) >= 0 && drain(codec, stream);
    }
    bool openVideo(int width, int height, std::string& error)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!codec) return error = "no H.264 encoder", false;
        videoStream = avformat_new_stream(format, nullptr);
        video = avcodec_alloc_context3(codec);
        if (!videoStream || !video) return error = "no memory for the picture track", false;
        video->width = width;
        video->height = height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->time_base = AVRational{1, 1000};
        video->framerate = AVRational{30, 1};
        video->gop_size = 60;
        video->max_b_frames = 0;
        video->bit_rate = 2'000'000;
        video->thread_count = 1;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(video->priv_data, "preset", "veryfast", 0);
        if (const int status = avcodec_open2(video, codec, nullptr); status < 0)
            return error = "the H.264 encoder: " + avText(status), false;
        avcodec_parameters_from_context(videoStream->codecpar, video);
        videoStream->time_base = video->time_base;
        picture = av_frame_alloc();
        picture->format = video->pix_fmt;
        picture->width = width;
        picture->height = height;
        return av_frame_get_buffer(picture, 0) >= 0 || (error = "no picture buffer", false);
    }
    bool openSound(int rate, std::string& error)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec) return error = "no AAC encoder", false;
        soundStream = avformat_new_stream(format, nullptr);
        sound = avcodec_alloc_context3(codec);
        if (!soundStream || !sound) return error = "no memory for the sound track", false;
        sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = rate;
        av_channel_layout_default(&sound->ch_layout, 1);
        sound->bit_rate = 64000;
        sound->time_base = AVRational{1, rate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int status = avcodec_open2(sound, codec, nullptr); status < 0)
            return error = "the AAC encoder: " + avText(status), false;
        avcodec_parameters_from_context(soundStream->codecpar, sound);
        soundStream->time_base = sound->time_base;
        soundFrame = av_frame_alloc();
        soundFrame->format = sound->sample_fmt;
        soundFrame->nb_samples = sound->frame_size > 0 ? sound->frame_size : 1024;
        soundFrame->sample_rate = rate;
        av_channel_layout_copy(&soundFrame->ch_layout, &sound->ch_layout);
        return av_frame_get_buffer(soundFrame, 0) >= 0 || (error = "no sound buffer", false);
    }
    bool encodePendingSound(bool all)
    {
        const size_t frameSize = size_t(soundFrame->nb_samples);
        while (pendingSound.size() >= frameSize || (all && !pendingSound.empty())) {
            if (av_frame_make_writable(soundFrame) < 0) return false;
            const size_t take = std::min(frameSize, pendingSound.size());
            auto* out = reinterpret_cast<float*>(soundFrame->data[0]);
            std::copy_n(pendingSound.begin(), take, out);
            std::fill(out + take, out + frameSize, 0.0f);
            pendingSound.erase(pendingSound.begin(), pendingSound.begin() + long(take));
            soundFrame->pts = soundSamples;
            soundSamples += int64_t(frameSize);
            if (!encode(sound, soundStream, soundFrame)) return false;
        }
        return true;
    }
    void release()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&picture);
        av_frame_free(&soundFrame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        if (format) {
            if (!(format->oformat->flags & AVFMT_NOFILE) && format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
            format = nullptr;
        }
        videoStream = soundStream = nullptr;
        lastPictureMs = -1;
        soundSamples = 0;
        pendingSound.clear();
    }
};

MovieFileWriter::MovieFileWriter() = default;

MovieFileWriter::~MovieFileWriter() { close(); }

bool MovieFileWriter::isOpen() const { return impl_ && impl_->format; }

bool MovieFileWriter::open(const std::string& path, int width, int height, int soundRate, std::string& error)
{
    close();
    impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    const AVOutputFormat* container = av_guess_format(nullptr, path.c_str(), nullptr);
    if (!container) container = av_guess_format("mp4", nullptr, nullptr);
    if (avformat_alloc_output_context2(&m.format, container, nullptr, path.c_str()) < 0 || !m.format) {
        error = "no container for " + path;
        impl_.reset();
        return false;
    }
    m.packet = av_packet_alloc();
    bool made = m.packet && m.openVideo(width, height, error) && (soundRate <= 0 || m.openSound(soundRate, error));
    if (made && !(m.format->oformat->flags & AVFMT_NOFILE)) {
        if (const int status = avio_open(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE); status < 0) {
            error = "cannot write " + path + ": " + avText(status);
            made = false;
        }
    }
    if (made) {
        if (const int status = avformat_write_header(m.format, nullptr); status < 0) {
            error = "the movie header: " + avText(status);
            made = false;
        }
    }
    if (!made) impl_.reset();
    return made;
}

bool MovieFileWriter::writePicture(const uint8_t* bgra, unsigned width, unsigned height, unsigned stride, int64_t ms)
{
    if (!isOpen() || !bgra || width < 2 || height < 2) return false;
    Impl& m = *impl_;
    // Two pictures within one millisecond: the later one waits for the next capture.
    if (ms <= m.lastPictureMs) return false;
    m.scaler = sws_getCachedContext(m.scaler, int(width), int(height), AV_PIX_FMT_BGRA, m.video->width,
                                    m.video->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.scaler || av_frame_make_writable(m.picture) < 0) return false;
    const uint8_t* in[1] = {bgra};
    const int inStride[1] = {int(stride)};
    sws_scale(m.scaler, in, inStride, 0, int(height), m.picture->data, m.picture->linesize);
    m.picture->pts = ms;
    m.lastPictureMs = ms;
    return m.encode(m.video, m.videoStream, m.picture);
}

bool MovieFileWriter::writeSound(const int16_t* samples, size_t count)
{
    if (!isOpen() || !impl_->sound || !samples) return false;
    Impl& m = *impl_;
    for (size_t i = 0; i < count; ++i) m.pendingSound.push_back(float(samples[i]) / 32768.0f);
    return m.encodePendingSound(false);
}

void MovieFileWriter::close()
{
    if (!isOpen()) {
        impl_.reset();
        return;
    }
    Impl& m = *impl_;
    bool ended = m.encode(m.video, m.videoStream, nullptr);
    if (m.sound) ended = m.encodePendingSound(true) && m.encode(m.sound, m.soundStream, nullptr) && ended;
    if (!ended) LUM_LOG_WARN("the movie's last pictures or sound could not be written");
    if (av_write_trailer(m.format) < 0) LUM_LOG_WARN("the movie's index could not be written");
    impl_.reset();
}

}  // namespace lumoro
