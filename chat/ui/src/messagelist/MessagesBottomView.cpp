#include "chat/ui/messagelist/MessagesBottomView.h"

#include <algorithm>
#include <cmath>

#include "foundation/LocalizedStringTable.h"
#include "foundation/StringUtils.h"
#include "platform/core/Log.h"
#include "platform/ui/FieldEditor.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/EmojiPicker.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"

namespace lumoro {

namespace {
// The input tells the bar of the user's changes.
class ComposerField : public plat::TextField {
public:
    explicit ComposerField(MessagesBottomView* bar) : bar_(bar) {}
    void textDidChange() override { bar_->inputDidChange(); }
    bool controlTextViewDoCommandBySelector(plat::FieldEditor& editor, const std::string& selector) override {
        if (selector == "paste:" && bar_->pasteTaken()) return true;
        return plat::TextField::controlTextViewDoCommandBySelector(editor, selector);
    }

private:
    MessagesBottomView* bar_;
};
}  // namespace

void MessagesBottomView::inputDidChange() {
    if (typing_ && !trim(inputMessageString()).empty()) typing_();
}

void MessagesBottomView::showEmoji() {
    std::shared_ptr<EmojiPicker> picker = EmojiPicker::instance();
    auto content = picker ? picker->viewController() : nullptr;
    if (!content) {
        LUM_LOG_ERROR("no emoji picker is installed");
        return;
    }
    std::weak_ptr<MessagesBottomView> weak = std::static_pointer_cast<MessagesBottomView>(shared_from_this());
    picker->setInsertEmoji([weak](const std::string& emoji) {
        if (auto self = weak.lock()) self->insertEmoji(emoji);
    });
    if (auto previous = content->popover(); previous && previous->isShown()) previous->close();
    emojiPopover_ = OVPopover::make(content);
    emojiPopover_->showRelativeToRect(smileButton_->bounds(), *smileButton_, plat::RectEdge::MaxY);
    picker->showPopovers();
}

void MessagesBottomView::insertEmoji(const std::string& emoji) {
    if (auto* editor = input_->currentEditor()) editor->insertText(emoji);
    else input_->setStringValue(input_->stringValue() + emoji);
}

void MessagesBottomView::initialize() {
    setBackgroundColor(plat::Color::rgb255(250, 250, 250));
    input_ = std::make_shared<ComposerField>(this);
    input_->setPlaceholderAttributedString(plat::AttributedString(LocalizedStringTable::lookup("Messages.Input.Placeholder")));
    input_->setAction([this] { sendButtonAction(); });
    addSubview(input_);
    sendButton_ = std::make_shared<plat::PushButton>();
    sendButton_->setTitle(LocalizedStringTable::lookup("Messages.Send"));
    sendButton_->setAction([this] { sendButtonAction(); });
    addSubview(sendButton_);
    smileButton_ = std::make_shared<plat::PushButton>();
    smileButton_->setTitle("\u263A");
    smileButton_->setAction([this] { showEmoji(); });
    addSubview(smileButton_);
    attachButton_ = std::make_shared<plat::PushButton>();
    attachButton_->setTitle("+");
    attachButton_->setAction([this] {
        if (attach_) attach_();
    });
    addSubview(attachButton_);
    recordButton_ = std::make_shared<VoiceRecordButton>();
    addSubview(recordButton_);
    countLabel_ = std::make_shared<plat::TextField>();
    countLabel_->setEditable(false);
    countLabel_->setSelectable(false);
    countLabel_->setBordered(false);
    countLabel_->setDrawsBackground(false);
    countLabel_->setHidden(true);
    addSubview(countLabel_);
    deleteButton_ = std::make_shared<plat::PushButton>();
    deleteButton_->setTitle(LocalizedStringTable::lookup("Delete"));
    deleteButton_->setAction([this] {
        if (delete_ && selectedCount_ > 0) delete_();
    });
    deleteButton_->setHidden(true);
    addSubview(deleteButton_);
    place();
}

void MessagesBottomView::setState(int32_t state, bool) {
    state_ = state == 0 ? 0 : 1;
    input_->setHidden(state_ != 0);
    smileButton_->setHidden(state_ != 0);
    attachButton_->setHidden(state_ != 0);
    sendButton_->setHidden(state_ != 0);
    recordButton_->setHidden(state_ != 0);
    countLabel_->setHidden(state_ == 0 || selectedCount_ == 0);
    deleteButton_->setHidden(state_ == 0);
    deleteButton_->setEnabled(selectedCount_ > 0);
}

void MessagesBottomView::setDialog(std::shared_ptr<TL_conversation> dialog) {
    if (dialog != dialog_ && recordButton_) recordButton_->cancelRecording();
    dialog_ = std::move(dialog);
}

void MessagesBottomView::setInputMessageString(const std::string& text, bool) { input_->setStringValue(text); }

std::string MessagesBottomView::inputMessageString() const { return input_->stringValue(); }

void MessagesBottomView::setSectedMessagesCount(uint64_t count) {
    selectedCount_ = count;
    countLabel_->setHidden(count == 0 || state_ == 0);
    deleteButton_->setEnabled(count > 0);
    if (count == 0) return;
    countLabel_->setStringValue(std::to_string(count));
    countLabel_->sizeToFit();
    const plat::Rect b = bounds();
    const plat::Size size = countLabel_->frame().size;
    countLabel_->setFrameOrigin({std::round((b.width() - size.width) / 2), std::round((b.height() - size.height) / 2)});
}

bool MessagesBottomView::becomeFirstResponder() {
    auto* w = window();
    if (!w) return true;
    const bool had = w->firstResponder() == input_.get();
    // Typed keys reach the input from here on (process tests type after this line).
    if (w->makeFirstResponder(input_.get()) && !had) LUM_LOG_INFO("the composer has the keyboard");
    return true;
}

void MessagesBottomView::sendButtonAction() {
    if (send_) send_();
}

void MessagesBottomView::setFrame(const plat::Rect& frame) {
    OVView::setFrame(frame);
    place();
}

void MessagesBottomView::place() {
    if (!input_) return;
    const plat::Rect b = bounds();
    smileButton_->setFrame({{16, 17}, {26, 24}});
    input_->setFrame({{48, 17}, {std::max(40.0, b.width() - 228), 24}});
    attachButton_->setFrame({{b.width() - 172, 15}, {30, 28}});
    recordButton_->setFrame({{b.width() - 138, 15}, {30, 28}});
    sendButton_->setFrame({{b.width() - 100, 15}, {80, 28}});
    deleteButton_->setFrame({{b.width() - 100, 15}, {80, 28}});
}

void MessagesBottomView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    if (auto* context = plat::GraphicsContext::current())
        context->fillRect({{0, bounds().height() - 1}, {bounds().width(), 1}}, plat::Color::rgb255(228, 228, 228));
}

}  // namespace lumoro
