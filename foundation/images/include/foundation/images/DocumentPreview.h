#pragma once
// Thumbnails of document files: pictures (any format the image decoder
// reads) and video files (the first frame that decodes). Other kinds of
// files have no thumbnail.

#include <filesystem>

#include "platform/ui/Image.h"

namespace lumoro {

// The longest side a thumbnail is asked for: twice the base side, which is
// 200 on a screen of scale 2.0 exactly and 100 on any other.
double previewMaximumSide(double screenScale);

// A thumbnail no larger than previewMaximumSide(screenScale) on either side,
// one point per pixel; none when the file has no picture to show.
plat::ImagePtr previewImageForDocument(const std::filesystem::path& path, double screenScale);

// The first decodable frame of a video file at its full size; none when the
// file is not a video that can be decoded.
plat::ImagePtr firstVideoFrame(const std::filesystem::path& path);

}  // namespace lumoro
