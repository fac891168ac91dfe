#pragma once
// A fixed ring of preallocated buffers between producers and one consumer.
// Taking the next buffer to fill never fails and never waits: a producer that
// gets a full lap ahead of the consumer makes the ring look empty and the
// lapped items are lost (at most count - 1 items are ever pending).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace lumoro {

// Descriptor of one buffer of the frame and data rings.
struct FrameBuffer {
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;
    int32_t user[2] = {0, 0};
};

struct gqueue {
    int32_t count = 0;          // 0: not set up; every operation answers nothing
    void** buffers = nullptr;
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t filled = 0;
    bool framed = false;        // buffers are FrameBuffer descriptors
    std::mutex lock;            // held for index updates only
};

// Owner of the buffers a ring hands out (the pool of the ring's kind).
class BufferPool {
public:
    BufferPool() = default;
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;
    uint8_t* allocate(size_t bytes);
    FrameBuffer* allocateFrame(size_t bytes);

private:
    std::vector<std::vector<uint8_t>> blocks_;
    std::vector<std::unique_ptr<FrameBuffer>> frameHolders_;
};

inline constexpr int kVideoFrameBytes = 700000;
inline constexpr int kAudioFrameBytes = 2000;

void init_gqueue(gqueue* ring, int count, void** buffers);
void init_vid_encoded_buf_queue(gqueue* ring, int count, BufferPool* pool);
void init_aud_encoded_buf_queue(gqueue* ring, int count, BufferPool* pool);
gqueue* init_data_buf_queue(gqueue* ring, int count, int size, BufferPool* pool);
void init_log_buf_queue(gqueue* ring, int count, BufferPool* pool, int size);
void* genqueue(gqueue* ring);
void* gdequeue(gqueue* ring);
int gqueue_has_data(gqueue* ring);
int get_queue_count(gqueue* ring);
int gresetqueue(gqueue* ring);
void destrory_gqueue(gqueue* ring);

}  // namespace lumoro
