#pragma once
// A screen recorder as the call screen drives it, with the button that
// shows it; monitoring/'s RTScreenRecorder fits it. The call screen makes
// neither itself: whoever gives it one (`CallViewController::setRecorder`)
// gives the button too.

namespace lumoro {

class CallScreenRecording {
public:
    virtual ~CallScreenRecording() = default;
    virtual bool isRecording() const = 0;
    virtual bool startRecording() = 0;
    virtual bool stopRecording() = 0;
};

}  // namespace lumoro
