#pragma once
// The counter of local message ids. Ids start above 1500000000 (below are
// server ids) and go on across runs through the user default
// "store_fake_message_id". The stored value runs ahead of the ids handed
// out: an id is given only once a value at or above it is recorded, so after
// a crash the next run starts past every id the last one may have used. The
// defaults file is written once per block of ids, and the next block is
// recorded in the background as soon as the current one is entered, so
// drawing an id waits for the disk only when ids are drawn faster than a
// block can be written. Any thread may draw ids; each id is drawn once.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/core/UserDefaults.h"

namespace lumoro {

class LocalIdCounter {
public:
    static constexpr const char* kDefaultsKey = "store_fake_message_id";
    static constexpr int32_t kFirstLocalId = 1500000000;
    // The local service messages of secret chats count in a range of their
    // own, below the local ids.
    static constexpr const char* kSecretDefaultsKey = "store_secret_message_id";
    static constexpr int32_t kFirstSecretId = 800000000;

    // Where a counter keeps its value and the ids it hands out (first + 1 up
    // to largest).
    struct Range {
        const char* defaultsKey;
        int64_t first;
        int64_t largest;
    };
    static constexpr Range kLocalRange{kDefaultsKey, kFirstLocalId, 2147483647};
    static constexpr Range kSecretRange{kSecretDefaultsKey, kFirstSecretId, kFirstLocalId};
    // A restart skips at most two blocks; the ids last for some 30,000 restarts.
    static constexpr int32_t kBlockSize = 10000;

    explicit LocalIdCounter(plat::UserDefaults& defaults, int32_t blockSize = kBlockSize, Range range = kLocalRange);
    // Waits for a block still being recorded.
    ~LocalIdCounter();
    LocalIdCounter(const LocalIdCounter&) = delete;
    LocalIdCounter& operator=(const LocalIdCounter&) = delete;

    // The next local id.
    int32_t next();
    // Reads the stored value and starts recording the first block in the
    // background, so that the first id need not wait for the disk.
    void prepare();

private:
    void loadLocked();
    void recordAheadLocked();
    void record(int64_t value);

    plat::UserDefaults& defaults_;
    const int32_t blockSize_;
    const Range range_;
    std::mutex mutex_;
    std::condition_variable recorded_;
    bool loaded_ = false;
    bool recording_ = false;
    int64_t last_ = 0;          // the last id handed out
    int64_t recordedUpTo_ = 0;  // ids up to this one are recorded in the defaults
    int64_t requested_ = 0;     // the value being recorded (or recorded)
};

}  // namespace lumoro
