#pragma once
// The conference bridge: numbered slots, a connect matrix from source to
// destination slot, per-slot transmit and receive levels and signal level
// readings. One tick mixes one frame for every slot; a slot never hears
// itself, so each call gets everyone else.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sipengine/media/MediaPort.h"
#include "sipengine/media/Status.h"

namespace lumoro::media {

struct SignalLevels {
    unsigned tx = 0;  // energy of what the bridge last sent to the port
    unsigned rx = 0;  // energy of what the bridge last took from the port
};

struct BridgePortInfo {
    int slot = -1;
    std::string name;
    float txLevel = 1.0f;
    float rxLevel = 1.0f;
    std::vector<int> listeners;  // slots this slot is connected to
};

class ConferenceBridge {
public:
    static constexpr int kMaxSlots = 254;

    ConferenceBridge(unsigned sampleRate = 16000, unsigned frameMs = 20);

    unsigned sampleRate() const { return sampleRate_; }
    unsigned samplesPerFrame() const { return sampleRate_ * frameMs_ / 1000; }

    // Answers the slot, or -1 when the bridge is full or the port is null.
    int addPort(std::shared_ptr<MediaPort> port);
    int removePort(int slot);
    int connect(int source, int destination);
    int disconnect(int source, int destination);
    bool isConnected(int source, int destination) const;
    // Multiplies what the bridge sends to the port (tx) or takes from it (rx).
    int setTxLevel(int slot, float level);
    int setRxLevel(int slot, float level);
    int signalLevels(int slot, SignalLevels& levels) const;
    std::vector<BridgePortInfo> ports() const;
    std::shared_ptr<MediaPort> port(int slot) const;
    int portCount() const;

    // Mixes one frame; the media clock calls this every frame time.
    void tick();

    // Whether a tick does anything: some slot is connected to another, or
    // holds a port that must be driven alone (MediaPort::needsClock).
    bool needsClock() const { return needsClock_; }
    // Called (under the bridge's lock, so keep it short) whenever that may have changed.
    void onClockNeedChanged(std::function<void()> changed);

private:
    struct Slot {
        std::shared_ptr<MediaPort> port;
        float txLevel = 1.0f;
        float rxLevel = 1.0f;
        std::vector<bool> listeners;
        SignalLevels levels;
        PcmBuffer rxFrame;
        bool rxValid = false;
    };
    bool valid(int slot) const;
    void setListener(int source, int destination, bool on);  // under mutex_
    void refreshClockNeed();                                  // under mutex_

    unsigned sampleRate_;
    unsigned frameMs_;
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<int32_t> mix_;
    int connections_ = 0;   // listeners set across all slots
    int drivenPorts_ = 0;   // ports that need the clock alone
    std::atomic<bool> needsClock_{false};
    std::function<void()> clockNeedChanged_;
};

}  // namespace lumoro::media
