#pragma once
// The home layout's local inset: this side's camera thumbnail (kept in slot
// 0 of the primary's table by the home mosaic) drawn into the top-left
// fifth of the received picture before it is shown, inside a 2-pixel black
// margin (two black rows on top, two black columns on each side).

#include "videoengine/I420Picture.h"

namespace lumoro::videoengine {

// The inset's size for a shown picture of w x h (a 704-wide picture gets 128 x 96; 1088 rows count as 1080).
TileSize localInsetSize(int width, int height);
// Draws `thumbnail` as the inset of `picture`; false when either is unusable.
bool drawLocalInset(const I420Picture& picture, const I420Picture& thumbnail);

}  // namespace lumoro::videoengine
