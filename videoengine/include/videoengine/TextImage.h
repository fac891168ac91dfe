#pragma once
// Labels for video pictures: a text rendered once with FreeType into a small
// I420 picture of its own (`drawtext_init`), then stamped into each frame's
// luma plane with a one-pixel dark outline (`draw_text_YUV420P_2`). Beside
// them two plain OpenCV drawings: text straight into a luma plane and a
// cursor circle into a 32-bit picture.
//
// A text image is immutable once made and may be stamped from any thread.
// Making one may run on several threads at once: the font library is set up
// once for the process, and faces are opened and rendered under its lock.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumoro::videoengine {

inline constexpr int kLabelFontSize = 20;
inline constexpr std::array<int, 3> kLabelColour{255, 255, 255};

class TextImage {
public:
    int canvasWidth = 0, canvasHeight = 0;
    std::array<uint8_t, 3> colour{};
    std::u32string text;
    int length = 0;   // characters
    int width = 0;    // font size x characters
    int height = 0;   // font size x 1.5
    std::vector<uint8_t> i420;
    const uint8_t* data() const { return i420.data(); }
};

// The fonts labels fall back to when the named one is missing, in order:
// the CJK font of the system, then DejaVu Sans. The first that exists is the default.
const std::vector<std::string>& labelFontFallbacks();
std::string defaultLabelFont();

// Null when no font can be loaded, the text is empty, or the image would not fit in a frame.
std::shared_ptr<const TextImage> drawtext_init(int canvasWidth, int canvasHeight, const std::array<int, 3>& colour,
                                               const std::string& utf8, const std::string& fontPath, int fontSize);
int getYUVTextFrameWidth(const TextImage* image);
// Stamps the image's luma at (x, y) of a luma plane `stride` wide and `frameHeight` high; with
// `centre` the image starts a quarter of its width to the left. Pixels outside the plane are skipped.
void draw_text_YUV420P_2(const TextImage* image, int stride, int frameHeight, uint8_t* dstY, int x, int y, int centre);
// Plain Hershey text into the buffer viewed as one plane of h x 3/2 rows (baseline-left origin).
void draw_text_YUV420P(int width, int height, uint8_t* buffer, const std::string& text, int x, int y);
// A circle into a 4-channel picture; a negative thickness fills it.
void draw_cursor(uint8_t* buffer, int width, int height, int x, int y, const std::array<int, 3>& colour, int radius,
                 int thickness);

// UTF-8 to code points; a broken sequence is skipped byte by byte and counted in `broken`.
std::u32string decodeUtf8(const std::string& utf8, int* broken = nullptr);

}  // namespace lumoro::videoengine
