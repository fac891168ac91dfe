#pragma once
// The commands of session-control records (kind 0) and of remote-control
// records (kind 1). Values and texts of each are told where they are sent
// and handled (SessionControl).

#include <cstdint>

namespace lumoro::videoengine {

enum ControlCommand : uint16_t {
    kEncodeSizeCommand = 0,
    kStreamInfoRequest = 3,
    kStreamInfoResponse = 4,
    kShowStreamRequest = 5,
    kLayoutStyleCommand = 9,
    kPresenterRequest = 11,
    kPresenterResponse = 12,
    kParticipantRequest = 13,
    kParticipantNotice = 14,
    kSwitchUpstream = 15,
    kEncodeSizeRequest = 17,
    kVideoCount = 19,
    kLabelCommand = 21,
    kCallAction = 23,
    kVideoFormat = 24,
    kResetCommand = 25,
    kSubStreamExit = 26,
};

enum RemoteControlCommand : uint16_t {
    kRemoteControlRequest = 0,
    kRemoteControlAnswer = 1,
    kRemoteControlMouse = 2,
    kRemoteControlKey = 3,
};

}  // namespace lumoro::videoengine
