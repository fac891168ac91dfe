#pragma once
// The layout values the group, the control records and (later) the layouts
// and the display share, process-wide. This side applies a layout mode
// only as the meeting's host (mode 0 always); mode 10 is document sharing,
// shown as layout 4. `onLayoutApplied` lets the layout code size the
// streams' pictures for a new mode.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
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
    std::atomic<int> monitoringStyle{0};
    std::atomic<int> isShowLocalVid{1};          // the home layout's local inset
    std::atomic<int> dsShowVideo{0};             // the camera tile while sharing
    std::atomic<int> hostAttendeeMode{0};        // meeting_host_attendee_mode
    // The encode size last asked of the stream whose frame index is the position.
    std::array<std::atomic<uint32_t>, 36> sndEncodeW{};
    std::array<std::atomic<uint32_t>, 36> sndEncodeH{};
    void recordEncodeSize(int frameIndex, uint32_t width, uint32_t height)
    {
        if (frameIndex < 0 || frameIndex >= 36) return;
        sndEncodeW[size_t(frameIndex)] = width;
        sndEncodeH[size_t(frameIndex)] = height;
    }

    void setOnLayoutApplied(std::function<void(int mode)> hook);
    std::function<void(int mode)> onLayoutApplied() const;

private:
    mutable std::mutex lock_;
    std::function<void(int mode)> onLayoutApplied_;
};

}  // namespace lumoro::videoengine
