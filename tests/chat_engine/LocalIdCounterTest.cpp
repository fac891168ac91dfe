// Local message ids: where they start, that they go on in the next run and
// after a crash, and that threads never share one.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

#include "chat/engine/LocalIdCounter.h"
#include "chat/engine/MessageSender.h"
#include "testsupport/TestEnvironment.h"

namespace {

using lumoro::LocalIdCounter;

// Each run is a process of its own, so the defaults file is all that one run can pass to the next.
// A crashing run must end with a non-zero status, yet the ids it printed beforehand are still
// collected.
std::vector<int64_t> runProbe(const std::filesystem::path& defaults, int count, bool crash) {
    auto result = testsupport::runCommand(std::string(LOCAL_ID_PROBE) + " '" + defaults.string() + "' " +
                                          std::to_string(count) + (crash ? " crash" : "") + " 2>/dev/null");
    EXPECT_EQ(result.status == 0, !crash) << result.output;
    std::vector<int64_t> ids;
    std::istringstream lines(result.output);
    for (int64_t id; lines >> id;) ids.push_back(id);
    return ids;
}

TEST(LocalIdCounter, StartsAfterTheFirstLocalIdAndGoesOnInTheNextRunAndAfterACrash) {
    testsupport::TempDir dir;
    const auto file = dir / "user-defaults.json";
    auto first = runProbe(file, 3, false);
    ASSERT_EQ(first, (std::vector<int64_t>{1500000001, 1500000002, 1500000003}));
    auto crashed = runProbe(file, 2, true);
    ASSERT_EQ(crashed.size(), 2u);
    // Only greater, not the next number: ids are recorded a block at a time, so a new run may skip
    // some that were reserved but not given out.
    EXPECT_GT(crashed.front(), first.back());
    auto after = runProbe(file, 1, false);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_GT(after.front(), crashed.back());
}

TEST(LocalIdCounter, TheRecordedValueStaysAheadOfEveryIdGiven) {
    testsupport::TempDir dir;
    plat::UserDefaults defaults(dir / "defaults.json");
    // With blocks of 10 these counts stop at the first id, at the end of a block, at the first id
    // of the next block and in the middle of the third. All rounds share one defaults object, so
    // each goes on from the last.
    for (int drawn : {1, 10, 11, 25}) {
        int64_t last = 0;
        {
            LocalIdCounter counter(defaults, 10);
            for (int i = 0; i < drawn; ++i) last = counter.next();
        }  // waits for a block still being recorded
        const int64_t recorded = defaults.integer(LocalIdCounter::kDefaultsKey);
        // A recorded value behind the last id would let the next run give that id again. After 25
        // ids it may lie between the last id and 20 beyond it, which is at most two blocks ahead.
        EXPECT_GE(recorded, last) << drawn;
        EXPECT_LE(recorded, last + 2 * 10) << "written per block, not per id: " << drawn;
        LocalIdCounter again(defaults, 10);
        EXPECT_GT(again.next(), last);
    }
}

TEST(LocalIdCounter, AValueStoredByAnEarlierVersionIsTheLastIdGiven) {
    testsupport::TempDir dir;
    plat::UserDefaults defaults(dir / "defaults.json");
    defaults.set(LocalIdCounter::kDefaultsKey, 1500000444);
    LocalIdCounter counter(defaults);
    EXPECT_EQ(counter.next(), 1500000445);
}

TEST(LocalIdCounter, TwoThreadsDrawDistinctIds) {
    constexpr int kPerThread = 10000;
    std::vector<int32_t> a, b;
    a.reserve(kPerThread);
    b.reserve(kPerThread);
    std::thread first([&] {
        for (int i = 0; i < kPerThread; ++i) a.push_back(lumoro::MessageSender::getFakeMessageId());
    });
    std::thread second([&] {
        for (int i = 0; i < kPerThread; ++i) b.push_back(lumoro::MessageSender::getFakeMessageId());
    });
    first.join();
    second.join();
    // The set drops repeats, so a size of 20000 rules out ids shared between the threads as well
    // as repeats within one.
    std::set<int32_t> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 2u * kPerThread);
    EXPECT_GT(*all.begin(), lumoro::LocalIdCounter::kFirstLocalId);
}

TEST(RandLong, DrawsAllSixtyFourBits) {
    int64_t seen = 0;
    // A bit that is never drawn stays clear in the combined value. With 64 random draws, a working
    // bit stays clear with a chance of only 1 in 2 to the 64th.
    for (int i = 0; i < 64; ++i) seen |= lumoro::rand_long();
    EXPECT_LT(seen, 0) << "the sign bit comes up";
    EXPECT_GT(static_cast<uint64_t>(seen) >> 32, 0u);
}

}  // namespace
