#pragma once
// The counter of local message ids. Ids start above 1500000000 (below are
// server ids) and go on across runs through the user default
// "store_fake_message_id". The stored value runs ahead of the ids handed
// out: a block of ids is recorded before its first id is given, so after a
// crash the next run starts past every id the last one may have used, and
// the defaults file is written once per block rather than once per id.
// Any thread may draw ids; each id is drawn once.

#include <cstdint>
#include <mutex>

#include "platform/core/UserDefaults.h"

namespace lumoro {

class LocalIdCounter {
public:
    static constexpr const char* kDefaultsKey = "store_fake_message_id";
    static constexpr int32_t kFirstLocalId = 1500000000;
    static constexpr int32_t kBlockSize = 1000;

    explicit LocalIdCounter(plat::UserDefaults& defaults, int32_t blockSize = kBlockSize);

    // The next local id.
    int32_t next();

private:
    void reserveBlock();

    plat::UserDefaults& defaults_;
    const int32_t blockSize_;
    std::mutex mutex_;
    bool loaded_ = false;
    int64_t last_ = 0;      // the last id handed out
    int64_t reserved_ = 0;  // ids up to this one are recorded in the defaults
};

}  // namespace lumoro
