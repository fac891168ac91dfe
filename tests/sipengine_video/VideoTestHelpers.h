#pragma once
// Pictures and bitstreams for the video tests, made in-process from lavfi
// patterns and our encoder.

#include <string>
#include <vector>

#include "sipengine/video/CaptureDevice.h"
#include "sipengine/video/H264Encoder.h"

namespace videotest {

// `count` pictures of a lavfi pattern at the given size, as fast as they come.
std::vector<lumoro::video::VideoFrame> patternFrames(int width, int height, int count,
                                                     const std::string& pattern = "testsrc2");
// The access units of those pictures (the first a key frame), stamped 1 ms apart.
std::vector<lumoro::video::EncodedPicture> encodedPattern(int width, int height, int count, int64_t bitRate = 600000);
// True when `tool` runs from PATH.
bool onPath(const std::string& tool);

}  // namespace videotest
