/*
 * Draws test pictures from a named lavfi pattern through a virtual capture device and, when asked,
 * pushes them through the H.264 encoder. The encoding helper builds on the picture helper, so a
 * capture that fails to start leaves it nothing to encode. Failure to start or open yields an
 * empty vector, and the error text is dropped.
 */
#include "VideoTestHelpers.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "testsupport/TestEnvironment.h"

using namespace lumoro::video;

namespace videotest {

std::vector<VideoFrame> patternFrames(int width, int height, int count, const std::string& pattern)
{
    CameraInfo camera;
    camera.name = "pattern";
    camera.isVirtual = true;
    camera.source = pattern + "=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=15";
    CaptureFormat format;
    format.paced = false;
    format.maxFrames = count;
    std::mutex lock;
    std::vector<VideoFrame> frames;
    // Declared after lock and frames, so it is destroyed before them; its callback holds
    // references to both.
    CaptureDevice device(camera, format);
    std::string error;
    if (!device.start([&](VideoFrame&& frame) {
            std::lock_guard guard(lock);
            frames.push_back(std::move(frame));
        },
                      error))
        return {};
    // When the deadline passes, the pictures gathered so far are returned, so the result can hold
    // fewer than count.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!device.finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device.stop();
    return frames;
}

std::vector<EncodedPicture> encodedPattern(int width, int height, int count, int64_t bitRate)
{
    H264Encoder encoder;
    H264EncoderSettings settings;
    settings.width = width;
    settings.height = height;
    settings.bitRate = bitRate;
    settings.frameRate = 15;
    std::string error;
    if (!encoder.open(settings, error)) return {};
    std::vector<EncodedPicture> out;
    int64_t pts = 0;
    for (const auto& frame : patternFrames(width, height, count)) encoder.encode(frame.data.data(), pts += 66, false, out);
    encoder.flush(out);
    return out;
}

bool onPath(const std::string& tool)
{
    return testsupport::runCommand("command -v '" + tool + "' >/dev/null 2>&1").status == 0;
}

}  // namespace videotest
