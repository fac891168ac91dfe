#pragma once
// One stateful arrival waiting for its turn in the update sequencer: its
// sequence number, counters and the object itself (a short message, a list
// of updates or a message-request answer).

#include <cstdint>
#include <memory>

#include "schema/TLObject.h"

namespace lumoro {

struct SVUpdateContainer {
    int32_t beginSeq = 0;
    int32_t pts = 0;
    int32_t qts = 0;
    int32_t date = 0;
    std::shared_ptr<TLObject> update;  // null for a list
    TLObjectList list;                 // the updates of a list

    // Note the order: seq, pts, date, qts.
    static SVUpdateContainer initWithSequence(int32_t seq, int32_t pts, int32_t date, int32_t qts,
                                              std::shared_ptr<TLObject> update) {
        return SVUpdateContainer{seq, pts, qts, date, std::move(update), {}};
    }
    static SVUpdateContainer initWithSequence(int32_t seq, int32_t pts, int32_t date, int32_t qts, TLObjectList list) {
        return SVUpdateContainer{seq, pts, qts, date, nullptr, std::move(list)};
    }
};

}  // namespace lumoro
