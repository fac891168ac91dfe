#pragma once
// Recording a received picture in the primary's table of tile sources: the
// picture is already in the slot's buffer (the decoder writes it there);
// only its size is taken from the byte count and checked. Pictures outside
// 160 to 1920 by 120 to 1088 are refused and logged, so the composition never
// reads a picture larger than its slot.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumoro::videoengine {

class ConferenceStream;

// 70004 for a null stream, a bad slot or a refused size.
int pjmedia_vid_stream_set_remote_vid_frame(ConferenceStream* stream, int index, uint32_t size);
// The application's decoder put a picture of `size` bytes into slot `index` of the primary.
int pjmedia_vid_set_decoded_buffer(const uint8_t* buffer, uint32_t size, int index);
// The lowest free slot of the primary's table, black at twice the tile size: 70006 when all are taken.
int pjmedia_vid_stream_get_remote_frame_index_2(ConferenceStream* stream, int* index);
// The display rate measured over a stream's first 30 decoded pictures; 70004 for a null stream.
int pjmedia_vid_stream_get_display_fps(ConferenceStream* stream, unsigned* rate);
// The newest home-layout picture into `out` (its size in `size`, 0 when none); 70004 for a null stream.
int pjmedia_vid_stream_copy_display_vid_frame_2(ConferenceStream* stream, std::vector<uint8_t>& out, size_t* size);

}  // namespace lumoro::videoengine
