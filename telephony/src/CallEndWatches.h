#pragma once
// Who waits for the end of a call that has no call record (a conference's
// call): told its final status and whether it was ever answered. An end
// that comes before the watch is kept a little while, since a refusal on
// loopback can beat the caller's watch; the call-event count taken before
// the call was placed tells it from an earlier call with the same id.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace lumoro {

struct CallEnd {
    std::string statusCode, statusText;
    bool answered = false;
};

class CallEndWatches {
public:
    using Watch = std::function<void(const CallEnd&)>;
    struct Due {
        Watch watch;
        CallEnd end;
    };

    // How a watch starts: the end already seen since `sinceEvent` (the watch
    // is then not kept), or whether the call was answered already.
    struct Start {
        std::optional<CallEnd> ended;
        bool answered = false;
    };
    // `answer` (may be empty) is told the call's first answer after the watch started.
    Start watch(int32_t callId, uint64_t sinceEvent, Watch watch, std::function<void()> answer = {});
    // One state of a call from the engine (its event count); the watch to
    // tell, when the call ended or was first answered.
    std::optional<Due> noteState(int32_t callId, const std::string& state, const std::string& statusCode,
                                 const std::string& statusText, uint64_t event);

private:
    struct Waiting {
        Watch watch;
        bool answered = false;
        std::function<void()> answer;
    };
    struct Seen {
        int32_t callId;
        uint64_t event;
        CallEnd end;
    };
    static constexpr size_t kKeptEnds = 8;
    std::mutex mutex_;
    std::map<int32_t, Waiting> waiting_;
    std::map<int32_t, uint64_t> answeredAt_;  // unwatched calls' confirmations
    std::deque<Seen> ends_;
};

}  // namespace lumoro
