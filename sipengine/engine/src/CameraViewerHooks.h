#pragma once
// What the viewer's extra entry points (CameraViewerExtras.cpp) and the
// viewer itself (CameraViewer.cpp) use of each other.

#include <cstdint>
#include <functional>
#include <vector>

namespace lumoro::engine {

// The preview window's close is told to `closed` (null: to nobody).
void viewerSetWindowClosed(std::function<void()> closed);
// External decoder callbacks are installed.
bool viewerDecodesExternally();
// One access unit (Annex-B) of a camera to the external decoder, into the camera's picture buffer.
void viewerDecodeExternally(int camera, const std::vector<uint8_t>& annexB, uint8_t* picture, int* pictureSize);

}  // namespace lumoro::engine
