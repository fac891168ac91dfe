#pragma once
// Who is talking: the three loudest places over all calls of the bridge,
// and the rule that decides when the active talker switches.

#include <array>
#include <cstdint>
#include <vector>

#include "sipengine/media/ConferenceBridge.h"

namespace lumoro::media {

struct TalkerPlace {
    int callId = -1;
    bool isRemote = true;  // false: the local microphone, attributed to that call
    uint32_t energy = 0;
};

using TalkerRanking = std::array<TalkerPlace, 3>;

struct CallSlot {
    int callId = -1;
    int slot = -1;  // -1: the call has no media
};

// Energies as read from the bridge: what the microphone (slot 0) and each
// call's slot last sent into the bridge.
struct TalkerEnergies {
    uint32_t microphone = 0;
    std::vector<std::pair<int, uint32_t>> calls;  // call id → peer energy, in call order
};

TalkerEnergies readTalkerEnergies(const ConferenceBridge& bridge, const std::vector<CallSlot>& calls);
// Place 0 starts as the microphone attributed to the first call; every
// peer then goes in by strict comparison, so equal energies keep the
// earlier holder.
TalkerRanking rankTalkers(const TalkerEnergies& energies);

class ActiveTalkerRule {
public:
    static constexpr uint32_t kEnergyFloor = 1500;
    static constexpr double kMargin = 0.2;
    static constexpr int64_t kHoldOffMs = 2000;

    explicit ActiveTalkerRule(int64_t startMs) : lastSwitchMs_(startMs) {}
    // True (and the time recorded) when place 0 should become the active talker.
    bool shouldSwitch(const TalkerRanking& ranking, int64_t nowMs);

private:
    int64_t lastSwitchMs_;
};

}  // namespace lumoro::media
