#pragma once
// The counters of applied updates that the chat store keeps for the update
// sequencer. With checkMinimum on, the counters only grow.

#include <cstdint>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

class SVUpdateState {
public:
    SVUpdateState() = default;
    // Sets the counters directly, then turns checkMinimum on.
    SVUpdateState(int32_t pts, int32_t qts, int32_t date, int32_t seq);

    void setPts(int32_t value) { take(pts_, value); }
    void setQts(int32_t value) { take(qts_, value); }
    void setDate(int32_t value) { take(date_, value); }
    void setSeq(int32_t value) { take(seq_, value); }
    void setCheckMinimum(bool value) { checkMinimum_ = value; }

    int32_t pts() const { return pts_; }
    int32_t qts() const { return qts_; }
    int32_t date() const { return date_; }
    int32_t seq() const { return seq_; }
    bool checkMinimum() const { return checkMinimum_; }

    // Keyed form under "pts", "qts", "date", "seq"; checkMinimum is not kept.
    plat::Value encode() const;
    // Counters stored directly; checkMinimum stays off.
    static SVUpdateState decode(const plat::Value& coded);

    std::string description() const;

private:
    void take(int32_t& counter, int32_t value) {
        if (!checkMinimum_ || value > counter) counter = value;
    }

    bool checkMinimum_ = false;
    int32_t pts_ = 0;
    int32_t qts_ = 0;
    int32_t date_ = 0;
    int32_t seq_ = 0;
};

}  // namespace lumoro
