#pragma once
// A member row's watch on presence notes (`ACTIVITYSTATUSNOTE`). Notes are
// posted on the SIP stack's thread: the observer copies the two texts there
// and hands them to the main queue, never waiting for the main thread, so a
// note posted while the main thread is inside an engine call cannot hang.
// The notification centre holds a small token, never the row, so a row is
// not destroyed on the SIP thread; the watch ends with the observer.

#include <functional>
#include <memory>
#include <string>

namespace plat {
class TextField;
}

namespace lumoro {

class ActivityNoteObserver {
public:
    // Runs on the main thread with the note's "userid" and "userstatus".
    using Show = std::function<void(const std::string& userId, const std::string& userStatus)>;

    ActivityNoteObserver() = default;
    ~ActivityNoteObserver();
    ActivityNoteObserver(const ActivityNoteObserver&) = delete;
    ActivityNoteObserver& operator=(const ActivityNoteObserver&) = delete;

    // Starts once; `show` must hold its row weakly. A second call does nothing.
    void observe(Show show);
    void stop();
    bool isObserving() const { return observing_; }

private:
    bool observing_ = false;
    std::shared_ptr<const char> token_ = std::make_shared<const char>('r');
};

namespace callcenter {
// The presence line of a row: the text and colour of `activityLookOf(userStatus)`.
void showActivity(plat::TextField& line, const std::string& userStatus);
}  // namespace callcenter

}  // namespace lumoro
