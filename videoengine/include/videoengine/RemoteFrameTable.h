#pragma once
// A stream's table of 36 picture slots (index 0 to 35). On the group's
// primary it holds the tiles of the conference: slot 0 is the primary's own
// reservation, the others the pictures of the other streams, each with its
// size and a display value; the composition and the display fill them. A
// slot's picture buffer (3,139,200 bytes) is made when something first
// draws into it (`buffer`), not when the slot is taken.
//
// Thread-safe: joins and leaves take slots, the display threads fill them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace lumoro::videoengine {

inline constexpr int kRemoteFrameSlots = 36;
inline constexpr size_t kRemoteFrameBytes = 3139200;

struct RemoteFrameSlot {
    bool inUse = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t display = 0;
};

class RemoteFrameTable {
public:
    // pjmedia_vid_stream_get_remote_frame_index: the first free slot, or -1 when all are taken.
    int take();
    // pjmedia_vid_stream_release_remote_frame_index: index 1 to 35 only.
    void release(int index);
    void clear();
    void clearSize(int index);
    void clearDisplayValues();
    void setDisplayValues(uint32_t value);
    void setPicture(int index, uint32_t width, uint32_t height);
    void raiseDisplay(int index);
    RemoteFrameSlot slot(int index) const;
    int inUseCount() const;
    // The slot's picture buffer, made on first use; null for a bad index.
    uint8_t* buffer(int index);

private:
    mutable std::mutex lock_;
    std::array<RemoteFrameSlot, kRemoteFrameSlots> slots_{};
    std::array<std::vector<uint8_t>, kRemoteFrameSlots> buffers_;
    int count_ = 0;  // enc_remote_frame_count
};

}  // namespace lumoro::videoengine
