/*
 * Carries four update counters to and from a keyed value, where an absent or non-integer entry
 * reads as 0, and prints them as one line.
 */
#include "schema/SVUpdateState.h"

#include <cstdio>

namespace lumoro {

SVUpdateState::SVUpdateState(int32_t pts, int32_t qts, int32_t date, int32_t seq)
    : checkMinimum_(true), pts_(pts), qts_(qts), date_(date), seq_(seq) {}

plat::Value SVUpdateState::encode() const {
    return plat::Value{{"pts", pts_}, {"qts", qts_}, {"date", date_}, {"seq", seq_}};
}

SVUpdateState SVUpdateState::decode(const plat::Value& coded) {
    // Starts from the default state, so checkMinimum_ is not set to true here as the four-counter
    // constructor does.
    SVUpdateState state;
    auto counter = [&](const char* key) -> int32_t {
        if (!coded.is_object() || !coded.contains(key) || !coded[key].is_number_integer()) return 0;
        return static_cast<int32_t>(coded[key].get<int64_t>());
    };
    state.pts_ = counter("pts");
    state.qts_ = counter("qts");
    state.date_ = counter("date");
    state.seq_ = counter("seq");
    return state;
}

std::string SVUpdateState::description() const {
    // The labels take 23 characters and four numbers at most 11 each, so 67 plus the terminator
    // fits.
    char text[96];
    std::snprintf(text, sizeof text, "pts:%d, qts:%d, seq:%d, date:%d", pts_, qts_, seq_, date_);
    return text;
}

}  // namespace lumoro
