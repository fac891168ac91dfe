#include "videoengine/RemoteFrameTable.h"

namespace lumoro::videoengine {

int RemoteFrameTable::take()
{
    std::lock_guard guard(lock_);
    for (int i = 0; i < kRemoteFrameSlots; ++i) {
        if (!slots_[size_t(i)].inUse) {
            slots_[size_t(i)].inUse = true;
            ++count_;
            return i;
        }
    }
    return -1;
}

void RemoteFrameTable::release(int index)
{
    if (index < 1 || index >= kRemoteFrameSlots) return;
    std::lock_guard guard(lock_);
    RemoteFrameSlot& s = slots_[size_t(index)];
    if (s.inUse && count_ > 0) --count_;
    s = {};
}

void RemoteFrameTable::clear()
{
    std::lock_guard guard(lock_);
    slots_.fill({});
    count_ = 0;
}

void RemoteFrameTable::clearSize(int index)
{
    if (index < 0 || index >= kRemoteFrameSlots) return;
    std::lock_guard guard(lock_);
    slots_[size_t(index)].width = slots_[size_t(index)].height = 0;
}

void RemoteFrameTable::clearDisplayValues()
{
    std::lock_guard guard(lock_);
    for (auto& s : slots_) s.display = 0;
}

void RemoteFrameTable::setDisplayValues(uint32_t value)
{
    std::lock_guard guard(lock_);
    for (auto& s : slots_) s.display = value;
}

void RemoteFrameTable::setPicture(int index, uint32_t width, uint32_t height)
{
    if (index < 0 || index >= kRemoteFrameSlots) return;
    std::lock_guard guard(lock_);
    slots_[size_t(index)].width = width;
    slots_[size_t(index)].height = height;
}

void RemoteFrameTable::raiseDisplay(int index)
{
    if (index < 0 || index >= kRemoteFrameSlots) return;
    std::lock_guard guard(lock_);
    ++slots_[size_t(index)].display;
}

RemoteFrameSlot RemoteFrameTable::slot(int index) const
{
    if (index < 0 || index >= kRemoteFrameSlots) return {};
    std::lock_guard guard(lock_);
    return slots_[size_t(index)];
}

int RemoteFrameTable::inUseCount() const
{
    std::lock_guard guard(lock_);
    return count_;
}

uint8_t* RemoteFrameTable::buffer(int index)
{
    if (index < 0 || index >= kRemoteFrameSlots) return nullptr;
    std::lock_guard guard(lock_);
    auto& b = buffers_[size_t(index)];
    if (b.empty()) b.assign(kRemoteFrameBytes, 0);
    return b.data();
}

}  // namespace lumoro::videoengine
