#pragma once
// Records the main screen in one of two modes, chosen at construction:
// - frames: each capture is scaled to half size, encoded as JPEG at quality
//   0.5 and handed to the callback on the main thread, unless it is byte for
//   byte the frame before ("Duplicate frame"); at most 60 captures a second;
// - movie: the screen at 1280 x 720 (H.264) with the microphone's sound
//   (AAC), a media-core sound device, into a movie file; without a
//   microphone the movie has no sound. A start after a stop records the
//   same file anew; a pause leaves a gap out of the movie.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/DesktopSources.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Timer.h"

namespace lumoro {

namespace media {
class SoundDevice;
}

class MovieFileWriter;

class RTScreenRecorder {
public:
    using FrameCallback = std::function<void(const std::string& jpeg)>;
    static constexpr int kMovieWidth = 1280, kMovieHeight = 720;

    // Frame mode on the standard display unless another is given.
    explicit RTScreenRecorder(FrameCallback callBack, std::shared_ptr<plat::DesktopSources> desktop = {});
    // Movie mode into `file`, with `microphone`'s sound when one is given.
    explicit RTScreenRecorder(std::filesystem::path file, std::shared_ptr<media::SoundDevice> microphone = {},
                              std::shared_ptr<plat::DesktopSources> desktop = {});
    ~RTScreenRecorder();

    bool startRecording();
    // Frame mode has no pause: false, and the recording goes on.
    bool pauseRecording();
    bool resumeRecording();
    bool stopRecording();
    bool isRecording() const { return recording_; }
    bool isMovie() const { return !file_.empty(); }
    const std::filesystem::path& file() const { return file_; }
    // The first screen's rectangle in pixels (empty without a display).
    plat::Rect screenRect();

    // One capture now (what each tick does): true when a frame was handed on
    // (frame mode) or a picture went into the movie.
    bool captureOnce();
    int duplicateFrames() const { return duplicates_; }
    // Pictures that went into the movie since its start.
    int moviePictures() const { return moviePictures_; }

private:
    // The first screen as it shows now; none without a display (logged when the capture fails).
    std::optional<plat::DesktopPicture> captureScreen();
    bool captureFrame();
    bool captureMoviePicture();
    void writeMicrophoneSound();
    int64_t movieMs() const;
    void startTimer(double interval);

    FrameCallback callBack_;
    std::shared_ptr<plat::DesktopSources> desktop_;
    std::shared_ptr<plat::Timer> timer_;
    std::string lastFrameData_;
    bool recording_ = false;
    int duplicates_ = 0;
    // Movie mode.
    std::filesystem::path file_;
    std::shared_ptr<media::SoundDevice> microphone_;
    std::unique_ptr<MovieFileWriter> movie_;
    int64_t startedMs_ = 0;     // steady clock at the start
    int64_t pausedMs_ = 0;      // the pauses so far, left out of the movie
    int64_t pauseBeganMs_ = -1;
    int64_t soundSamples_ = 0;  // microphone samples written
    bool microphoneOn_ = false;
    int moviePictures_ = 0;
};

}  // namespace lumoro
