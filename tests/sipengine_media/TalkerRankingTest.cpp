/*
 * Checks how microphone and call energies become a ranking of talkers, and when the leader may
 * become the active one. Energies come from a ConferenceBridge that has run one tick, or straight
 * from the energies() helper; rankTalkers() orders them and ActiveTalkerRule decides on a switch.
 */
#include <gtest/gtest.h>

#include "sipengine/media/ConferenceBridge.h"
#include "sipengine/media/TalkerRanking.h"
#include "sipengine/media/TonePort.h"

using namespace lumoro::media;

namespace {

// Returns true with zeroed samples, so the bridge sees a working port whose energy is zero.
class SilentPort : public MediaPort {
public:
    std::string name() const override { return "silent"; }
    bool getFrame(PcmBuffer& frame) override
    {
        std::fill(frame.begin(), frame.end(), 0);
        return true;
    }
    void putFrame(const PcmBuffer&) override {}
};

TalkerEnergies energies(uint32_t mic, std::vector<std::pair<int, uint32_t>> calls) { return {mic, std::move(calls)}; }

}  // namespace

TEST(TalkerRanking, ToneCallRanksAboveSilentCallOnTheBridge)
{
    ConferenceBridge bridge(16000);
    bridge.addPort(std::make_shared<SilentPort>());  // slot 0: a quiet microphone
    auto tone = std::make_shared<TonePort>(16000, "sip:tone");
    tone->play({1000, 0, 0, 0, 8000}, true);
    const int silentSlot = bridge.addPort(std::make_shared<SilentPort>());
    const int toneSlot = bridge.addPort(tone);
    // The energies are read after a tick, because that is when the bridge pulls frames from its
    // ports.
    bridge.tick();
    // Call 9 has no slot and the silent call 3 has no energy of its own, so neither earns a remote
    // place.
    const auto ranking = rankTalkers(readTalkerEnergies(bridge, {{3, silentSlot}, {7, toneSlot}, {9, -1}}));
    EXPECT_EQ(ranking[0].callId, 7);
    EXPECT_TRUE(ranking[0].isRemote);
    EXPECT_GT(ranking[0].energy, 4000u);
    // The quiet microphone (attributed to the first call) is pushed down.
    EXPECT_EQ(ranking[1].callId, 3);
    EXPECT_FALSE(ranking[1].isRemote);
    EXPECT_EQ(ranking[2].callId, -1);
}

TEST(TalkerRanking, PlacesFollowStrictComparisons)
{
    auto r = rankTalkers(energies(2000, {{4, 0}}));
    EXPECT_EQ(r[0].callId, 4);
    EXPECT_FALSE(r[0].isRemote);
    EXPECT_EQ(r[0].energy, 2000u);
    EXPECT_EQ(r[1].callId, -1);
    EXPECT_EQ(r[2].callId, -1);

    r = rankTalkers(energies(0, {{1, 3000}, {2, 3000}, {3, 2600}}));
    EXPECT_EQ(r[0].callId, 1);  // equal energies keep the earlier holder
    EXPECT_EQ(r[1].callId, 2);
    EXPECT_EQ(r[2].callId, 3);
    // The microphone is credited to the first call; with no calls even 5000 leaves the top place
    // empty.
    EXPECT_EQ(rankTalkers(energies(5000, {}))[0].callId, -1);
}

TEST(ActiveTalkerRule, SwitchesOnlyPastTheFloorMarginAndHoldOff)
{
    // The margin is the lead divided by the runner-up: 400 / 2600 = 0.15 is too little, 600 / 2400
    // = 0.25 is enough. The hold-off must be exceeded, so 2000 ms fails and 2001 passes.
    struct Case {
        const char* what;
        uint32_t mic;
        std::vector<std::pair<int, uint32_t>> calls;
        int64_t nowMs;
        bool switches;
    } cases[] = {
        {"lone talker above the floor", 2000, {{0, 0}}, 2001, true},
        {"lone talker, hold-off not over", 2000, {{0, 0}}, 2000, false},
        {"margin not reached (0.15)", 0, {{0, 3000}, {1, 2600}}, 5000, false},
        {"larger margin (0.25)", 0, {{0, 3000}, {1, 2400}}, 5000, true},
        {"exactly the floor never wins", 0, {{0, 1500}}, 5000, false},
        {"below the floor never wins", 0, {{0, 1200}, {1, 10}}, 5000, false},
    };
    for (const auto& c : cases) {
        ActiveTalkerRule rule(0);
        EXPECT_EQ(rule.shouldSwitch(rankTalkers(energies(c.mic, c.calls)), c.nowMs), c.switches) << c.what;
    }
    ActiveTalkerRule rule(0);
    const auto loud = rankTalkers(energies(0, {{0, 3000}}));
    EXPECT_TRUE(rule.shouldSwitch(loud, 2500));
    EXPECT_FALSE(rule.shouldSwitch(loud, 4000));  // 1500 ms after the last switch
    // 2100 ms after the switch at 2500. The refusal at 4000 did not restart the hold-off, or this
    // would fail too.
    EXPECT_TRUE(rule.shouldSwitch(loud, 4600));
}
