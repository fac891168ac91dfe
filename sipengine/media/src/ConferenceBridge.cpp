#include "sipengine/media/ConferenceBridge.h"
#include "sipengine/media/Status.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumoro::media {

unsigned frameEnergy(const PcmBuffer& frame)
{
    if (frame.empty()) return 0;
    uint64_t sum = 0;
    for (int16_t s : frame) sum += static_cast<unsigned>(std::abs(static_cast<int>(s)));
    return static_cast<unsigned>(sum / frame.size());
}

ConferenceBridge::ConferenceBridge(unsigned sampleRate, unsigned frameMs)
    : sampleRate_(sampleRate), frameMs_(frameMs), slots_(kMaxSlots)
{
    for (auto& slot : slots_) slot.listeners.assign(kMaxSlots, false);
}

bool ConferenceBridge::valid(int slot) const
{
    return slot >= 0 && slot < kMaxSlots && slots_[slot].port;
}

void ConferenceBridge::onClockNeedChanged(std::function<void()> changed)
{
    std::lock_guard lock(mutex_);
    clockNeedChanged_ = std::move(changed);
}

void ConferenceBridge::refreshClockNeed()
{
    const bool needed = connections_ > 0 || drivenPorts_ > 0;
    if (needsClock_.exchange(needed) != needed && clockNeedChanged_) clockNeedChanged_();
}

void ConferenceBridge::setListener(int source, int destination, bool on)
{
    if (slots_[source].listeners[destination] == on) return;
    slots_[source].listeners[destination] = on;
    connections_ += on ? 1 : -1;
}

int ConferenceBridge::addPort(std::shared_ptr<MediaPort> port)
{
    if (!port) return -1;
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kMaxSlots; ++i) {
        if (!slots_[i].port) {
            slots_[i] = Slot{};
            slots_[i].listeners.assign(kMaxSlots, false);
            if (port->needsClock()) ++drivenPorts_;
            slots_[i].port = std::move(port);
            refreshClockNeed();
            return i;
        }
    }
    return -1;
}

int ConferenceBridge::removePort(int slot)
{
    std::shared_ptr<MediaPort> released;
    {
        std::lock_guard lock(mutex_);
        if (!valid(slot)) return kInvalidArgument;
        for (int other = 0; other < kMaxSlots; ++other) {
            setListener(slot, other, false);
            setListener(other, slot, false);
        }
        if (slots_[slot].port->needsClock()) --drivenPorts_;
        released = std::move(slots_[slot].port);
        slots_[slot] = Slot{};
        slots_[slot].listeners.assign(kMaxSlots, false);
        refreshClockNeed();
    }
    // The port goes away outside the lock: its destructor may flush files.
    return kSuccess;
}

int ConferenceBridge::connect(int source, int destination)
{
    std::lock_guard lock(mutex_);
    if (!valid(source) || !valid(destination)) return kInvalidArgument;
    setListener(source, destination, true);
    refreshClockNeed();
    return kSuccess;
}

int ConferenceBridge::disconnect(int source, int destination)
{
    std::lock_guard lock(mutex_);
    if (!valid(source) || !valid(destination)) return kInvalidArgument;
    setListener(source, destination, false);
    refreshClockNeed();
    return kSuccess;
}

bool ConferenceBridge::isConnected(int source, int destination) const
{
    std::lock_guard lock(mutex_);
    return valid(source) && valid(destination) && slots_[source].listeners[destination];
}

int ConferenceBridge::setTxLevel(int slot, float level)
{
    std::lock_guard lock(mutex_);
    if (!valid(slot) || !(level >= 0.0f)) return kInvalidArgument;
    slots_[slot].txLevel = level;
    return kSuccess;
}

int ConferenceBridge::setRxLevel(int slot, float level)
{
    std::lock_guard lock(mutex_);
    if (!valid(slot) || !(level >= 0.0f)) return kInvalidArgument;
    slots_[slot].rxLevel = level;
    return kSuccess;
}

int ConferenceBridge::signalLevels(int slot, SignalLevels& levels) const
{
    std::lock_guard lock(mutex_);
    if (!valid(slot)) return kInvalidArgument;
    levels = slots_[slot].levels;
    return kSuccess;
}

std::vector<BridgePortInfo> ConferenceBridge::ports() const
{
    std::lock_guard lock(mutex_);
    std::vector<BridgePortInfo> out;
    for (int i = 0; i < kMaxSlots; ++i) {
        if (!slots_[i].port) continue;
        BridgePortInfo info{i, slots_[i].port->name(), slots_[i].txLevel, slots_[i].rxLevel, {}};
        for (int j = 0; j < kMaxSlots; ++j) {
            if (slots_[i].listeners[j]) info.listeners.push_back(j);
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::shared_ptr<MediaPort> ConferenceBridge::port(int slot) const
{
    std::lock_guard lock(mutex_);
    return valid(slot) ? slots_[slot].port : nullptr;
}

int ConferenceBridge::portCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return bool(s.port); }));
}

void ConferenceBridge::tick()
{
    std::lock_guard lock(mutex_);
    const size_t samples = samplesPerFrame();
    // Take one frame from every port; ports nobody listens to are still read
    // so players advance and levels stay current.
    for (auto& slot : slots_) {
        if (!slot.port) continue;
        slot.rxFrame.assign(samples, 0);
        slot.rxValid = slot.port->getFrame(slot.rxFrame);
        if (slot.rxFrame.size() != samples) slot.rxFrame.resize(samples, 0);
        if (slot.rxValid && slot.rxLevel != 1.0f) {
            for (auto& s : slot.rxFrame) s = static_cast<int16_t>(std::clamp(std::lround(s * slot.rxLevel), -32768L, 32767L));
        }
        slot.levels.rx = slot.rxValid ? frameEnergy(slot.rxFrame) : 0;
    }
    PcmBuffer out(samples);
    for (int dst = 0; dst < kMaxSlots; ++dst) {
        Slot& target = slots_[dst];
        if (!target.port) continue;
        mix_.assign(samples, 0);
        bool any = false;
        for (int src = 0; src < kMaxSlots; ++src) {
            const Slot& source = slots_[src];
            if (src == dst || !source.port || !source.listeners[dst] || !source.rxValid) continue;
            for (size_t i = 0; i < samples; ++i) mix_[i] += source.rxFrame[i];
            any = true;
        }
        const float gain = target.txLevel;
        for (size_t i = 0; i < samples; ++i) {
            out[i] = static_cast<int16_t>(std::clamp<long>(std::lround(mix_[i] * gain), -32768L, 32767L));
        }
        target.levels.tx = any ? frameEnergy(out) : 0;
        target.port->putFrame(out);
    }
}

}  // namespace lumoro::media
