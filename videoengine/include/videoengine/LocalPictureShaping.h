#pragma once
// How the local picture is shaped before the layout uses it: the preview
// rotation (a quarter turn shows the turned picture as a centred square on
// black; 270 turns it a further half turn; 180 turns it over), and the
// first tile of the local camera mosaic, where this side's own camera goes
// when local network cameras are shown.

#include <vector>

#include "sipengine/video/VideoFrame.h"
#include "videoengine/I420Picture.h"

namespace lumoro::videoengine {

// Whether `degrees` is a rotation a camera picture can take: 0, 90, 180 or 270.
constexpr bool isQuarterTurn(int degrees) { return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270; }

// Turns `frame` in place by `degrees` (0, 90, 180 or 270; other values leave it); false when it is not wider than high.
bool rotateLocalPicture(const I420Picture& frame, int degrees, std::vector<uint8_t>& scratch);
// The camera mosaic's first tile for `cameras` network cameras beside the local one, in a 2W x 2H picture.
TileRect cameraMosaicTile(int cameras, int w, int h);

}  // namespace lumoro::videoengine
