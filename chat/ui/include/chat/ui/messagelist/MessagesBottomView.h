#pragma once
// The composer bar under the message list. Four states, one view each:
// 0 normal (attach button, the growing input with the emoji button at its
// right end, the send button while the input holds text or the record
// button while it is empty), 1 selection (delete, the count of the picked
// messages, forward), 2 a secret chat whose key is not yet agreed and 3 a
// group chat that cannot be written to (one grey line: the conversation's
// blocked text). A request for state 0 turns into 2 or 3 by itself.
//
// The bar sends nothing itself: its host (the conversation screen) gets
// every action through the callbacks, and is told the bar's height (the
// input's height plus 24, made even: 58 for one line, at most 324) so that
// it lays the list out above. Return or Ctrl-Return sends by the user's
// settings (flag 128: Return sends, 256: Ctrl-Return sends); the other one
// breaks the line. Holding the record button records a voice message, sent
// when the mouse is released over the bar.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chat/ui/messagelist/MesssageInputGrowingTextView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextField.h"
#include "schema/Schema.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/animation/OVCircleLayer.h"
#include "uikit/controls/OVButton.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class BlockAlert;
class OVMenuPopover;
class OVPopover;
class SVTimer;
class ComposerDelegate;

class MessagesBottomView : public OVView {
public:
    static constexpr double kHeight = 58;
    static constexpr int32_t kReturnSendsFlag = 128;
    static constexpr int32_t kCommandReturnSendsFlag = 256;
    enum State : int32_t { BottomStateNormal = 0, BottomStateSelection = 1, BottomStateSecretPending = 2, BottomStateCannotSend = 3 };
    // The recording's one-second tick: makes a repeating timer running
    // `tick`; tests hand in their own clock.
    using RecordTimerMaker = std::function<std::shared_ptr<SVTimer>(std::function<void()> tick)>;
    using ImageCallback = std::function<void(const std::optional<std::string>& path, const std::optional<std::string>& data)>;

    using OVView::OVView;
    ~MessagesBottomView() override;
    void initialize() override;

    // ---- The host's callbacks ----
    void setSendCallback(std::function<void()> callback) { send_ = std::move(callback); }
    // Runs when the input changes and its text, trimmed, is not empty.
    void setTypingCallback(std::function<void()> callback) { typing_ = std::move(callback); }
    // The attach menu's "Local Picture": the host lets the user choose pictures.
    void setAttachCallback(std::function<void()> callback) { attach_ = std::move(callback); }
    // The camera's still, as PNG data without a path.
    void setImageCallback(ImageCallback callback) { image_ = std::move(callback); }
    // A paste into the input: true when the callback took the pasteboard
    // (files, a picture); otherwise the input pastes the text.
    void setPasteCallback(std::function<bool()> callback) { paste_ = std::move(callback); }
    bool pasteTaken() { return paste_ && paste_(); }
    // The bar's new height, animated when the input shrank because it was emptied.
    void setHeightCallback(std::function<void(int32_t height, bool animated)> callback) { height_ = std::move(callback); }
    void setDeleteCallback(std::function<void()> callback) { delete_ = std::move(callback); }
    void setForwardCallback(std::function<void()> callback) { forward_ = std::move(callback); }

    // ---- State ----
    int32_t state() const { return stateBottom_; }
    int32_t stateBottom() const { return stateBottom_; }
    void setState(int32_t state, bool animated);
    void setStateBottom(int32_t state) { setState(state, false); }
    // Ends a recording as a release would; a secret chat's key state drives
    // the bar from here on. Applies no state otherwise.
    void setDialog(std::shared_ptr<TL_conversation> dialog);
    const std::shared_ptr<TL_conversation>& dialog() const { return dialog_; }
    bool forwardEnabled() const { return forwardEnabled_; }
    void setForwardEnabled(bool enabled);
    void setSectedMessagesCount(uint64_t count);
    uint64_t selectedCount() const { return selectedCount_; }
    // A user was blocked or unblocked: a one-to-one conversation checks again.
    void didChangeBlockedUser();

    // ---- Text ----
    void setInputMessageString(const std::string& text, bool disableAnimations);
    std::string inputMessageString() const;
    void insertEmoji(const std::string& emoji);
    void sendButtonAction();
    // The input's text changed (the growing delegate's text change).
    void inputDidChange();
    // Return (false) or Ctrl-Return (true): whether it sent.
    bool commandOrControlPressed(bool isCommandPressed);
    // The input's new height; the bar follows in state 0.
    void inputHeightChanged(int32_t height, bool cleared);
    // In state 0 the input takes the keyboard; otherwise it gives it up.
    bool becomeFirstResponder() override;

    // ---- Menus ----
    // The pointer entered the attach button: the attach menu above it.
    void attachButtonPressed();
    plat::MenuPtr attachMenu();
    // The camera's still (at most 640 by 640) goes to the host; false when
    // there is no camera.
    bool takePhoto();
    // The pointer entered the emoji button: the picker above it.
    void smileButtonClick();
    void showEmoji() { smileButtonClick(); }
    // The pointer left the emoji button: the picker closes once the pointer
    // has stayed off both it and the button for the hover delay.
    void smileHoverExit();

    // ---- Recording ----
    void startRecord();
    // Ends a recording: sent when `pointerInWindow` lies over the bar.
    void stopRecord(std::optional<plat::Point> pointerInWindow);
    void recordAudioMouseEntered();
    void recordAudioMouseExited();
    void setRecordHelperStringValue(const std::string& text);
    void tellNoMicrophone();
    bool isRecording() const { return recordCircleLayer_ && !recordCircleLayer_->isHidden(); }
    int32_t recordTime() const { return recordTime_; }
    void setRecordTimerMaker(RecordTimerMaker maker) { recordTimerMaker_ = std::move(maker); }
    const std::shared_ptr<SVTimer>& recordTimer() const { return recordTimer_; }
    // The alert that told of no sound device, once one was shown.
    const std::shared_ptr<BlockAlert>& noMicrophoneAlert() const { return noMicrophoneAlert_; }

    // ---- Views ----
    const std::shared_ptr<OVView>& normalView();
    const std::shared_ptr<OVView>& actionsView();
    const std::shared_ptr<OVView>& secretInfoView();
    const std::shared_ptr<MesssageInputGrowingTextView>& input() const { return inputMessageTextField_; }
    const std::shared_ptr<OVButton>& sendButton() const { return sendButton_; }
    const std::shared_ptr<OVImageButton>& attachButton() const { return attachButton_; }
    const std::shared_ptr<OVImageButton>& smileButton() const { return smileButton_; }
    const std::shared_ptr<OVImageButton>& recordButton() const { return recordAudioButton_; }
    const std::shared_ptr<OVTextButton>& deleteButton() const { return deleteButton_; }
    const std::shared_ptr<OVTextButton>& forwardButton() const { return forwardButton_; }
    const std::shared_ptr<OVTextButton>& messagesSelectedCount() const { return messagesSelectedCount_; }
    const std::shared_ptr<plat::TextField>& encryptedStateTextField() const { return encryptedStateTextField_; }
    const std::shared_ptr<OVCircleLayer>& recordCircleLayer() const { return recordCircleLayer_; }
    const std::shared_ptr<OVTextLayer>& recordDurationLayer() const { return recordDurationLayer_; }
    const std::shared_ptr<OVTextLayer>& recordHelpLayer() const { return recordHelpLayer_; }
    const std::shared_ptr<OVMenuPopover>& menuPopover() const { return menuPopover_; }
    const std::shared_ptr<OVPopover>& smilePopover() const { return smilePopover_; }

    void mouseEntered(const plat::Event& e) override;
    void mouseExited(const plat::Event& e) override;
    void updateTrackingAreas() override;
    void drawRect(const plat::Rect& dirty) override;

private:
    std::shared_ptr<MessagesBottomView> self();
    // Adds `view` hidden: a state view shows only when its state is applied.
    void addHidden(const std::shared_ptr<plat::View>& view);
    void buildNormalButtons(const std::shared_ptr<OVView>& view, plat::Size bar);
    void buildInput(const std::shared_ptr<OVView>& view, plat::Size bar);
    void buildRecordLayers(const std::shared_ptr<OVView>& view, plat::Size bar);
    int32_t effectiveState(int32_t requested) const;
    void showStateView(const std::shared_ptr<OVView>& target, bool animated);
    void watchSecretChat();
    void setSendButtonLook(bool hasText, bool sendable);
    void endRecordingLook();
    void setRecordLevel(float level);

    std::function<void()> send_;
    std::function<void()> typing_;
    std::function<void()> attach_;
    ImageCallback image_;
    std::function<bool()> paste_;
    std::function<void(int32_t, bool)> height_;
    std::function<void()> delete_;
    std::function<void()> forward_;

    bool forwardEnabled_ = true;
    int32_t stateBottom_ = 0;
    bool stateApplied_ = false;
    std::shared_ptr<TL_conversation> dialog_;
    std::shared_ptr<OVView> actionsView_;
    std::shared_ptr<OVView> normalView_;
    std::shared_ptr<OVView> secretInfoView_;
    std::shared_ptr<OVView> shownView_;
    std::shared_ptr<MesssageInputGrowingTextView> inputMessageTextField_;
    std::shared_ptr<ComposerDelegate> inputDelegate_;
    std::shared_ptr<OVImageButton> attachButton_;
    std::shared_ptr<OVImageButton> smileButton_;
    std::shared_ptr<OVButton> sendButton_;
    std::shared_ptr<SVTimer> recordTimer_;
    // Tells the user that no sound device records, while it is up.
    std::shared_ptr<BlockAlert> noMicrophoneAlert_;
    RecordTimerMaker recordTimerMaker_;
    int32_t recordTime_ = 0;
    std::shared_ptr<OVImageButton> recordAudioButton_;
    std::shared_ptr<OVCircleLayer> recordCircleLayer_;
    plat::Point recordCircleCentre_;
    std::shared_ptr<OVTextLayer> recordDurationLayer_;
    std::shared_ptr<OVTextLayer> recordHelpLayer_;
    std::shared_ptr<OVTextButton> deleteButton_;
    std::shared_ptr<OVTextButton> messagesSelectedCount_;
    std::shared_ptr<OVTextButton> forwardButton_;
    std::shared_ptr<plat::TextField> encryptedStateTextField_;
    std::shared_ptr<OVPopover> smilePopover_;
    std::shared_ptr<OVMenuPopover> menuPopover_;
    plat::TrackingAreaPtr trackingArea_;
    uint64_t selectedCount_ = 0;
    uint64_t secretHash_ = 0;
    bool settingText_ = false;
};

}  // namespace lumoro
