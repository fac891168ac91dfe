/*
 * Draws text into I420 pictures from two bitmap font files, 16 rows to a glyph. getfontdata first
 * collects the glyphs of a text, then font_draw_yuv420p walks the same text and paints their set
 * bits. Both must split the text into one- and two-byte characters alike, because a glyph's place
 * in the buffer follows from its character's byte position.
 */
#include "videoengine/BitmapFont.h"

#include <cstring>
#include <fstream>
#include <mutex>

#include "videoengine/ColorBoxes.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

std::mutex folderLock;
std::filesystem::path& folderPath()
{
    static std::filesystem::path* folder = new std::filesystem::path("Resources/fontlib");
    return *folder;
}

// `size` must not exceed the 32 bytes of the local buffer. `out` is written only after a full
// read, so a missing or short file leaves it as it was.
bool readAt(const std::filesystem::path& file, long offset, uint8_t* out, size_t size)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(offset);
    uint8_t buffer[32];
    in.read(reinterpret_cast<char*>(buffer), std::streamsize(size));
    if (in.gcount() != std::streamsize(size)) return false;
    std::memcpy(out, buffer, size);
    return true;
}

}  // namespace

void setBitmapFontFolder(const std::filesystem::path& folder)
{
    std::lock_guard guard(folderLock);
    folderPath() = folder;
}

std::filesystem::path bitmapFontFolder()
{
    std::lock_guard guard(folderLock);
    return folderPath();
}

bool isAscii(uint8_t byte) { return byte < 0x80; }

bool getChinesedata(uint8_t c1, uint8_t c2, uint8_t out[32])
{
    // A step in c1 skips 94 glyphs of 32 bytes, and the pair A1 A1 lands on 0. B0 A1 gives 529408
    // + 5152 - 489440 = 45120.
    const long offset = long(c1) * 3008 + long(c2) * 32 - 489440;
    if (offset < 0 || !readAt(bitmapFontFolder() / "HZK16", offset, out, 32)) {
        vtrace(3, "error hzk16.");
        return false;
    }
    return true;
}

bool getEnglishdata(uint8_t byte, uint8_t out[16])
{
    if (byte == 0) {
        vtrace(3, "getEnglishdata word is null.");
        return false;
    }
    if (!readAt(bitmapFontFolder() / "ASC16", long(byte) * 16, out, 16)) {
        vtrace(3, "error asc16.");
        return false;
    }
    return true;
}

// `out` needs 16 bytes for each byte of text: an "A" and a two-byte character fill 0 to 15 and 16
// to 47. A glyph that cannot be read leaves its part unchanged.
void getfontdata(const char* text, uint8_t* out)
{
    if (!text || !out) {
        vtrace(3, "gettextdata text is null.");
        return;
    }
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    const size_t length = std::strlen(text);
    for (size_t p = 0; p < length;) {
        if (!isAscii(s[p]) && p + 1 < length) {
            getChinesedata(s[p], s[p + 1], out + p * 16);
            p += 2;
        } else {
            getEnglishdata(s[p], out + p * 16);
            p += 1;
        }
    }
}

void font_draw_yuv420p(int width, int height, uint8_t* frame, const char* text, int x, int y, int colour,
                       const uint8_t* glyphs)
{
    if (!frame || !text || !glyphs || !*text || width < 2 || height < 2) return;
    const YuvColour c = get_font_yuv_color(colour);
    uint8_t* yp = frame;
    uint8_t* up = yp + size_t(width) * size_t(height);
    uint8_t* vp = up + size_t(width / 2) * size_t(height / 2);
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    const size_t length = std::strlen(text);
    for (size_t p = 0; p < length;) {
        const bool wide = !isAscii(s[p]) && p + 1 < length;
        const uint8_t* glyph = glyphs + p * 16;
        const int left = x + 8 * int(p);
        for (int r = 0; r < 16 && y + r <= height - 2; ++r) {
            const int row = y + r;
            // Stopping at width - 2 keeps the chroma index in its row: at width 5, column 4 would
            // give chroma column 2, but a row has only 0 and 1.
            for (int col = 0; col < (wide ? 16 : 8) && left + col <= width - 2; ++col) {
                const int fx = left + col;
                if (fx < 0 || row < 0) continue;
                // A wide glyph has two bytes a row: column 10 is bit 0x20 of the second.
                const uint8_t bits = wide ? glyph[r * 2 + col / 8] : glyph[r];
                if (!(bits & (0x80 >> (col % 8)))) continue;
                yp[size_t(row) * size_t(width) + size_t(fx)] = c.y;
                const size_t at = size_t(row / 2) * size_t(width / 2) + size_t(fx / 2);
                up[at] = c.u;
                vp[at] = c.v;
            }
        }
        p += wide ? 2 : 1;
    }
}

}  // namespace lumoro::videoengine
