/*
 * Computes where tiles lie in the composed picture and what sizes to request for them, from the
 * layout style, the number of videos and the frame size. gridTile combines gridColumns and
 * gridOffset; the other layouts have their own functions. No state is kept, and integer division
 * leaves leftover pixels at the edges.
 */
#include "videoengine/TileGeometry.h"

#include <algorithm>

namespace lumoro::videoengine {

int gridColumns(int tiles)
{
    if (tiles <= 4) return 2;
    if (tiles <= 9) return 3;
    if (tiles <= 16) return 4;
    if (tiles <= 25) return 5;
    return 6;
}

// Centres a grid that uses one row fewer than it has columns, by half a row: 5 tiles at height
// 1080 have two rows of 360, so 180 stays free above and below.
int gridOffset(int tiles, int frameHeight)
{
    const int fh = frameHeight;
    if (tiles == 2) return fh / 4;
    if (tiles == 5 || tiles == 6) return fh / 6;
    if (tiles >= 10 && tiles <= 12) return fh / 8;
    if (tiles >= 17 && tiles <= 20) return fh / 10;
    if (tiles >= 26 && tiles <= 30) return fh / 12;
    return 0;
}

// Tile 4 of 5 at 1920 x 1080 is column 1, row 1: x 640, y 180 + 360 = 540.
TileRect gridTile(int e, int tiles, int frameWidth, int frameHeight)
{
    const int c = gridColumns(tiles);
    const int tw = frameWidth / c, th = frameHeight / c;
    return {(e % c) * tw, gridOffset(tiles, frameHeight) + (e / c) * th, tw, th};
}

TileRect mainRect(int style, int videos, int fw, int fh, bool remoteMain)
{
    switch (style) {
    case 4:
        if (videos < 6) return {fw / 10, fh / 5, 4 * fw / 5, 4 * fh / 5};
        return {fw / 5, fh / 5, 3 * fw / 5, 3 * fh / 5};
    case 5: return {0, 0, 4 * fw / 5, 4 * fh / 5};
    case kTopStripStyle:
        if (remoteMain && videos >= 7 && videos <= 11) return {(fw - 9 * fw / 10) / 2, fh / 10, 9 * fw / 10, 9 * fh / 10};
        return {fw / 10, fh / 5, 4 * fw / 5, 4 * fh / 5};
    default: return {0, 0, fw, fh};
    }
}

// k counts from 0 around the main picture, and smallTileAt reverses this numbering. A k without a
// place gives an empty rectangle.
TileRect smallTile(int style, int k, int videos, int fw, int fh)
{
    const int tw = fw / 5, th = fh / 5;
    const int w = fw / 2, h = fh / 2;
    auto at = [&](int x, int y) { return TileRect{x, y, tw, th}; };
    switch (style) {
    case 2:
        if (k < 5) return at(k * tw, fh - th);
        // Climbs the right edge: at height 1080, k 5 lies at y 648 and k 8 at 0.
        if (k < 9) return at(4 * fw / 5, fh - (2 * (k - 5) + 4) * h / 5);
        return {};
    case 3:
        if (k < 5) return at(0, k * th);
        if (k < 9) return at((2 * (k - 5) + 2) * w / 5, 4 * fh / 5);
        return {};
    case 4:
        if (videos < 6) {
            if (k < 5) return at(k * tw + (fw - videos * tw) / 2, 0);
            return {};
        }
        if (k < 5) return at(k * tw, 0);
        if (k < 10) {
            // Tiles beyond the first five are centred at the bottom: 7 videos at width 1920 leave
            // 1152 free, so the row starts at 576.
            const int rest = fw - (videos - 5) * tw;
            return at((k - 5) * tw + (videos >= 10 || rest < 0 ? 0 : rest / 2), 4 * fh / 5);
        }
        if (k < 13) return at(0, (k - 9) * th);
        if (k < 16) return at(4 * fw / 5, (k - 12) * th);
        return {};
    case 5:
        if (k < 5) return at(fw - tw, k * th);
        if (k < 9) return at((8 - k) * tw, 4 * fh / 5);
        return {};
    default: return {};
    }
}

TileRect stripTile(int k, int count, int tileWidth, int tileHeight, int fw, int fh)
{
    if (tileWidth <= 0 || tileHeight <= 0 || k < 0 || k >= 20) return {};
    const int row = k / 10;
    // With 13 tiles the second row holds 3; at 192 wide in 1920 it starts at 672.
    const int inRow = row == 0 ? std::min(count, 10) : count - 10;
    const int start = std::max(0, (fw - inRow * tileWidth) / 2);
    return {start + (k % 10) * tileWidth, row * (fh / 10), tileWidth, tileHeight};
}

// w and h are half the full picture's sides, as mainRequestSize asks 2w x 2h for a full-size main
// picture. So 2 * w / 5 is a fifth of the full width, the same share smallTile gives.
TileSize tileRequestSize(int style, int tiles, uint32_t w, uint32_t h)
{
    switch (style) {
    case 1: case 2: case 3: case 4: case 5: return {2 * w / 5, 2 * h / 5};
    case kGridLayoutStyle:
        if (tiles <= 4) return {w, h};
        if (tiles <= 9) return {2 * w / 3, 2 * h / 3};
        if (tiles <= 16) return {w / 2, h / 2};
        if (tiles <= 25) return {2 * w / 5, 2 * h / 5};
        return {2 * w / 6, 2 * h / 6};
    case kTopStripStyle:
        if (tiles <= 5) return {2 * w / 5, 2 * h / 5};
        if (tiles <= 9) return {2 * w / 7, 2 * h / 7};
        return {2 * w / 10, 2 * h / 10};
    default: return {};
    }
}

TileSize mainRequestSize(int style, int videos, uint32_t w, uint32_t h, TileSize tile)
{
    switch (style) {
    case 0: case 1: case 2: case 3: return {2 * w, 2 * h};
    case 4: return videos < 6 ? TileSize{8 * w / 5, 8 * h / 5} : TileSize{6 * w / 5, 6 * h / 5};
    case 5: return {8 * w / 5, 8 * h / 5};
    default: return tile;
    }
}

}  // namespace lumoro::videoengine
