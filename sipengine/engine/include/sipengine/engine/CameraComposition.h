#pragma once
// How the camera preview lays its cameras out in the 1920 x 1080 picture:
// the tiles of a grid of up to nine cameras (two cameras side by side in a
// centred row, five or six in two centred rows, three and four in a 2 x 2
// grid, seven to nine in a 3 x 3 grid), the scaler that fills a tile with a
// picture keeping its aspect ratio (the overflow is cut, nothing is
// letter-boxed; a zoom shows a quarter of the picture), which camera a click
// on the window shows, and the zoom origin.

#include <cstdint>

namespace lumoro {

struct ViewerTile {
    int x = 0, y = 0, width = 0, height = 0;
};

// Tile `k` of `tiles` in a `width` x `height` picture.
ViewerTile viewerGridTile(int tiles, int k, int width, int height);

struct I420Planes {
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    int width = 0, height = 0;  // the luma plane's; strides are the width and half of it
};

// Scales `source` into `tile` of `destination`, filling it with the aspect
// ratio kept. Mode 1: the whole source; mode 2: the quarter region whose
// top left is (zoomX, zoomY), kept inside the source. `scaled` (at least
// 3771900 bytes) takes the scaled picture, `region` (at least 1459200) the
// region. 0 drawn; -1 for a source, tile or destination outside 60 to 1920
// by 60 to 1088 (logged). `scaledWidth` and `scaledHeight` report the size
// scaled to before the cut.
int I420ScaleKeepRatio2(const I420Planes& source, uint8_t* scaled, uint8_t* region, const I420Planes& destination,
                        ViewerTile tile, int mode, int zoomX, int zoomY, int* scaledWidth = nullptr,
                        int* scaledHeight = nullptr);

// The shown index after a click at (x, y) in a `width` x `height` window
// with `tiles` tiles, while `shown` is shown (-1 the grid): a camera alone
// goes back to the grid, the grid shows the camera of the clicked third or
// half; a click outside or with one tile keeps `shown`.
int viewerClickIndex(int tiles, int shown, int width, int height, int x, int y);

// Zoom: mode 1 the whole picture, origin (0, 0); mode 2 a quarter from the
// origin, limited to half the display; other modes change nothing.
void set_rtsp_scale_xy(int mode, int x, int y);
// Mode 2 with the origin of position 1 to 9 (thirds of the top-left quarter's steps).
void set_rtsp_scale_pos(int mode, int position);
void get_rtsp_scale(int* mode, int* x, int* y);

}  // namespace lumoro
