#pragma once
// The layout values the group, the control records and (later) the layouts
// and the display share, process-wide. This side applies a layout mode
// only as the meeting's host (mode 0 always); mode 10 is document sharing,
// shown as layout 4. `onLayoutApplied` lets the layout code size the
// streams' pictures for a new mode.

#include <atomic>
#include <functional>
#include <mutex>

namespace lumoro::videoengine {

class LayoutState {
public:
    static LayoutState& shared();

    std::atomic<int> layoutStyle{0};
    std::atomic<int> layoutStyleDemo{0};
    std::atomic<int> hostLayoutStyle{0};
    std::atomic<int> isHost{0};                  // set_stream_host
    std::atomic<int> isMeetingHost{1};           // vid_is_meeting_host
    std::atomic<int> audioDesktopOnly{0};
    std::atomic<int> isDocShareMode{0};
    std::atomic<int> displayAudioOnlyStream{1};
    std::atomic<int> pauseDisplayVideo{0};
    std::atomic<int> vidCallStarted{0};

    void setOnLayoutApplied(std::function<void(int mode)> hook);
    std::function<void(int mode)> onLayoutApplied() const;

private:
    mutable std::mutex lock_;
    std::function<void(int mode)> onLayoutApplied_;
};

}  // namespace lumoro::videoengine
