#pragma once
// An animated image (GIF) whose frames are decoded on demand. The frame list
// and the delays come from the file's headers when it is made; a frame's
// pixels are decoded only when it is asked for, and only the frame decoded
// last is kept, so memory does not grow with the frame count.
//
// Frames are decoded in file order (each one may paint over the one before),
// so asking for frames in order costs one decode each; going back restarts
// from the first frame.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat {

class AnimatedImage;
using AnimatedImagePtr = std::shared_ptr<AnimatedImage>;

class AnimatedImage {
public:
    // The shortest time a frame stays on screen: a frame whose delay is
    // written as zero (or not at all) gets this one, so playback never
    // spins without a pause.
    static constexpr double kMinimumFrameDelay = 0.0125;

    // Whatever the bytes hold: an image that is no animation, or a truncated
    // or damaged file, gives an image with no frames (and a log line for the
    // damaged ones).
    static AnimatedImagePtr fromData(std::string bytes);
    // A missing or unreadable file gives an image with no frames. The frames
    // are read from the file as they are decoded, so a file removed or
    // changed meanwhile ends the animation (as a frame that fails to decode).
    static AnimatedImagePtr fromFile(const std::filesystem::path& path);

    ~AnimatedImage();
    AnimatedImage(const AnimatedImage&) = delete;
    AnimatedImage& operator=(const AnimatedImage&) = delete;

    size_t frameCount() const;
    // One delay per frame, in seconds, zero delays raised to the minimum.
    std::vector<double> delays() const;
    double delayAt(size_t index) const;
    uint64_t loopCount() const;
    // The logical screen size of the animation, in points (one pixel each).
    Size size() const;

    // The picture at `index`, decoded now; none when the index lies beyond
    // the frames or the frame cannot be decoded. A frame that fails to decode
    // ends the animation: the image then holds no frames.
    ImagePtr frameAtIndex(size_t index);

    // How many frames have been decoded since the image was made.
    uint64_t decodeCount() const;

    struct Decoder;

private:
    AnimatedImage();
    ImagePtr decodeUpTo(size_t index);
    void restartDecoder();
    void abandon(const char* reason);
    void takeStructure(const std::vector<double>& delays, uint64_t loopCount, Size size);

    mutable std::mutex mutex_;
    std::string data_;            // the bytes, for an image made from data
    std::filesystem::path file_;  // the file, for an image made from one
    std::vector<double> delays_;
    uint64_t loopCount_ = 0;
    Size size_;
    // Deleted through the function it was made with, so that an image
    // whose frames were never decoded needs no decoder code to go.
    std::unique_ptr<Decoder, void (*)(Decoder*)> decoder_{nullptr, nullptr};
    size_t nextIndex_ = 0;  // the frame the decoder reads next
    ImagePtr lastFrame_;    // the frame at nextIndex_ - 1
    uint64_t decodes_ = 0;
};

}  // namespace plat
