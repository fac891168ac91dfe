#pragma once
// The three counts the layouts use, each over the group at that moment:
// - video count: every stream's picture count, the primary's sub-stream
//   receivers in use and (while shown) the audio-only tiles;
// - tile count: the local picture, every stream as at least one picture,
//   and the sub-stream receivers (the grid's and the strip's rule);
// - composition count: 2 with a primary (1 without), the occupied
//   secondaries, the sub-stream receivers when the primary's own slot is not
//   0, and the audio-only tiles; below 2 nothing is tiled.

#include "videoengine/StreamGroup.h"

namespace lumoro::videoengine {

int videoCount(const GroupMembers& members);
int tileCount(const GroupMembers& members);
int compositionCount(const GroupMembers& members);

// get_remote_index_vid_count: how many pictures the tile source of a frame index carries.
int get_remote_index_vid_count(int frameIndex);

}  // namespace lumoro::videoengine
