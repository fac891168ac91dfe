/*
 * Turns a UTF-8 label into a small I420 picture and paints labels and cursors into frame buffers
 * in place. drawtext_init decodes the text, picks a font, renders glyph coverage with FreeType,
 * blends it over black and converts the result with OpenCV; draw_text_YUV420P_2 then copies its
 * luma into a frame with a dark outline. The FreeType library is shared by the whole process and
 * used under its lock. The drawing functions clip to the frame, and buffers stay owned by the
 * caller.
 */
#include "videoengine/TextImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int kMaxImageWidth = 1920;
constexpr int kMaxImageHeight = 1088;

// The process's font library: made once, whichever thread asks first.
struct FontLibrary {
    std::once_flag once;
    FT_Library library = nullptr;
    std::mutex lock;  // faces of one library are opened and rendered one at a time
};

FontLibrary& fonts()
{
    static FontLibrary* shared = new FontLibrary();  // kept until the process ends
    std::call_once(shared->once, [] {
        if (FT_Init_FreeType(&shared->library) != 0) {
            vtrace(2, "drawtext_init, FT_Init_FreeType failed");
            // call_once does not run again after this, so every later label fails in renderGlyphs.
            shared->library = nullptr;
        }
    });
    return *shared;
}

// The requested file wins if it exists, then the first fallback that does. The error_code overload
// keeps a file system error from throwing; finding nothing gives an empty result, which
// drawtext_init answers with no image.
std::string chooseFont(const std::string& path)
{
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) return path;
    for (const auto& candidate : labelFontFallbacks()) {
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

// Coverage of every glyph into the alpha channel of a white canvas; false when the font fails.
bool renderGlyphs(const std::string& font, const std::u32string& text, int size, cv::Mat& canvas)
{
    FontLibrary& lib = fonts();
    if (!lib.library) return false;
    // Held until the face is released, on the early return too.
    std::lock_guard guard(lib.lock);
    FT_Face face = nullptr;
    if (FT_New_Face(lib.library, font.c_str(), 0, &face) != 0) {
        vtrace(2, "drawtext_init, cannot open font: %s", font.c_str());
        return false;
    }
    FT_Set_Pixel_Sizes(face, FT_UInt(size), 0);
    int pen = 0;
    for (const char32_t c : text) {
        // A character that cannot be loaded is left out and the pen does not move.
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (int i = 0; i < int(bm.rows); ++i) {
            // The baseline lies at row `size`. At size 32 a glyph with bitmap_top 24 starts at row
            // 8, and the canvas of 48 rows leaves 16 below the baseline for descenders.
            const int row = size + i - g->bitmap_top;
            if (row < 0 || row >= canvas.rows) continue;
            for (int j = 0; j < int(bm.width); ++j) {
                const int col = pen + g->bitmap_left + j;
                if (col < 0 || col >= canvas.cols) continue;
                // Rows are stepped by pitch, which may be larger than the glyph's width.
                canvas.at<cv::Vec4b>(row, col)[3] = bm.buffer[i * bm.pitch + j];
            }
        }
        // FreeType gives the advance in 1/64 pixel: 1152 moves the pen by 18.
        pen += int(g->advance.x / 64);
    }
    FT_Done_Face(face);
    return true;
}

// Each colour channel of the black picture blended with the glyph canvas by its alpha.
cv::Mat blendOverBlack(const cv::Mat& canvas)
{
    cv::Mat black(canvas.rows, canvas.cols, CV_8UC3, cv::Scalar(0, 0, 0));
    std::vector<cv::Mat> glyph, base;
    cv::split(canvas, glyph);
    cv::split(black, base);
    cv::Mat alpha, inverse;
    glyph[3].convertTo(alpha, CV_32F, 1.0 / 255);
    cv::subtract(cv::Scalar(1.0), alpha, inverse);
    for (int c = 0; c < 3; ++c) {
        cv::Mat a, b, sum;
        base[size_t(c)].convertTo(b, CV_32F);
        glyph[size_t(c)].convertTo(a, CV_32F);
        // With black underneath, the result equals the coverage: 128 gives an alpha of about
        // 0.502, and 255 times that is 128 again.
        sum = b.mul(inverse) + a.mul(alpha);
        sum.convertTo(base[size_t(c)], CV_8U);
    }
    cv::Mat out;
    cv::merge(base, out);
    return out;
}

// In the I420 picture OpenCV makes, black has luma 16 and neutral chroma is 128; a luma of exactly
// 128 on a glyph's edge therefore counts as background too.
bool isBackground(uint8_t v) { return v == 16 || v == 128; }

}  // namespace

const std::vector<std::string>& labelFontFallbacks()
{
    static const std::vector<std::string> fallbacks{"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
                                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    return fallbacks;
}

std::string defaultLabelFont() { return chooseFont({}); }

// Invalid input is skipped one byte at a time, so decoding picks up again at the next valid lead
// byte. A sequence cut off after two of its three bytes adds 2 to the broken count.
std::u32string decodeUtf8(const std::string& utf8, int* broken)
{
    std::u32string out;
    int bad = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        // Number of continuation bytes announced by the lead byte, or -1 for a byte that cannot
        // start a character.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0 && i + size_t(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + size_t(k)] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
        }
        static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values beyond Unicode and surrogates; C0 80 would give 0, below
        // the 0x80 a two-byte form must reach.
        if (ok && (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            ++bad;
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    if (broken) *broken = bad;
    return out;
}

std::shared_ptr<const TextImage> drawtext_init(int canvasWidth, int canvasHeight, const std::array<int, 3>& colour,
                                               const std::string& utf8, const std::string& fontPath, int fontSize)
{
    int broken = 0;
    auto image = std::make_shared<TextImage>();
    image->text = decodeUtf8(utf8, &broken);
    if (broken) vtracePeer("drawtext_init, %d bytes of broken UTF-8 left out of a label", broken);
    image->canvasWidth = canvasWidth;
    image->canvasHeight = canvasHeight;
    for (size_t i = 0; i < 3; ++i) image->colour[i] = uint8_t(colour[i]);
    image->length = int(image->text.size());
    // Each character gets a cell fontSize wide: ten characters at size 32 make a picture of 320 x
    // 48.
    image->width = fontSize * image->length;
    image->height = int(fontSize * 1.5);
    // I420 halves its chroma in both directions, so both sides must be even. Size 32 gives height
    // 48 and passes; size 30 gives 45 and is refused.
    if (image->length == 0 || fontSize <= 0 || image->width > kMaxImageWidth || image->height > kMaxImageHeight ||
        image->width % 2 || image->height % 2) {
        vtrace(3, "drawtext_init, no label image for %d characters at size %d", image->length, fontSize);
        return nullptr;
    }
    const std::string font = chooseFont(fontPath);
    if (font.empty()) {
        vtrace(2, "drawtext_init, no font found for: %s", fontPath.c_str());
        return nullptr;
    }
    // White everywhere but fully transparent; rendering changes just the alpha channel.
    cv::Mat canvas(image->height, image->width, CV_8UC4, cv::Scalar(255, 255, 255, 0));
    if (!renderGlyphs(font, image->text, fontSize, canvas)) return nullptr;
    cv::Mat yuv;
    cv::cvtColor(blendOverBlack(canvas), yuv, cv::COLOR_BGR2YUV_I420);
    image->i420.assign(yuv.data, yuv.data + yuv.total() * yuv.elemSize());
    return image;
}

int getYUVTextFrameWidth(const TextImage* image) { return image ? image->width : 0; }

// Only luma is written, so the frame's chroma stays as it was. With centre set, the label moves
// left by a quarter of its image width: x 200 and width 320 start at 120.
void draw_text_YUV420P_2(const TextImage* t, int stride, int frameHeight, uint8_t* dst, int x, int y, int centre)
{
    if (!t || !dst || stride <= 0 || frameHeight <= 0) return;
    const int x0 = centre ? x - t->width / 4 : x;
    const uint8_t* img = t->data();
    auto value = [&](int i, int j) { return img[size_t(i) * size_t(t->width) + size_t(j)]; };
    auto write = [&](int i, int j) {
        const int fx = x0 + j, fy = y + i;
        if (fx < 0 || fx >= stride || fy < 0 || fy >= frameHeight) return;
        dst[size_t(fy) * size_t(stride) + size_t(fx)] = value(i, j);
    };
    // Outline pixels are written only where the label itself is background, so they cannot
    // overwrite a glyph's own pixels.
    auto writeBackground = [&](int i, int j) {
        if (i >= 0 && i < t->height && isBackground(value(i, j))) write(i, j);
    };
    // State of the scan: 0 outside a glyph, 1 on a glyph pixel, 2 on the background pixel just
    // after one. Starting from 0, a row of 16 16 235 235 16 16 writes columns 1 to 4: the glyph
    // and one dark pixel on each side.
    int e = 0;
    for (int i = 0; i < t->height; ++i) {
        for (int j = 0; j < t->width; ++j) {
            if (isBackground(value(i, j))) {
                if (e != 1) {
                    e = 0;
                    continue;
                }
                e = 2;
                write(i, j);
                writeBackground(i - 1, j);
                writeBackground(i + 1, j);
                continue;
            }
            if (j > 0 && e == 0) {
                write(i, j - 1);
                writeBackground(i - 1, j - 1);
                writeBackground(i + 1, j - 1);
            }
            writeBackground(i - 1, j);
            writeBackground(i + 1, j);
            write(i, j);
            e = 1;
        }
    }
}

void draw_text_YUV420P(int width, int height, uint8_t* buffer, const std::string& text, int x, int y)
{
    if (!buffer || width <= 0 || height <= 0) return;
    // The matrix wraps the caller's buffer, which must hold width * height * 3 / 2 bytes. y is the
    // text's baseline, counted over luma and chroma rows together.
    cv::Mat plane(height * 3 / 2, width, CV_8UC1, buffer);
    const bool small = width == 640;
    cv::putText(plane, text, cv::Point(x, y), cv::FONT_HERSHEY_SIMPLEX, small ? 0.35 : 0.5, cv::Scalar(255),
                small ? 1 : 2, cv::LINE_8);
}

// The buffer is taken as four bytes per pixel without row padding. A negative thickness fills the
// circle, and the fourth byte of pixels drawn fully becomes 0.
void draw_cursor(uint8_t* buffer, int width, int height, int x, int y, const std::array<int, 3>& colour, int radius,
                 int thickness)
{
    if (!buffer || width <= 0 || height <= 0 || radius < 0) return;
    cv::Mat picture(height, width, CV_8UC4, buffer);
    cv::circle(picture, cv::Point(x, y), radius, cv::Scalar(colour[0], colour[1], colour[2], 0), thickness,
               cv::LINE_AA);
}

}  // namespace lumoro::videoengine
