#pragma once
// The send-side composition of the conference picture: the local camera
// picture and the pictures received into the primary's remote-frame table,
// drawn into one frame of 2W x 2H in the current layout style, with the
// tile labels. Runs on the capture clock's thread of the primary, once per
// captured frame; reads the slots without a lock (a picture being written
// shows at worst half new for one frame).
//
// `gatherScene` takes what a frame needs from the group (the tile sources
// in tile order, the counts, the sizes and switches) so the drawing itself
// works on plain values.

#include <memory>
#include <string>
#include <vector>

#include "videoengine/I420Picture.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/TextImage.h"
#include "videoengine/TileGeometry.h"

namespace lumoro::videoengine {

class ConferenceStream;

// One picture of the tile order: a remote-frame slot of the primary (slot 0
// the local picture) carrying `pictures` consecutive tiles.
struct TileSource {
    int slot = -1;
    int pictures = 1;
    I420Picture picture;
    ConferenceStream* stream = nullptr;  // the stream sending it, when one does
    std::vector<std::shared_ptr<const TextImage>> labels;  // per picture
};

struct CompositionScene {
    uint32_t w = 0, h = 0;  // the primary's tile size: the frame is 2W x 2H
    int style = 0;
    int activeTalker = 0;
    bool docShare = false;
    bool dsShowVideo = false;
    bool showLabels = true;
    int videos = 0;
    int tiles = 0;
    int composition = 0;
    TileSize requested;  // the primary's requested tile size
    std::vector<TileSource> sources;
    std::shared_ptr<const TextImage> localLabel;
};

CompositionScene gatherScene(ConferenceStream& primary, const GroupMembers& members);

class FrameComposer {
public:
    // Style 6: every video in an equal tile, this side's picture first.
    void composeGrid(const I420Picture& frame, const CompositionScene& scene);
    // Styles 1 to 5 and 7: the main picture and the small tiles; 1 when fewer than two videos are present.
    int composeMainPlusSmall(const I420Picture& frame, const CompositionScene& scene, ConferenceStream* primary);

private:
    I420Picture keep(const I420Picture& frame);
    // The frame as the grid draws it into `tile` less the seam, in a picture of
    // that size of its own; empty when nothing would be drawn.
    I420Picture ownPictureForTile(const I420Picture& frame, TileRect tile);
    // Slot 0's picture: the local picture at the small-tile size.
    void makeThumbnail(const I420Picture& own, ConferenceStream* primary);
    void drawSmallTiles(const I420Picture& frame, const CompositionScene& scene);
    std::vector<uint8_t> kept_;
    std::vector<uint8_t> ownTile_;
    std::vector<uint8_t> thumbnail_;
    I420Picture thumb_;
};

}  // namespace lumoro::videoengine
