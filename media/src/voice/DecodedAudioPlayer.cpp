/*
 * Plays a voice file by decoding it whole into memory first and then feeding the samples to an
 * audio output unit. open() runs decodeWhole() and gives a player only if that succeeds. play()
 * starts the unit, whose render callback copies from pcm_ at position_ while playing_ is set and
 * writes silence otherwise. At the end the callback rewinds and hands the finished handler to the
 * player queue.
 */
#include "media/voice/DecodedAudioPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

#include "media/voice/SVAudioPlayer.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Every decoded frame, resampled to 48 kHz mono 16-bit, appended to `pcm`.
bool decodeWhole(const std::string& path, std::vector<int16_t>& pcm, std::string& error) {
    AVFormatContext* format = nullptr;
    int status = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (status < 0) {
        error = "cannot open: " + averror(status);
        return false;
    }
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = false;
    // The cap in samples. With mono output one sample is one frame, so pcm.size() compares with it
    // directly.
    const size_t most = size_t(DecodedAudioPlayer::kLongest * DecodedAudioPlayer::kRate);
    // Runs once; a break at any step leads to the cleanup below, whose free functions accept
    // pointers that are still null.
    do {
        if ((status = avformat_find_stream_info(format, nullptr)) < 0) {
            error = "no stream information: " + averror(status);
            break;
        }
        const AVCodec* decoder = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder) {
            error = "no audio stream";
            break;
        }
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0 ||
            (status = avcodec_open2(codec, decoder, nullptr)) < 0) {
            error = "no decoder: " + averror(status);
            break;
        }
        if (codec->ch_layout.nb_channels <= 0 || codec->sample_rate <= 0) {
            error = "no channels or rate";
            break;
        }
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, int(DecodedAudioPlayer::kRate), &codec->ch_layout,
                                codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
            swr_init(swr) < 0) {
            error = "no resampler for the file's format";
            break;
        }
        bool failed = false;
        auto drain = [&](bool flushing) {
            while (!failed) {
                const int got = avcodec_receive_frame(codec, frame);
                // EAGAIN means the decoder wants another packet, EOF that it is fully drained.
                // Neither is an error.
                if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
                if (got < 0) {
                    // A damaged packet (a file cut short) costs that packet, not the rest.
                    LUM_LOG_DEBUG("a voice-file packet does not decode: %s", averror(got).c_str());
                    return;
                }
                // An upper bound for the output, counting input the resampler still holds. 1024
                // samples at 44100 Hz with no delay make 1114.6 at 48000, rounded up to 1115.
                const int out = int(av_rescale_rnd(swr_get_delay(swr, codec->sample_rate) + frame->nb_samples,
                                                   DecodedAudioPlayer::kRate, codec->sample_rate, AV_ROUND_UP));
                const size_t at = pcm.size();
                pcm.resize(at + size_t(out));
                uint8_t* target = reinterpret_cast<uint8_t*>(pcm.data() + at);
                const int converted = swr_convert(swr, &target, out, const_cast<const uint8_t**>(frame->extended_data),
                                                  frame->nb_samples);
                // Cuts the buffer back to what was really written; a negative error code counts as
                // zero samples.
                pcm.resize(at + size_t(std::max(0, converted)));
                av_frame_unref(frame);
                // Checked after each frame, so an overlong file stops early instead of filling
                // memory.
                if (pcm.size() > most) {
                    error = "longer than an hour";
                    failed = true;
                }
            }
            (void)flushing;
        };
        while (!failed && av_read_frame(format, packet) >= 0) {
            // A packet the decoder rejects is skipped and reading goes on.
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) drain(false);
            av_packet_unref(packet);
        }
        if (failed) break;
        // A null packet tells the decoder that the input is over, so it gives out the frames it
        // kept back.
        avcodec_send_packet(codec, nullptr);
        drain(true);
        if (failed) break;
        // What the resampler still holds.
        for (;;) {
            const size_t at = pcm.size();
            pcm.resize(at + 4096);
            uint8_t* target = reinterpret_cast<uint8_t*>(pcm.data() + at);
            // Null input asks the resampler for its remaining samples, up to 4096 at a time, until
            // it returns none.
            const int converted = swr_convert(swr, &target, 4096, nullptr, 0);
            pcm.resize(at + size_t(std::max(0, converted)));
            if (converted <= 0) break;
        }
        ok = true;
    } while (false);
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return ok;
}

}  // namespace

std::unique_ptr<DecodedAudioPlayer> DecodedAudioPlayer::open(const std::string& path, std::string& error) {
    std::unique_ptr<DecodedAudioPlayer> player(new DecodedAudioPlayer());
    if (!decodeWhole(path, player->pcm_, error)) return nullptr;
    return player;
}

// The unit calls render() with a raw pointer to this player, so it has to stop before the members
// go.
DecodedAudioPlayer::~DecodedAudioPlayer() { stopUnit(); }

void DecodedAudioPlayer::setFinished(std::function<void(bool)> finished) {
    std::lock_guard lock(finishedMutex_);
    // Held by shared_ptr so that render() can take a reference under the lock and the handler
    // outlives a replacement here.
    finished_ = finished ? std::make_shared<std::function<void(bool)>>(std::move(finished)) : nullptr;
}

bool DecodedAudioPlayer::startUnit() {
    if (unitRunning_) return true;
    unit_ = AudioOutputUnit::make();
    // The steps run in this order and stop at the first failure; the half-prepared unit is then
    // discarded, and a later play() starts with a new one.
    if (!unit_ || unit_->enableOutput() != 0 || unit_->setStreamFormat(kRate, 1, 16) != 0 ||
        unit_->setRenderCallback(&DecodedAudioPlayer::render, this) != 0 || unit_->initialize() != 0 ||
        unit_->start() != 0) {
        LUM_LOG_ERROR("the sound output cannot play the voice message");
        unit_.reset();
        return false;
    }
    unitRunning_ = true;
    return true;
}

void DecodedAudioPlayer::stopUnit() {
    if (!unitRunning_) return;
    unit_->stop();
    unit_.reset();
    unitRunning_ = false;
}

bool DecodedAudioPlayer::play() {
    if (!startUnit()) return false;
    // Set once the unit runs; callbacks before this point write silence and do not move the
    // position.
    playing_ = true;
    return true;
}

void DecodedAudioPlayer::pause() {
    // position_ stays where it is, so play() goes on from there.
    playing_ = false;
    stopUnit();
}

void DecodedAudioPlayer::stop() {
    playing_ = false;
    stopUnit();
}

void DecodedAudioPlayer::setCurrentTime(double seconds) {
    // Negative times become 0 and times past the end become the end. 1.5 seconds is sample 72000.
    const double frames = std::max(0.0, seconds) * kRate;
    position_ = std::min(pcm_.size(), size_t(frames));
}

int DecodedAudioPlayer::render(void* context, uint32_t*, const void*, uint32_t, uint32_t, AudioBufferList* list) {
    auto* self = static_cast<DecodedAudioPlayer*>(context);
    for (uint32_t b = 0; b < list->count; ++b) {
        AudioBuffer& out = list->buffers[b];
        auto* samples = static_cast<int16_t*>(out.data);
        // The size is in bytes: 512 bytes ask for 256 samples.
        const size_t wanted = out.byteSize / sizeof(int16_t);
        size_t written = 0;
        if (self->playing_) {
            const size_t at = self->position_;
            // With 1000 samples in all, position 900 and 256 wanted, 100 are copied and the memset
            // below fills the other 156 with silence.
            written = std::min(wanted, self->pcm_.size() - std::min(at, self->pcm_.size()));
            std::memcpy(samples, self->pcm_.data() + at, written * sizeof(int16_t));
            self->position_ = at + written;
            if (at + written >= self->pcm_.size()) {
                // The end: as the platform player does, back to the start and tell.
                self->playing_ = false;
                self->position_ = 0;
                std::shared_ptr<std::function<void(bool)>> finished;
                {
                    std::lock_guard lock(self->finishedMutex_);
                    finished = self->finished_;
                }
                // The handler runs on the player queue, not inside the audio callback. The
                // captured pointer keeps it alive until then, even if setFinished() replaces it.
                if (finished) SVAudioPlayer::_playerQueue().dispatchOnQueue([finished] { (*finished)(true); });
            }
        }
        std::memset(samples + written, 0, (wanted - written) * sizeof(int16_t));
    }
    return 0;
}

}  // namespace lumoro
