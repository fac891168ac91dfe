#pragma once
// Labels drawn with fixed 16-pixel bitmap fonts: "HZK16" (GB2312 characters,
// 16 x 16, 32 bytes each) and "ASC16" (single bytes, 8 x 16, 16 bytes each),
// read from "Resources/fontlib" under the working directory (or the folder
// given) for every glyph. A glyph buffer holds 16 bytes per text byte; a
// two-byte character's glyph covers the slots of both its bytes.

#include <cstdint>
#include <filesystem>
#include <string>

namespace lumoro::videoengine {

// Where the two font files are looked up ("Resources/fontlib" by default, relative to the working directory).
void setBitmapFontFolder(const std::filesystem::path& folder);
std::filesystem::path bitmapFontFolder();

bool isAscii(uint8_t byte);
// The HZK16 glyph of (c1, c2) at ((c1 - 0xA1) x 94 + (c2 - 0xA1)) x 32; false and the buffer untouched when unreadable.
bool getChinesedata(uint8_t c1, uint8_t c2, uint8_t out[32]);
// The ASC16 glyph of a byte at byte x 16; byte 0 reads nothing.
bool getEnglishdata(uint8_t byte, uint8_t out[16]);
// Glyphs of a NUL-terminated GB2312 text into `out` (16 bytes per text byte).
// A lead byte with no byte after it is taken as a single byte.
void getfontdata(const char* text, uint8_t* out);
// Draws the text at (x, y) into an I420 frame with the glyphs `getfontdata` made.
void font_draw_yuv420p(int width, int height, uint8_t* frame, const char* text, int x, int y, int colour,
                       const uint8_t* glyphs);

}  // namespace lumoro::videoengine
