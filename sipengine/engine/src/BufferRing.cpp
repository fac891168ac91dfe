#include "sipengine/engine/BufferRing.h"

#include <cstring>

namespace lumoro {

uint8_t* BufferPool::allocate(size_t bytes)
{
    blocks_.emplace_back(bytes, uint8_t(0));
    return blocks_.back().data();
}

FrameBuffer* BufferPool::allocateFrame(size_t bytes)
{
    auto frame = std::make_unique<FrameBuffer>();
    frame->data = allocate(bytes);
    frame->capacity = int32_t(bytes);
    frameHolders_.push_back(std::move(frame));
    return frameHolders_.back().get();
}

namespace {

void** bufferArray(BufferPool* pool, int count)
{
    return reinterpret_cast<void**>(pool->allocate(sizeof(void*) * size_t(count)));
}

void initFrames(gqueue* ring, int count, int bytes, BufferPool* pool)
{
    if (!ring || !pool || count <= 0) return;
    void** buffers = bufferArray(pool, count);
    for (int i = 0; i < count; ++i) buffers[i] = pool->allocateFrame(size_t(bytes));
    init_gqueue(ring, count, buffers);
    ring->framed = true;
}

}  // namespace

void init_gqueue(gqueue* ring, int count, void** buffers)
{
    if (!ring) return;
    std::lock_guard guard(ring->lock);
    ring->count = buffers ? count : 0;
    ring->buffers = buffers;
    ring->readIndex = 0;
    ring->writeIndex = 0;
    ring->filled = 0;
    ring->framed = false;
}

void init_vid_encoded_buf_queue(gqueue* ring, int count, BufferPool* pool) { initFrames(ring, count, kVideoFrameBytes, pool); }

void init_aud_encoded_buf_queue(gqueue* ring, int count, BufferPool* pool) { initFrames(ring, count, kAudioFrameBytes, pool); }

gqueue* init_data_buf_queue(gqueue* ring, int count, int size, BufferPool* pool)
{
    initFrames(ring, count, size, pool);
    return ring;
}

void init_log_buf_queue(gqueue* ring, int count, BufferPool* pool, int size)
{
    if (!ring || !pool || count <= 0) return;
    void** buffers = bufferArray(pool, count);
    for (int i = 0; i < count; ++i) buffers[i] = pool->allocate(size_t(size));
    init_gqueue(ring, count, buffers);
}

void* genqueue(gqueue* ring)
{
    if (!ring) return nullptr;
    std::lock_guard guard(ring->lock);
    if (ring->count <= 0) return nullptr;
    void* buffer = ring->buffers[ring->writeIndex];
    ring->writeIndex = (ring->writeIndex + 1) % ring->count;
    ++ring->filled;
    return buffer;
}

void* gdequeue(gqueue* ring)
{
    if (!ring) return nullptr;
    std::lock_guard guard(ring->lock);
    if (ring->count <= 0 || ring->filled == 0 || ring->readIndex == ring->writeIndex) return nullptr;
    void* buffer = ring->buffers[ring->readIndex];
    ring->readIndex = (ring->readIndex + 1) % ring->count;
    --ring->filled;
    return buffer;
}

int gqueue_has_data(gqueue* ring)
{
    if (!ring) return 0;
    std::lock_guard guard(ring->lock);
    return ring->count > 0 && ring->readIndex != ring->writeIndex ? 1 : 0;
}

int get_queue_count(gqueue* ring)
{
    if (!ring) return 0;
    std::lock_guard guard(ring->lock);
    int pending = ring->writeIndex - ring->readIndex;
    if (ring->writeIndex < ring->readIndex) pending += ring->count;
    return pending;
}

int gresetqueue(gqueue* ring)
{
    if (!ring) return 0;
    std::lock_guard guard(ring->lock);
    // Only the frame rings carry descriptors; a log ring resets its indices only.
    if (ring->framed) {
        for (int i = 0; i < ring->count; ++i) static_cast<FrameBuffer*>(ring->buffers[i])->length = 0;
    }
    ring->readIndex = ring->writeIndex;
    ring->filled = 0;
    return ring->writeIndex;
}

void destrory_gqueue(gqueue* ring)
{
    if (!ring) return;
    std::lock_guard guard(ring->lock);
    ring->count = 0;
    ring->buffers = nullptr;
    ring->readIndex = ring->writeIndex = ring->filled = 0;
}

}  // namespace lumoro
