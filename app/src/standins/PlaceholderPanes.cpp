/*
 * Provides simple left and right panes for the main window. The left one shows a title, an unread
 * badge and a notice, and only logs requests for new chats. The right one is driven by two pieces
 * of state, the open conversation and whether its user page is showing; the methods change these
 * and then call refresh, which brings the title, notice and input field into line. The fields
 * exist only once loadView has run, so methods that can be called earlier either load the view or
 * check first.
 */
#include "app/standins/PlaceholderPanes.h"

#include "app/AppDelegate.h"
#include "app/neighbours/ShellChat.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

namespace {

constexpr double kMargin = 16;

std::shared_ptr<plat::TextField> label(const std::string& text, double size, plat::Color color) {
    auto field = OVTextField::defaultTextField();
    field->setBezeled(false);
    field->setFont(plat::Font::named("HelveticaNeue", size));
    field->setTextColor(color);
    field->setStringValue(text);
    return field;
}

std::shared_ptr<OVView> rootView(plat::Rect frame, plat::Color background) {
    auto view = OVView::make(frame);
    view->setBackgroundColor(background);
    return view;
}

}  // namespace

// ---- left ----

void PlaceholderLeftPane::loadView() {
    const plat::Rect frame = frameInit();
    auto view = rootView(frame, plat::Color::rgb255(246, 246, 246));
    auto title = label(LocalizedStringTable::lookup("Conversations.Title"), 17, plat::Color::black());
    // In a pane 600 high the title starts at y 556 and is 24 high, which leaves 20 to the MaxY
    // edge. The flexible MinY margin keeps that distance when the pane is resized.
    title->setFrame({kMargin, frame.height() - 44, frame.width() - 2 * kMargin, 24});
    title->setAutoresizingMask(plat::Autoresizing::MinYMargin | plat::Autoresizing::WidthSizable);
    badge_ = label({}, 12, plat::Color::rgb255(0, 155, 217));
    badge_->setFrame({kMargin, frame.height() - 66, frame.width() - 2 * kMargin, 18});
    badge_->setAutoresizingMask(plat::Autoresizing::MinYMargin | plat::Autoresizing::WidthSizable);
    auto notice = label(LocalizedStringTable::lookup("Conversations.Empty"), 13, plat::Color::rgb255(150, 150, 150));
    notice->setFrame({kMargin, frame.height() / 2, frame.width() - 2 * kMargin, 20});
    notice->setAutoresizingMask(plat::Autoresizing::MinYMargin | plat::Autoresizing::MaxYMargin);
    view->addSubview(title);
    view->addSubview(badge_);
    view->addSubview(notice);
    setView(view);
}

void PlaceholderLeftPane::newMessage(std::any) { LUM_LOG_INFO("the new-message screen comes with the contacts list"); }
void PlaceholderLeftPane::newGroup(std::any) { LUM_LOG_INFO("the new-group screen comes with the contacts list"); }
void PlaceholderLeftPane::newSecretChat(std::any) { LUM_LOG_INFO("the secret-chat screen comes with the contacts list"); }

void PlaceholderLeftPane::setUnreadCount(int count) {
    unread_ = count;
    // The badge doesn't exist before loadView; until then only the number is kept.
    if (!badge_) return;
    badge_->setStringValue(count > 0 ? std::to_string(count) : std::string());
}

// ---- right ----

void PlaceholderRightPane::loadView() {
    const plat::Rect frame = frameInit();
    auto view = rootView(frame, plat::Color::white(1));
    title_ = label({}, 17, plat::Color::black());
    title_->setFrame({kMargin, frame.height() - 44, frame.width() - 2 * kMargin, 24});
    title_->setAutoresizingMask(plat::Autoresizing::MinYMargin | plat::Autoresizing::WidthSizable);
    notice_ = label(LocalizedStringTable::lookup("Conversation.NotSelected"), 14, plat::Color::rgb255(150, 150, 150));
    notice_->setFrame({kMargin, frame.height() / 2, frame.width() - 2 * kMargin, 22});
    notice_->setAlignment(plat::TextAlignment::Center);
    notice_->setAutoresizingMask(plat::Autoresizing::MinYMargin | plat::Autoresizing::MaxYMargin |
                                 plat::Autoresizing::WidthSizable);
    input_ = std::make_shared<plat::TextField>(plat::Rect(kMargin, kMargin, frame.width() - 2 * kMargin, 26));
    input_->setBordered(true);
    input_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::MaxYMargin);
    input_->setAction([this] { sendInput(); });
    view->addSubview(title_);
    view->addSubview(notice_);
    view->addSubview(input_);
    setView(view);
    // Has to follow setView, because refresh does nothing while no view is loaded. It also brings
    // in a conversation that was chosen before the view existed.
    refresh();
}

void PlaceholderRightPane::refresh() {
    if (!isViewLoaded()) return;
    const bool open = conversation_.has_value();
    // A user without a name is titled by phone number.
    title_->setStringValue(open ? (conversation_->name.empty() ? conversation_->phone : conversation_->name)
                                : std::string());
    // With nothing open, only the notice shows; with a conversation, only the input; on the user
    // page, the notice again, under the user's title.
    notice_->setHidden(open && !userPage_);
    input_->setHidden(!open || userPage_);
}

void PlaceholderRightPane::showConversation(const ChatUserRef& user, std::any) {
    // Showing the same user again keeps a half-typed text and merely leaves the user page. A
    // different id replaces the conversation and clears the input, for which the view must be
    // loaded first.
    if (!conversation_ || conversation_->id != user.id) {
        conversation_ = user;
        (void)view();
        input_->setStringValue({});
    }
    userPage_ = false;
    refresh();
}

void PlaceholderRightPane::setStringValueToTextField(const std::string& text) {
    // Without a conversation the text is dropped, since the input field is hidden then.
    if (!conversation_) return;
    (void)view();
    input_->setStringValue(text);
}

std::string PlaceholderRightPane::inputText() const { return input_ ? input_->stringValue() : std::string(); }

void PlaceholderRightPane::drop() {
    conversation_.reset();
    userPage_ = false;
    // May run before the view has been loaded, when there is no field to clear.
    if (input_) input_->setStringValue({});
    refresh();
}

void PlaceholderRightPane::showNotSelectedDialog() { drop(); }

void PlaceholderRightPane::showUserInfoPage(const ChatUserRef& user) {
    conversation_ = user;
    userPage_ = true;
    refresh();
}

void PlaceholderRightPane::navigationGoBack() {
    if (userPage_) {
        // Only the user page is left; the conversation behind it stays open.
        userPage_ = false;
        refresh();
    }
}

void PlaceholderRightPane::sendInput() {
    if (!conversation_ || input_->stringValue().empty()) return;
    AppDelegate* delegate = AppDelegate::shared();
    ShellChat* chat = delegate ? delegate->context().chat : nullptr;
    // The typed text is cleared only when the chat reports that it was sent. With no delegate, no
    // chat or a failed send, it stays for another try.
    if (chat && chat->sendText(*conversation_, input_->stringValue())) input_->setStringValue({});
}

}  // namespace lumoro
