#pragma once
// Where the tiles of each layout style lie in the composed frame (Fw x Fh,
// twice the primary's tile size W x H) and which sizes the streams are asked
// to encode for them. Pure arithmetic in unsigned 32-bit integer divisions,
// in the order the rules are written, so the composition, the size requests
// and the click handling agree to the pixel.
//
// Styles: 0 home, 1 single speaker, 2 main with bottom row, 3 main with left
// column, 4 speaker centre, 5 main top-left, 6 grid, 7 main with top strip.

#include <cstdint>

namespace lumoro::videoengine {

inline constexpr int kHomeStyle = 0;
inline constexpr int kSingleSpeakerStyle = 1;
inline constexpr int kGridLayoutStyle = 6;
inline constexpr int kTopStripStyle = 7;

struct TileRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

struct TileSize {
    uint32_t width = 0, height = 0;
};

// Columns (and rows) of the grid for n tiles: 2 up to 4, 3 to 9, 4 to 16, 5 to 25, then 6.
int gridColumns(int tiles);
// How far the grid moves down so that fewer rows sit in the middle of the frame.
int gridOffset(int tiles, int frameHeight);
// The grid tile e for n tiles (its picture is drawn 2 pixels narrower and lower).
TileRect gridTile(int e, int tiles, int frameWidth, int frameHeight);

// The main picture's rectangle in styles 1 to 5 and 7; `videos` is the video
// count (n of the style-4 and style-7 rules), `remoteMain` a received main.
TileRect mainRect(int style, int videos, int frameWidth, int frameHeight, bool remoteMain);
// Small tile k of styles 2 to 5 (Fw/5 x Fh/5); an empty rectangle past the last.
TileRect smallTile(int style, int k, int videos, int frameWidth, int frameHeight);
// Strip tile k of style 7 among `count`, with the strip tile size (rw, rh) the primary was asked
// for: ten to a row, each row centred on the tiles it holds.
TileRect stripTile(int k, int count, int tileWidth, int tileHeight, int frameWidth, int frameHeight);

// The tile size the streams are asked to encode in a style: `tiles` is the
// tile count (the grid's and the strip's rule). Zero for styles without tiles.
TileSize tileRequestSize(int style, int tiles, uint32_t w, uint32_t h);
// The size asked of the main picture's stream; styles 6 and 7 keep `tile`.
TileSize mainRequestSize(int style, int videos, uint32_t w, uint32_t h, TileSize tile);

}  // namespace lumoro::videoengine
