// Video parameters and export, on FFmpeg's libraries.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ParallelFrameScaler.h"
#include "chat/engine/MessageSender.h"
#include "foundation/FileUtils.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/ThreadName.h"

namespace lumoro {

namespace {

constexpr int kThumbnailSide = 90;
// A box that the picture is fitted into, not a fixed output size; exportSize() works out the real
// sides.
constexpr int kExportWidth = 640;
constexpr int kExportHeight = 480;
constexpr double kProgressInterval = 0.1;

// Owns the demuxer. When avformat_open_input fails it frees the context and nulls the pointer, so
// the destructor has nothing to close; when only the stream info fails, the context is still open
// and the destructor closes it.
struct InputFile {
    AVFormatContext* format = nullptr;
    ~InputFile() {
        if (format) avformat_close_input(&format);
    }
    bool open(const std::string& path) {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
        return avformat_find_stream_info(format, nullptr) >= 0;
    }
};

// Owns one codec context. open() can fail with the context already allocated, and the destructor
// frees it then too. Call open() once per object, because a second call would overwrite the
// pointer.
struct Decoder {
    AVCodecContext* context = nullptr;
    ~Decoder() { avcodec_free_context(&context); }
    bool open(const AVStream& stream) {
        const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
        if (!codec) return false;
        context = avcodec_alloc_context3(codec);
        if (!context || avcodec_parameters_to_context(context, stream.codecpar) < 0) return false;
        // 0 lets FFmpeg pick the number of threads, and it has to be set before avcodec_open2. A
        // threaded decoder holds pictures back, so whoever uses it must send a null packet at the
        // end to get the last ones.
        context->thread_count = 0;
        return avcodec_open2(context, codec, nullptr) >= 0;
    }
};

// Frees the frame with whatever buffers it still references, so early returns need no cleanup.
// Loops that reuse one frame unreference it after each turn.
struct Frame {
    AVFrame* frame = av_frame_alloc();
    ~Frame() { av_frame_free(&frame); }
};
struct Packet {
    AVPacket* packet = av_packet_alloc();
    ~Packet() { av_packet_free(&packet); }
};

// Whole seconds, rounded up (2.2 s is 3): the same rounding the video sender uses.
int32_t durationOf(const AVFormatContext& format, const AVStream* video) {
    double seconds = 0;
    // The container's duration is preferred and counts microseconds: 2200000 is 2.2 s. The
    // stream's own counts its time base: 198000 ticks of 1/90000 s are 2.2 s as well. With
    // neither, the result is 0.
    if (format.duration > 0) {
        seconds = double(format.duration) / AV_TIME_BASE;
    } else if (video && video->duration > 0 && video->time_base.den != 0) {
        seconds = double(video->duration) * av_q2d(video->time_base);
    }
    // The small subtraction keeps rounding noise from adding a second: 3.0000004 still gives 3,
    // while 2.2 gives 3 and 0 stays 0.
    return static_cast<int32_t>(std::ceil(seconds - 1e-6));
}

// The frame drawn into a 90 by 90 square of RGB pixels, as an image (read back from a P6 bitmap).
plat::ImagePtr thumbnailOf(const AVFrame& frame) {
    // The whole frame is stretched to the square, so the aspect is not kept. Null is returned when
    // swscale cannot convert from the frame's pixel format.
    SwsContext* scale = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                       kThumbnailSide, kThumbnailSide, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr,
                                       nullptr, nullptr);
    if (!scale) return nullptr;
    const std::string header =
        "P6\n" + std::to_string(kThumbnailSide) + " " + std::to_string(kThumbnailSide) + "\n255\n";
    std::string bitmap = header;
    // The 13 header bytes are followed by 90 * 90 * 3 = 24300 bytes of pixels. P6 allows no
    // padding between rows, so the stride below must be exactly 270.
    bitmap.resize(header.size() + size_t(kThumbnailSide) * kThumbnailSide * 3);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(bitmap.data() + header.size()), nullptr, nullptr, nullptr};
    int strides[4] = {kThumbnailSide * 3, 0, 0, 0};
    sws_scale(scale, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scale);
    return plat::Image::fromData(bitmap);
}

// Reads the first picture of the stream.
bool firstFrame(AVFormatContext& format, int streamIndex, Decoder& decoder, Frame& frame) {
    // A decoder may want several packets before it gives a picture, hence the loop. Packets of
    // other streams are read and dropped. A packet the decoder refuses ends the search here,
    // whereas the export skips it.
    Packet packet;
    while (av_read_frame(&format, packet.packet) >= 0) {
        const bool ours = packet.packet->stream_index == streamIndex;
        if (ours && avcodec_send_packet(decoder.context, packet.packet) < 0) {
            av_packet_unref(packet.packet);
            return false;
        }
        av_packet_unref(packet.packet);
        if (ours && avcodec_receive_frame(decoder.context, frame.frame) == 0) return true;
    }
    // The file ended without a picture. The null packet makes the decoder give out what it held
    // back, which is how a clip of very few frames still gets its thumbnail.
    avcodec_send_packet(decoder.context, nullptr);
    return avcodec_receive_frame(decoder.context, frame.frame) == 0;
}

}  // namespace

VideoParams MessageSender::videoParams(const std::string& path) {
    VideoParams params;
    InputFile input;
    if (!input.open(path)) {
        LUM_LOG_WARN("the video cannot be opened; it has no duration and no picture");
        return params;
    }
    const int index = av_find_best_stream(input.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream* stream = index >= 0 ? input.format->streams[index] : nullptr;
    // Set before a picture is tried, so a video that cannot be decoded still reports its duration.
    // Without a video stream the container's duration is used alone.
    params.duration = durationOf(*input.format, stream);
    Decoder decoder;
    Frame frame;
    if (!stream || !decoder.open(*stream) || !firstFrame(*input.format, index, decoder, frame)) {
        LUM_LOG_WARN("couldn't generate thumbnail of the video");
        return params;
    }
    params.image = thumbnailOf(*frame.frame);
    return params;
}

namespace {

// The output size: the source fitted within 640 by 480, aspect kept, even sides.
std::pair<int, int> exportSize(int width, int height) {
    // The 1.0 keeps small videos from being enlarged. 1920 by 1080 gives min(1, 0.333, 0.444) and
    // becomes 640 by 360; 1080 by 1920 gives 0.25 and becomes 270 by 480.
    const double factor = std::min({1.0, double(kExportWidth) / width, double(kExportHeight) / height});
    // YUV 4:2:0 stores colour at half the width and height, so both sides must be even. Halving,
    // rounding and doubling can add a pixel: 321 becomes 322. The lower bound of 2 keeps very thin
    // pictures from reaching 0.
    auto even = [](double side) { return std::max(2, static_cast<int>(std::lround(side / 2)) * 2); };
    return {even(width * factor), even(height * factor)};
}

// Sound that an MP4 cannot take as it is, made AAC: decoded, resampled to
// the encoder's format and cut into the encoder's frames.
class AudioTranscoder {
public:
    using Write = std::function<bool(AVPacket*)>;
    ~AudioTranscoder() {
        swr_free(&resample_);
        avcodec_free_context(&encoder_);
        if (fifo_) av_audio_fifo_free(fifo_);
        av_channel_layout_uninit(&sourceLayout_);
    }

    // Builds the chain of decoder, resampler, sample queue and AAC encoder. The output has at most
    // two channels: six are mixed down to two, and mono stays mono.
    bool open(const AVStream& input, AVFormatContext& output, AVStream*& stream) {
        if (!decoder_.open(input)) return false;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec) return false;
        encoder_ = avcodec_alloc_context3(codec);
        AVCodecContext& source = *decoder_.context;
        const int channels = source.ch_layout.nb_channels > 0 ? std::min(source.ch_layout.nb_channels, 2) : 2;
        // The resampler needs a definite channel layout. A source that gives only a channel count
        // gets the default layout for that count, and one without a count is taken as stereo.
        if (source.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || source.ch_layout.nb_channels <= 0) {
            av_channel_layout_default(&sourceLayout_, source.ch_layout.nb_channels > 0 ? source.ch_layout.nb_channels : 2);
        } else if (av_channel_layout_copy(&sourceLayout_, &source.ch_layout) < 0) {
            return false;
        }
        av_channel_layout_default(&encoder_->ch_layout, channels);
        encoder_->sample_rate = source.sample_rate > 0 ? source.sample_rate : 48000;
        encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        encoder_->bit_rate = 128000;
        // One tick is one sample, so encode() can use a running sample count as the timestamp.
        encoder_->time_base = AVRational{1, encoder_->sample_rate};
        // MP4 keeps the codec's setup data in the file's header, not in the packets. The flag must
        // be set before the encoder is opened, since that is when the setup data is made.
        if (output.oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(encoder_, codec, nullptr) < 0) return false;
        if (swr_alloc_set_opts2(&resample_, &encoder_->ch_layout, encoder_->sample_fmt, encoder_->sample_rate,
                                &sourceLayout_, source.sample_fmt, source.sample_rate, 0, nullptr) < 0 ||
            swr_init(resample_) < 0) {
            return false;
        }
        // Room for one sample is enough to start with, as av_audio_fifo_write enlarges the queue
        // when needed.
        fifo_ = av_audio_fifo_alloc(encoder_->sample_fmt, channels, 1);
        // Added to the output last. While `stream` is null the caller can drop the sound and go
        // on; once the stream exists, a failure has to end the export.
        stream = avformat_new_stream(&output, nullptr);
        if (!fifo_ || !stream || avcodec_parameters_from_context(stream->codecpar, encoder_) < 0) return false;
        stream->time_base = encoder_->time_base;
        stream_ = stream;
        return true;
    }

    // A packet of the source's sound; null flushes everything.
    bool push(const AVPacket* packet, const Write& write) {
        avcodec_send_packet(decoder_.context, packet);
        Frame frame;
        while (avcodec_receive_frame(decoder_.context, frame.frame) == 0) {
            const bool kept = keep(*frame.frame);
            av_frame_unref(frame.frame);
            if (!kept) return false;
        }
        const int frameSize = encoder_->frame_size > 0 ? encoder_->frame_size : 1024;
        // Only full frames are encoded while more sound may come. With 2500 samples queued and a
        // frame size of 1024, two frames go out and 452 samples wait; on the null call those 452
        // become a short last frame.
        while (av_audio_fifo_size(fifo_) >= frameSize || (!packet && av_audio_fifo_size(fifo_) > 0)) {
            if (!encode(std::min(frameSize, av_audio_fifo_size(fifo_)), write)) return false;
        }
        if (!packet) return drainEncoder(nullptr, write);
        return true;
    }

private:
    bool keep(const AVFrame& decoded) {
        // An upper bound that includes samples the resampler still holds from earlier calls.
        // swr_convert may make fewer, and only the number it made is queued.
        const int room = swr_get_out_samples(resample_, decoded.nb_samples);
        if (room <= 0) return true;
        uint8_t** samples = nullptr;
        if (av_samples_alloc_array_and_samples(&samples, nullptr, encoder_->ch_layout.nb_channels, room,
                                               encoder_->sample_fmt, 0) < 0) {
            return false;
        }
        const int made = swr_convert(resample_, samples, room, const_cast<const uint8_t**>(decoded.extended_data),
                                     decoded.nb_samples);
        const bool kept = made < 0 || av_audio_fifo_write(fifo_, reinterpret_cast<void**>(samples), made) >= 0;
        // The samples of all channels lie in one block that starts at samples[0]. It is freed
        // before the pointer array, which holds the only reference to it.
        av_freep(&samples[0]);
        av_freep(&samples);
        return kept;
    }

    bool encode(int count, const Write& write) {
        Frame frame;
        // The count, format and channel layout must be set before av_frame_get_buffer, which works
        // out the size of the buffers from them.
        frame.frame->nb_samples = count;
        frame.frame->format = encoder_->sample_fmt;
        frame.frame->sample_rate = encoder_->sample_rate;
        if (av_channel_layout_copy(&frame.frame->ch_layout, &encoder_->ch_layout) < 0 ||
            av_frame_get_buffer(frame.frame, 0) < 0 ||
            av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame.frame->data), count) < count) {
            return false;
        }
        // Timestamps count samples: frames of 1024 get 0, 1024, 2048, which is about 21.3 ms apart
        // at 48 kHz.
        frame.frame->pts = nextPts_;
        nextPts_ += count;
        return drainEncoder(frame.frame, write);
    }

    // One frame can yield no packet or several, so packets are taken until the encoder has none
    // ready. A null frame makes it give out everything it still holds.
    bool drainEncoder(AVFrame* frame, const Write& write) {
        if (avcodec_send_frame(encoder_, frame) < 0) return false;
        Packet packet;
        while (avcodec_receive_packet(encoder_, packet.packet) == 0) {
            av_packet_rescale_ts(packet.packet, encoder_->time_base, stream_->time_base);
            packet.packet->stream_index = stream_->index;
            const bool written = write(packet.packet);
            av_packet_unref(packet.packet);
            if (!written) return false;
        }
        return true;
    }

    Decoder decoder_;
    AVCodecContext* encoder_ = nullptr;
    SwrContext* resample_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVChannelLayout sourceLayout_{};
    // Owned by the output context, not by this class.
    AVStream* stream_ = nullptr;
    int64_t nextPts_ = 0;
};

// One export, run once. The thread in run() reads the source, decodes pictures and handles sound;
// ParallelFrameScaler carries the pictures to a second thread, which encodes them; both threads
// meet in writePacket(). transcode() joins the second thread before it returns, so the destructor
// frees the codecs and the output with no thread left on them.
class Export {
public:
    Export(std::string source, std::string target, MessageSender::CompressionProgress progress,
           plat::DispatchQueuePtr progressQueue)
        : source_(std::move(source)), target_(std::move(target)), progress_(std::move(progress)),
          progressQueue_(std::move(progressQueue)) {}
    ~Export() {
        avcodec_free_context(&encoder_);
        if (output_) {
            // avformat_free_context does not close a file opened with avio_open, so that is done
            // first. The pointer is still null when run() stopped before opening the target, and
            // avio_closep accepts that.
            if (!(output_->oformat->flags & AVFMT_NOFILE)) avio_closep(&output_->pb);
            avformat_free_context(output_);
        }
    }

    bool run() {
        if (!input_.open(source_)) return failed("the source cannot be opened");
        videoIndex_ = av_find_best_stream(input_.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex_ < 0) return failed("the source has no video");
        AVStream* inVideo = input_.format->streams[videoIndex_];
        if (!decoder_.open(*inVideo)) return failed("the video cannot be decoded");
        if (avformat_alloc_output_context2(&output_, nullptr, "mp4", target_.c_str()) < 0) {
            return failed("no MP4 writer");
        }
        // Both output streams have to exist before the header is written, because the muxer takes
        // its list of streams from there.
        if (!openEncoder(*inVideo) || !copyAudioStream()) return false;
        if (avio_open(&output_->pb, target_.c_str(), AVIO_FLAG_WRITE) < 0) return failed("the target cannot be written");
        if (avformat_write_header(output_, nullptr) < 0) return failed("the MP4 header cannot be written");
        if (!transcode()) return false;
        // The trailer writes the MP4's index, without which the file cannot be played. A failed
        // transcode returns before this, and compressVideo() then removes the file.
        return av_write_trailer(output_) >= 0 || failed("the MP4 cannot be finished");
    }

private:
    bool failed(const char* why) {
        LUM_LOG_WARN("Export failed: %s", why);
        return false;
    }

    bool openEncoder(const AVStream& inVideo) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!codec) return failed("no H.264 encoder");
        encoder_ = avcodec_alloc_context3(codec);
        const auto [width, height] = exportSize(decoder_.context->width, decoder_.context->height);
        encoder_->width = width;
        encoder_->height = height;
        encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
        AVRational rate = av_guess_frame_rate(input_.format, const_cast<AVStream*>(&inVideo), nullptr);
        if (rate.num <= 0 || rate.den <= 0) rate = AVRational{30, 1};
        encoder_->framerate = rate;
        // The encoder counts in the source's own ticks, so decoded timestamps pass through
        // unchanged and uneven frame spacing survives. The frame rate above does not set the
        // times.
        encoder_->time_base = inVideo.time_base;
        encoder_->thread_count = 0;
        if (output_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // These are libx264's options. The results are not checked, so an encoder that lacks them
        // opens with its own defaults.
        av_opt_set(encoder_->priv_data, "preset", "veryfast", 0);
        av_opt_set(encoder_->priv_data, "crf", "23", 0);
        if (avcodec_open2(encoder_, codec, nullptr) < 0) return failed("the H.264 encoder cannot be opened");
        outVideo_ = avformat_new_stream(output_, nullptr);
        if (!outVideo_ || avcodec_parameters_from_context(outVideo_->codecpar, encoder_) < 0) {
            return failed("no video stream in the MP4");
        }
        // Only a request: avformat_write_header may choose another time base. That is why packets
        // are rescaled when they are written, even though both values are equal here.
        outVideo_->time_base = encoder_->time_base;
        return true;
    }

    // AAC and MP3 sound goes into the MP4 as it is; other sound is made AAC
    // (and left out, with a log line, when that cannot be done).
    bool copyAudioStream() {
        audioIndex_ = av_find_best_stream(input_.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (audioIndex_ < 0) return true;
        AVStream* inAudio = input_.format->streams[audioIndex_];
        const AVCodecID codec = inAudio->codecpar->codec_id;
        if (codec != AV_CODEC_ID_AAC && codec != AV_CODEC_ID_MP3) {
            audio_ = std::make_unique<AudioTranscoder>();
            if (!audio_->open(*inAudio, *output_, outAudio_)) {
                LUM_LOG_INFO("the video's sound (%s) is left out of the export", avcodec_get_name(codec));
                // The output already has the sound stream and would announce sound that never
                // comes, so the export stops. Otherwise the index of -1 makes readSource() pass
                // over the sound packets and the video is exported silent.
                if (outAudio_) return failed("a sound stream could not be set up");
                audio_.reset();
                audioIndex_ = -1;
            }
            return true;
        }
        outAudio_ = avformat_new_stream(output_, nullptr);
        if (!outAudio_ || avcodec_parameters_copy(outAudio_->codecpar, inAudio->codecpar) < 0) {
            return failed("no sound stream in the MP4");
        }
        // The tag belongs to the source's container and may be invalid in MP4; 0 lets the muxer
        // choose its own.
        outAudio_->codecpar->codec_tag = 0;
        outAudio_->time_base = inAudio->time_base;
        return true;
    }

    // Sound is written on the reading thread and pictures on the encoding thread.
    bool writePacket(AVPacket* packet) {
        std::lock_guard lock(writing_);
        // The muxer is not made for two threads at once, hence the lock. The call takes over the
        // packet's data and leaves the packet blank, so the unreference the callers do afterwards
        // is harmless.
        return av_interleaved_write_frame(output_, packet) >= 0;
    }

    // Pictures are decoded on this thread and encoded on another, with the
    // scaling workers between the two.
    bool transcode() {
        scaler_ = std::make_unique<ParallelFrameScaler>(encoder_->width, encoder_->height, encoder_->pix_fmt,
                                                        ParallelFrameScaler::workersFor(std::thread::hardware_concurrency()));
        bool encoded = false;
        std::thread encoding([this, &encoded] {
            plat::setCurrentThreadName("video encoder");
            encoded = encodeScaledPictures();
        });
        const bool read = readSource();
        // Needed after a failed read too, and before the join: the encoding loop leaves only on
        // Ended or on a failure. `encoded` is read after the join, so it needs no lock.
        scaler_->finish();
        encoding.join();
        return read && encoded;
    }

    bool readSource() {
        Packet packet;
        Frame frame;
        while (av_read_frame(input_.format, packet.packet) >= 0) {
            bool fine = true;
            if (packet.packet->stream_index == videoIndex_) {
                // A packet the decoder refuses (damaged) is skipped; the frames around it go on.
                avcodec_send_packet(decoder_.context, packet.packet);
                reportProgress(packet.packet->pts);
                fine = drainDecoder(frame);
            } else if (packet.packet->stream_index == audioIndex_ && audio_) {
                fine = audio_->push(packet.packet, [this](AVPacket* out) { return writePacket(out); });
            } else if (packet.packet->stream_index == audioIndex_) {
                av_packet_rescale_ts(packet.packet, input_.format->streams[audioIndex_]->time_base,
                                     outAudio_->time_base);
                // The source and the output number their streams separately. Sound that was stream
                // 0 in the source becomes stream 1 here, because openEncoder() added the video
                // first.
                packet.packet->stream_index = outAudio_->index;
                fine = writePacket(packet.packet);
            }
            av_packet_unref(packet.packet);
            if (!fine) return failed("a frame could not be written");
        }
        // The decoder still holds pictures it was reordering. The null packet releases them, and
        // they must reach the scaler before transcode() calls finish().
        avcodec_send_packet(decoder_.context, nullptr);
        if (!drainDecoder(frame)) return false;
        if (audio_ && !audio_->push(nullptr, [this](AVPacket* out) { return writePacket(out); })) {
            return failed("the sound could not be finished");
        }
        return true;
    }

    bool drainDecoder(Frame& frame) {
        // Emptied after each packet, so the decoder has room for the next one. The loop ends both
        // when it wants more data and when it has given its last picture.
        while (avcodec_receive_frame(decoder_.context, frame.frame) == 0) {
            const bool given = scaler_->give(*frame.frame);
            av_frame_unref(frame.frame);
            if (!given) return failed("a picture could not be passed on to the encoder");
        }
        return true;
    }

    // On the encoding thread: the scaled pictures in order, then the encoder's last packets.
    bool encodeScaledPictures() {
        using Taken = ParallelFrameScaler::Taken;
        while (true) {
            Frame scaled;
            const Taken taken = scaler_->takeOldest(*scaled.frame);
            // Every picture has been taken, so the null frame makes the encoder give out the
            // packets it kept back for reordering.
            if (taken == Taken::Ended) return encode(nullptr);
            const bool fine = taken == Taken::Picture ? encode(scaled.frame) : failed("the picture cannot be scaled");
            if (!fine) {
                // The reading thread may still be giving pictures to the scaler, and nobody will
                // take them from now on.
                scaler_->stop();
                return false;
            }
        }
    }

    bool encode(AVFrame* frame) {
        if (avcodec_send_frame(encoder_, frame) < 0) return failed("the encoder refused a frame");
        Packet packet;
        while (avcodec_receive_packet(encoder_, packet.packet) == 0) {
            av_packet_rescale_ts(packet.packet, encoder_->time_base, outVideo_->time_base);
            packet.packet->stream_index = outVideo_->index;
            const bool written = writePacket(packet.packet);
            av_packet_unref(packet.packet);
            if (!written) return failed("a packet could not be written");
        }
        return true;
    }

    // Every 0.1 s, the share of the source read so far.
    void reportProgress(int64_t pts) {
        if (!progress_) return;
        const auto now = std::chrono::steady_clock::now();
        // The clock starts when the object is made, so the first report comes after 0.1 s at the
        // earliest and a very short export may give none. A last report of 1 is not promised; the
        // end is told by the completion callback.
        if (now - lastReport_ < std::chrono::duration<double>(kProgressInterval)) return;
        lastReport_ = now;
        const AVStream* stream = input_.format->streams[videoIndex_];
        const double total = input_.format->duration > 0 ? double(input_.format->duration) / AV_TIME_BASE : 0;
        // A timestamp of 450000 at 1/90000 s is 5 s, which is 0.25 of a 20 s source. A packet
        // without a timestamp, or a source of unknown length, reports 0.
        double done = pts != AV_NOPTS_VALUE ? double(pts) * av_q2d(stream->time_base) : 0;
        const float fraction = total > 0 ? static_cast<float>(std::clamp(done / total, 0.0, 1.0)) : 0.f;
        // The block may run after this Export is gone, so it holds its own copy of the callback
        // and does not touch `this`.
        auto report = progress_;
        if (progressQueue_) {
            progressQueue_->async([report, fraction] { report(fraction); });
        } else {
            report(fraction);
        }
    }

    std::string source_;
    std::string target_;
    MessageSender::CompressionProgress progress_;
    plat::DispatchQueuePtr progressQueue_;
    std::chrono::steady_clock::time_point lastReport_ = std::chrono::steady_clock::now();
    InputFile input_;
    Decoder decoder_;
    AVFormatContext* output_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* outVideo_ = nullptr;
    AVStream* outAudio_ = nullptr;
    std::unique_ptr<ParallelFrameScaler> scaler_;
    std::mutex writing_;
    std::unique_ptr<AudioTranscoder> audio_;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
};

}  // namespace

void MessageSender::compressVideo(const std::string& path, int64_t randomId, CompressionComplete complete,
                                  CompressionProgress progress) {
    const std::string target = exportPath(static_cast<uint64_t>(randomId), "mp4");
    std::error_code error;
    // A file already there for this id is kept and reported with false, on the caller's thread and
    // before this method returns. The caller tells it from a failed export by the file's
    // existence, since a failure below removes the file.
    if (std::filesystem::exists(target, error)) {
        if (complete) complete(false, target);
        return;
    }
    // Progress goes to the queue the export was asked on (the main queue from the main thread).
    plat::DispatchQueuePtr progressQueue = plat::isMainThread() ? plat::DispatchQueue::main() : plat::DispatchQueue::current();
    // The thread outlives this call, so everything it uses is captured by value. The completion
    // callback runs on this thread, not on the progress queue.
    std::thread([path, target, complete = std::move(complete), progress = std::move(progress), progressQueue] {
        Export exporting(path, target, progress, progressQueue);
        const bool made = exporting.run();
        if (!made) {
            std::error_code ignored;
            // A partial file left here would be taken for a finished export by the next call with
            // the same id.
            std::filesystem::remove(target, ignored);
        }
        if (complete) complete(made, target);
    }).detach();
}

}  // namespace lumoro
