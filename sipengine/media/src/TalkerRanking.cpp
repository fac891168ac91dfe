#include "sipengine/media/TalkerRanking.h"

namespace lumoro::media {

TalkerEnergies readTalkerEnergies(const ConferenceBridge& bridge, const std::vector<CallSlot>& calls)
{
    TalkerEnergies energies;
    SignalLevels levels;
    if (bridge.signalLevels(0, levels) == 0) energies.microphone = levels.rx;
    for (const auto& call : calls) {
        if (call.slot < 0) continue;
        SignalLevels callLevels;
        energies.calls.emplace_back(call.callId, bridge.signalLevels(call.slot, callLevels) == 0 ? callLevels.rx : 0);
    }
    return energies;
}

TalkerRanking rankTalkers(const TalkerEnergies& energies)
{
    TalkerRanking ranking{};
    if (energies.calls.empty()) return ranking;
    ranking[0] = {energies.calls.front().first, false, energies.microphone};
    for (const auto& [callId, energy] : energies.calls) {
        const TalkerPlace place{callId, true, energy};
        if (energy > ranking[0].energy) {
            ranking[2] = ranking[1];
            ranking[1] = ranking[0];
            ranking[0] = place;
        } else if (energy > ranking[1].energy) {
            ranking[2] = ranking[1];
            ranking[1] = place;
        } else if (energy > ranking[2].energy) {
            ranking[2] = place;
        }
    }
    return ranking;
}

bool ActiveTalkerRule::shouldSwitch(const TalkerRanking& ranking, int64_t nowMs)
{
    const TalkerPlace& first = ranking[0];
    const TalkerPlace& second = ranking[1];
    if (first.callId < 0 || first.energy <= kEnergyFloor) return false;
    if (second.callId >= 0) {
        // A second place with no energy at all leaves nothing to compare against.
        if (second.energy > 0 &&
            (static_cast<double>(first.energy) - second.energy) / static_cast<double>(second.energy) <= kMargin) {
            return false;
        }
    }
    if (nowMs - lastSwitchMs_ <= kHoldOffMs) return false;
    lastSwitchMs_ = nowMs;
    return true;
}

}  // namespace lumoro::media
