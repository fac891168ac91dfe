#pragma once
// Pictures the image tests make at run time: GIFs through ImageMagick's
// convert, PNGs through the view layer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "testsupport/TestEnvironment.h"

namespace uikit_test {

// Three 8 x 8 frames, red, green and blue, shown for the given hundredths
// of a second each.
inline std::filesystem::path makeThreeFrameGif(const std::filesystem::path& path, int d0 = 10, int d1 = 20,
                                               int d2 = 30) {
    std::string command = "convert -size 8x8 -delay " + std::to_string(d0) + " xc:red -delay " + std::to_string(d1) +
                          " xc:lime -delay " + std::to_string(d2) + " xc:blue -loop 0 '" + path.string() + "'";
    auto result = testsupport::runCommand(command);
    EXPECT_EQ(result.status, 0) << result.output;
    return path;
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string pngOf(plat::Color color, plat::Size size = {16, 16}) {
    return plat::Image::filled(size, color)->pngData();
}

// 0 red, 1 green, 2 blue, -1 anything else; read in the middle of the frame.
inline int frameColorIndex(const plat::ImagePtr& frame) {
    if (!frame) return -1;
    plat::Color c = frame->pixelAt(frame->pixelWidth() / 2, frame->pixelHeight() / 2);
    if (c.red > 0.9 && c.green < 0.1 && c.blue < 0.1) return 0;
    if (c.green > 0.9 && c.red < 0.1 && c.blue < 0.1) return 1;
    if (c.blue > 0.9 && c.red < 0.1 && c.green < 0.1) return 2;
    return -1;
}

}  // namespace uikit_test
