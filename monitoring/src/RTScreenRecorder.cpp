#include "monitoring/RTScreenRecorder.h"

#include <chrono>
#include <vector>

#include "MovieFileWriter.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/PixelImages.h"
#include "sipengine/media/SoundDevice.h"

namespace lumoro {

namespace {

constexpr double kFrameInterval = 1.0 / 60;
constexpr double kJpegQuality = 0.5;
constexpr double kMovieFrameInterval = 1.0 / 30;
constexpr unsigned kMovieSoundRate = 16000;

int64_t steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Half the picture in each direction, each pixel the mean of its 2 x 2 block.
std::vector<uint8_t> halfSize(const plat::DesktopPicture& picture, unsigned& width, unsigned& height)
{
    width = picture.width / 2;
    height = picture.height / 2;
    std::vector<uint8_t> half(size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* top = picture.pixels.data() + size_t(2 * y) * picture.stride;
        const uint8_t* bottom = top + picture.stride;
        uint8_t* out = half.data() + size_t(y) * width * 4;
        for (unsigned x = 0; x < width; ++x)
            for (unsigned c = 0; c < 4; ++c)
                out[x * 4 + c] = uint8_t((top[8 * x + c] + top[8 * x + 4 + c] + bottom[8 * x + c] +
                                          bottom[8 * x + 4 + c] + 2) / 4);
    }
    return half;
}

}  // namespace

RTScreenRecorder::RTScreenRecorder(FrameCallback callBack, std::shared_ptr<plat::DesktopSources> desktop)
    : callBack_(std::move(callBack)), desktop_(desktop ? std::move(desktop) : plat::DesktopSources::standard())
{
}

RTScreenRecorder::RTScreenRecorder(std::filesystem::path file, std::shared_ptr<media::SoundDevice> microphone,
                                   std::shared_ptr<plat::DesktopSources> desktop)
    : desktop_(desktop ? std::move(desktop) : plat::DesktopSources::standard()),
      file_(std::move(file)),
      microphone_(std::move(microphone))
{
}

RTScreenRecorder::~RTScreenRecorder() { stopRecording(); }

void RTScreenRecorder::startTimer(double interval)
{
    if (!timer_) timer_ = plat::Timer::scheduled(interval, true, [this](plat::Timer&) { captureOnce(); });
}

bool RTScreenRecorder::startRecording()
{
    if (isMovie() && !movie_) {
        std::string error;
        microphoneOn_ = microphone_ && microphone_->start(kMovieSoundRate, error);
        if (microphone_ && !microphoneOn_) LUM_LOG_WARN("the movie is recorded without sound: %s", error.c_str());
        movie_ = std::make_unique<MovieFileWriter>();
        if (!movie_->open(file_.string(), kMovieWidth, kMovieHeight, microphoneOn_ ? int(kMovieSoundRate) : 0, error)) {
            LUM_LOG_ERROR("didFailRecordingToOutputFileAtURL == %s: %s", file_.string().c_str(), error.c_str());
            movie_.reset();
            if (microphoneOn_) microphone_->stop();
            microphoneOn_ = false;
        } else {
            LUM_LOG_INFO("didStartRecordingToOutputFileAtURL == %s", file_.string().c_str());
        }
        startedMs_ = steadyNowMs();
        pausedMs_ = 0;
        pauseBeganMs_ = -1;
        soundSamples_ = 0;
        moviePictures_ = 0;
    }
    startTimer(isMovie() ? kMovieFrameInterval : kFrameInterval);
    recording_ = true;
    return true;
}

bool RTScreenRecorder::pauseRecording()
{
    if (!isMovie()) return false;
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (recording_ && movie_) {
        pauseBeganMs_ = steadyNowMs();
        LUM_LOG_INFO("didPauseRecordingToOutputFileAtURL == %s", file_.string().c_str());
    }
    recording_ = false;
    return true;
}

bool RTScreenRecorder::resumeRecording()
{
    if (!isMovie()) return false;
    if (pauseBeganMs_ >= 0) {
        pausedMs_ += steadyNowMs() - pauseBeganMs_;
        pauseBeganMs_ = -1;
        // The sound of the pause is not kept either.
        soundSamples_ = movieMs() * kMovieSoundRate / 1000;
        LUM_LOG_INFO("didResumeRecordingToOutputFileAtURL == %s", file_.string().c_str());
    }
    if (movie_) startTimer(kMovieFrameInterval);
    recording_ = true;
    return true;
}

bool RTScreenRecorder::stopRecording()
{
    if (timer_) timer_->invalidate();
    timer_.reset();
    // The next frame after a stop is not compared with the one before it.
    lastFrameData_.clear();
    if (movie_) {
        LUM_LOG_INFO("willFinishRecordingToOutputFileAtURL == %s", file_.string().c_str());
        movie_->close();
        movie_.reset();
        LUM_LOG_INFO("didFinishRecordingToOutputFileAtURL == %s", file_.string().c_str());
    }
    if (microphoneOn_) microphone_->stop();
    microphoneOn_ = false;
    recording_ = false;
    return true;
}

int64_t RTScreenRecorder::movieMs() const
{
    const int64_t paused = pausedMs_ + (pauseBeganMs_ >= 0 ? steadyNowMs() - pauseBeganMs_ : 0);
    return steadyNowMs() - startedMs_ - paused;
}

// The microphone's sound up to now: a device that has none ready yet gives
// it at the next capture; one that always has (a file) is read no further.
void RTScreenRecorder::writeMicrophoneSound()
{
    if (!microphoneOn_ || !movie_) return;
    const int64_t due = movieMs() * kMovieSoundRate / 1000;
    media::PcmBuffer frame;
    while (soundSamples_ < due && microphone_->readCapture(frame) && !frame.empty()) {
        movie_->writeSound(frame.data(), frame.size());
        soundSamples_ += int64_t(frame.size());
    }
}

std::optional<plat::DesktopPicture> RTScreenRecorder::captureScreen()
{
    const auto screens = desktop_ ? desktop_->screens() : std::vector<plat::DesktopSource>{};
    if (screens.empty()) return std::nullopt;
    std::optional<plat::DesktopPicture> picture = desktop_->capture(screens.front());
    if (!picture || picture->width < 2 || picture->height < 2) {
        LUM_LOG_WARN("Error at capturing the screen");
        return std::nullopt;
    }
    return picture;
}

bool RTScreenRecorder::captureMoviePicture()
{
    if (!movie_) return false;
    writeMicrophoneSound();
    const std::optional<plat::DesktopPicture> picture = captureScreen();
    if (!picture) return false;
    if (!movie_->writePicture(picture->pixels.data(), picture->width, picture->height, picture->stride, movieMs()))
        return false;
    ++moviePictures_;
    return true;
}

plat::Rect RTScreenRecorder::screenRect()
{
    const auto screens = desktop_ ? desktop_->screens() : std::vector<plat::DesktopSource>{};
    return screens.empty() ? plat::Rect{} : screens.front().bounds;
}

bool RTScreenRecorder::captureOnce() { return isMovie() ? captureMoviePicture() : captureFrame(); }

bool RTScreenRecorder::captureFrame()
{
    const std::optional<plat::DesktopPicture> picture = captureScreen();
    if (!picture) return false;
    unsigned width = 0, height = 0;
    const std::vector<uint8_t> half = halfSize(*picture, width, height);
    const plat::ImagePtr image = plat::imageFromPremultipliedBgra(half.data(), int(width), int(height), int(width * 4));
    const std::string jpeg = image ? plat::jpegData(*image, kJpegQuality) : std::string();
    if (jpeg.empty()) {
        LUM_LOG_WARN("Error at encoding the screen frame");
        return false;
    }
    if (jpeg == lastFrameData_) {
        LUM_LOG_INFO("Duplicate frame");
        ++duplicates_;
        return false;
    }
    lastFrameData_ = jpeg;
    if (callBack_) {
        FrameCallback callBack = callBack_;
        plat::runOnMainQueue([callBack, jpeg] { callBack(jpeg); });
    }
    return true;
}

}  // namespace lumoro
