#pragma once
// The composer bar's record button: pressing it starts a voice recording
// (the shared recorder), and the dot it draws pulses with the input level
// (scale 0.5 to 1); releasing the mouse stops it, sending the recording
// when the pointer is still over the composer bar and discarding it
// otherwise. A recording under half a second is never sent (the recorder
// sees to that).

#include "platform/ui/View.h"

namespace lumoro {

class VoiceRecordButton : public plat::View {
public:
    VoiceRecordButton();
    ~VoiceRecordButton() override;

    void mouseDown(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;

    bool isRecording() const { return recording_; }
    float level() const { return level_; }
    // Ends a recording in progress without sending it (the conversation changes).
    void cancelRecording();

private:
    void startRecording();
    void stopRecording(bool send);

    bool recording_ = false;
    float level_ = 0;
};

}  // namespace lumoro
