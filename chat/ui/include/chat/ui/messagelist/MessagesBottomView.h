#pragma once
// The composer bar under the message list: in its normal state (0) one
// input line and a send button; in the selection state (1) the strip of
// the picked messages' actions, whose count it shows. Return in the input
// or a click on the send button runs the send callback.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/PushButton.h"
#include "platform/ui/TextField.h"
#include "chat/ui/messagelist/VoiceRecordButton.h"
#include "schema/Schema.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVPopover;

class MessagesBottomView : public OVView {
public:
    static constexpr double kHeight = 58;
    using OVView::OVView;
    void initialize() override;

    void setSendCallback(std::function<void()> callback) { send_ = std::move(callback); }
    // Runs when the user changes the input and its text, trimmed, is not empty.
    void setTypingCallback(std::function<void()> callback) { typing_ = std::move(callback); }
    void inputDidChange();
    // The attach button: the screen lets the user choose files to send.
    void setAttachCallback(std::function<void()> callback) { attach_ = std::move(callback); }
    const std::shared_ptr<plat::PushButton>& attachButton() const { return attachButton_; }
    // A paste into the input: true when the callback took the pasteboard
    // (files, a picture); otherwise the input pastes the text.
    void setPasteCallback(std::function<bool()> callback) { paste_ = std::move(callback); }
    bool pasteTaken() { return paste_ && paste_(); }
    // The smile button: the process's emoji picker in a popover over it;
    // a picked emoji goes into the input at the insertion point.
    void showEmoji();
    void insertEmoji(const std::string& emoji);
    const std::shared_ptr<plat::PushButton>& smileButton() const { return smileButton_; }
    int32_t state() const { return state_; }
    void setState(int32_t state, bool animated);
    void setStateBottom(int32_t state) { setState(state, false); }
    // A recording in progress ends unsent when the conversation changes.
    void setDialog(std::shared_ptr<TL_conversation> dialog);
    const std::shared_ptr<TL_conversation>& dialog() const { return dialog_; }

    void setInputMessageString(const std::string& text, bool disableAnimations);
    std::string inputMessageString() const;
    void setSectedMessagesCount(uint64_t count);
    // The selection strip's delete button (enabled while something is picked).
    void setDeleteCallback(std::function<void()> callback) { delete_ = std::move(callback); }
    const std::shared_ptr<plat::PushButton>& deleteButton() const { return deleteButton_; }
    uint64_t selectedCount() const { return selectedCount_; }
    // Puts the keyboard focus into the input when the bar is in a window.
    bool becomeFirstResponder() override;
    void sendButtonAction();

    const std::shared_ptr<plat::TextField>& input() const { return input_; }
    const std::shared_ptr<plat::PushButton>& sendButton() const { return sendButton_; }
    const std::shared_ptr<VoiceRecordButton>& recordButton() const { return recordButton_; }
    void setFrame(const plat::Rect& frame) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    void place();
    std::function<void()> send_;
    std::function<void()> typing_;
    std::function<void()> attach_;
    std::function<bool()> paste_;
    std::shared_ptr<TL_conversation> dialog_;
    std::shared_ptr<plat::TextField> input_;
    std::shared_ptr<plat::PushButton> sendButton_;
    std::shared_ptr<plat::PushButton> smileButton_;
    std::shared_ptr<plat::PushButton> attachButton_;
    std::shared_ptr<VoiceRecordButton> recordButton_;
    std::shared_ptr<OVPopover> emojiPopover_;
    std::shared_ptr<plat::TextField> countLabel_;
    std::shared_ptr<plat::PushButton> deleteButton_;
    std::function<void()> delete_;
    int32_t state_ = 0;
    uint64_t selectedCount_ = 0;
};

}  // namespace lumoro
