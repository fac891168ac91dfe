/*
 * Matches the states reported for a call with whoever waits for its end, whichever of the two
 * comes first. A state with a watch in place yields the callback that is due; without one, the
 * answer or the end is kept for a watch that starts later. One mutex guards all the lists, and
 * callbacks are returned rather than run, so none runs under the lock.
 */
#include "CallEndWatches.h"

namespace lumoro {

CallEndWatches::Start CallEndWatches::watch(int32_t callId, uint64_t sinceEvent, Watch watch,
                                            std::function<void()> answer) {
    std::lock_guard guard(mutex_);
    for (auto seen = ends_.begin(); seen != ends_.end(); ++seen) {
        // The comparison is strict: with a mark of 7, an end noted as event 7 belongs to an
        // earlier call, and one noted as 8 is taken.
        if (seen->callId != callId || seen->event <= sinceEvent) continue;
        CallEnd end = seen->end;
        ends_.erase(seen);
        return {end, end.answered};
    }
    const auto answered = answeredAt_.find(callId);
    const bool already = answered != answeredAt_.end() && answered->second > sinceEvent;
    waiting_[callId] = {std::move(watch), already, std::move(answer)};
    return {std::nullopt, already};
}

std::optional<CallEndWatches::Due> CallEndWatches::noteState(int32_t callId, const std::string& state,
                                                             const std::string& statusCode,
                                                             const std::string& statusText, uint64_t event) {
    std::lock_guard guard(mutex_);
    const auto waiting = waiting_.find(callId);
    if (state == "confirmed") {
        if (waiting == waiting_.end()) {
            answeredAt_[callId] = event;
            return std::nullopt;
        }
        const bool first = !waiting->second.answered;
        waiting->second.answered = true;
        if (!first || !waiting->second.answer) return std::nullopt;
        // The callback is copied and the entry stays, since the same watch is still owed the end.
        // The wrapper ignores the blank CallEnd.
        return Due{[answer = waiting->second.answer](const CallEnd&) { answer(); }, {}};
    }
    if (state != "disconnected") return std::nullopt;
    const auto answered = answeredAt_.find(callId);
    CallEnd end{statusCode, statusText, answered != answeredAt_.end()};
    if (answered != answeredAt_.end()) answeredAt_.erase(answered);
    if (waiting == waiting_.end()) {
        ends_.push_back({callId, event, std::move(end)});
        if (ends_.size() > kKeptEnds) ends_.pop_front();
        return std::nullopt;
    }
    // The answer may have come before the watch (kept in answeredAt_) or after it (kept in the
    // entry), so either one counts.
    end.answered = end.answered || waiting->second.answered;
    Due due{std::move(waiting->second.watch), std::move(end)};
    waiting_.erase(waiting);
    return due;
}

}  // namespace lumoro
