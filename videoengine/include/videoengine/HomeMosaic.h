#pragma once
// The picture a side in the home layout (style 0) sends: its own camera
// picture and, when it has downstream legs, their pictures as tiles, shaped
// the way the composing side asked for it (its `encode_size_mode`, the
// tile size it requested and its own layout, `host_layout_style`). It also
// keeps a thumbnail of the camera picture in slot 0 for the local inset.
// The picture received from the primary leg is not sent back to it.

#include <vector>

#include "videoengine/FrameComposer.h"

namespace lumoro::videoengine {

class HomeMosaic {
public:
    // Composes into `frame` (2W x 2H, the camera picture on entry). `lastShown` is the size of the
    // picture last shown locally (the inset is a fifth of it). False when nothing was composed.
    bool compose(const I420Picture& frame, const CompositionScene& scene, ConferenceStream& primary,
                 std::pair<int, int> lastShown);
    // Where tile e lies for a mode, the requested tile (rw x rh) and the composing side's layout.
    static TileRect tilePosition(int e, int mode, int hostStyle, int rw, int rh, int fw, int fh);

private:
    void makeThumbnail(const I420Picture& own, ConferenceStream& primary, std::pair<int, int> lastShown);
    std::vector<uint8_t> kept_, scratch_;
};

}  // namespace lumoro::videoengine
