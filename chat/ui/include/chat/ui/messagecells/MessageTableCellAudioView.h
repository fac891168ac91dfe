#pragma once
// The cell of a voice message: a play/pause button, a thin bar with a knob
// that a press or a drag on it moves (seeking), and the played time beside
// the total. One voice message plays at a time in the whole program: the
// cells share one current player, and starting another message stops the
// one that plays, whose item resets itself and, when its cell still shows
// it, that cell.
//
// The cell never waits on the players' queue: its 60 Hz tick asks the queue
// for the position and the length and draws what the reply brings, one
// question at a time.

#include <memory>
#include <string>

#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/MessageTableItemAudio.h"

namespace lumoro {

class OVImageButton;
class OVTextField;
class SVTimer;

class MessageTableCellAudioView : public MessageTableCellContainerView, public VoiceMessageCell {
public:
    // Cell states: the file present, sending, cancelled, downloading, absent.
    enum CellState : int32_t { Present = 2, Sending = 4, Cancelled = 8, Downloading = 16, Absent = 32 };
    static constexpr double kTickSeconds = double(1.0f / 60.0f);

    explicit MessageTableCellAudioView(plat::Rect frame = {});
    ~MessageTableCellAudioView() override;

    // Stops the voice message that plays, wherever it is shown.
    static void stop();
    // The one player of all voice cells, or none.
    static std::shared_ptr<SVAudioPlayer> currentPlayer();

    void setItem(const MessageTableItemPtr& item) override;
    std::shared_ptr<MessageTableItemAudio> audioItem() const;

    void play(double position);
    void pause();
    void startTimer();
    // The end of this cell's item's playback.
    void stopPlayer();
    bool hasTimer() const { return progressTimer_ != nullptr; }

    void setCurrentTime(double seconds);
    double currentTime() const { return currentTime_; }
    // The bar: 30 points a second of a schema message's length, 160 to 205.
    float progressWidth() const;
    plat::Rect progressRect() const;
    // The press area: the bar widened 3 points up and down.
    plat::Rect seekRect() const;
    void changeTime(plat::Point point, plat::Rect rect);

    void setCellState(int32_t state);
    int32_t cellState() const { return cellState_; }
    void updateCellState();
    void setStateTextFieldString(const std::string& text);

    const std::shared_ptr<OVImageButton>& playerButton() const { return playerButton_; }
    const std::shared_ptr<OVTextField>& durationView() const { return durationView_; }
    const std::shared_ptr<OVTextField>& stateTextField() const { return stateTextField_; }
    bool acceptTimeChanger() const { return acceptTimeChanger_; }
    // The name of the button's picture now ("VoiceMessagePlay", "VoiceMessagePause", ...).
    const std::string& buttonImage() const { return buttonImage_; }
    // The length the last reply of the players' queue gave, else the item's.
    double knownDuration() const;
    // How many position questions went to the players' queue.
    uint64_t positionQuestions() const { return questions_; }

    void voiceItemFinished(const MessageTableItemAudio& item) override;
    // One step of the progress timer: asks the players' queue for the
    // position, without waiting for the answer.
    void tick();

    void mouseDown(const plat::Event& e) override;
    void mouseDragged(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;

protected:
    void drawContent(const plat::Rect& rect) override;

private:
    void buttonClicked();
    void askPosition();
    void positionArrived(const std::shared_ptr<SVAudioPlayer>& player, double position, double duration);
    void dropTimer();
    void showDuration();
    // The played time and the total, while the cell's message plays or is paused.
    void showPlayedTime();
    bool playsThisItem() const;

    std::shared_ptr<OVImageButton> playerButton_;
    std::shared_ptr<OVTextField> durationView_;
    std::shared_ptr<OVTextField> stateTextField_;
    std::shared_ptr<SVTimer> progressTimer_;
    std::string buttonImage_ = "VoiceMessagePlay";
    bool acceptTimeChanger_ = false;
    bool questionInFlight_ = false;
    uint64_t questions_ = 0;
    double currentTime_ = 0;
    double playerDuration_ = 0;
    int32_t cellState_ = Present;
};

}  // namespace lumoro
