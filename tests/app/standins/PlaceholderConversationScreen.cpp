/*
 * Builds a title and an input line and keeps both in step with the open conversation through
 * refresh. A conversation may be loaded before the view exists: refresh does nothing until then,
 * and loadView ends with a refresh that catches up. Forwards and shared contacts are only recorded
 * and answered with true at once, while typed text goes to the chat engine, looked up afresh on
 * each use. Dropping the screen clears the conversation, selection, hook and input but keeps the
 * records and the load count.
 */
#include "PlaceholderConversationScreen.h"

#include <fstream>

#include "app/AppDelegate.h"
#include "app/RightViewController.h"
#include "chat/engine/PeerExtensions.h"
#include "platform/core/Log.h"
#include "schema/Schema.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

constexpr double kMargin = 16;

// Null when there is no app delegate or its context has no chat engine, so callers check the
// result.
ShellChat* chatEngine() {
    AppDelegate* delegate = AppDelegate::shared();
    return delegate ? delegate->context().chat : nullptr;
}

}  // namespace

void PlaceholderConversationScreen::loadView() {
    const plat::Rect frame = frameInit();
    auto view = OVView::make(frame);
    view->setBackgroundColor(plat::Color::white(1));
    title_ = OVTextField::defaultTextField();
    title_->setBezeled(false);
    title_->setFont(plat::Font::named("HelveticaNeue", 17));
    // The vertical position counts from the bottom: in a view 600 high the title spans 556 to 580.
    // Its flexible lower margin keeps it at the top when the view grows, and the input's flexible
    // upper margin keeps that one at the bottom.
    title_->setFrame({kMargin, frame.height() - 44, frame.width() - 2 * kMargin, 24});
    title_->setAutoresizingMask(plat::Autoresizing::MinYMargin | plat::Autoresizing::WidthSizable);
    input_ = std::make_shared<plat::TextField>(plat::Rect(kMargin, kMargin, frame.width() - 2 * kMargin, 26));
    input_->setBordered(true);
    input_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::MaxYMargin);
    input_->setAction([this] { sendInput(); });
    view->addSubview(title_);
    view->addSubview(input_);
    setView(view);
    // Has to come after setView, because refresh returns early while no view is loaded.
    refresh();
}

// Loading the same conversation again keeps the typed text; the comparison is by pointer, so
// another object for the same peer clears it. The hook is copied before it runs, so it may replace
// or clear hook_ without destroying itself, and it stays set for later loads.
void PlaceholderConversationScreen::load(const ConversationPtr& conversation) {
    if (conversation != dialog_) {
        dialog_ = conversation;
        if (input_) input_->setStringValue({});
    }
    ++loads_;
    refresh();
    // The first page is in the table: a waiting hook runs now.
    if (Hook hook = hook_) hook();
}

// The jump and the filter are ignored here and in setCurrentConversation1, so both do the same
// load.
void PlaceholderConversationScreen::setCurrentConversation(const ConversationPtr& conversation, int32_t,
                                                           const std::string&) {
    load(conversation);
}

void PlaceholderConversationScreen::setCurrentConversation1(const ConversationPtr& conversation, int32_t,
                                                            const std::string&) {
    load(conversation);
}

void PlaceholderConversationScreen::forwardMessages(const MessageList& messages, const ConversationPtr& target,
                                                    Completion done) {
    Forward forward{target, {}};
    // Only the ids are kept, and each message pointer must be non-null.
    for (const auto& message : messages) forward.messageIds.push_back(message->n_id);
    forwarded_.push_back(std::move(forward));
    if (done) done(true);
}

void PlaceholderConversationScreen::shareContact(const ChatUserRef& user, const ConversationPtr& target,
                                                 Completion done) {
    shared_.emplace_back(user, target);
    if (done) done(true);
}

bool PlaceholderConversationScreen::sendFile(const std::string& path, bool asDocument) {
    // The file is read whole before it counts as sent.
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    uint64_t bytes = 0;
    // The last block is usually short, which makes read fail while gcount is still above zero. A
    // file of 70000 bytes counts 65536, then 4464, and the third read gets nothing and ends the
    // loop. An empty file counts as sent with 0 bytes.
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) bytes += uint64_t(file.gcount());
    // Reaching the end sets only the eof and fail bits, so bad singles out a real read error.
    if (file.bad()) return false;
    sentFiles_.push_back({path, asDocument, bytes});
    return true;
}

std::string PlaceholderConversationScreen::nameOf(const TL_conversation& conversation) const {
    const int32_t peer = conversation.peer ? peer_id(*conversation.peer) : 0;
    switch (RightViewController::typeOf(conversation)) {
        // Group peers are negative, so the sign is turned for display: peer -42 reads "Group 42".
        case RightViewController::kGroupChat: return "Group " + std::to_string(-peer);
        case RightViewController::kBroadcast: return "Broadcast " + std::to_string(peer);
        default: break;
    }
    if (ShellChat* chat = chatEngine())
        if (auto user = chat->userWithId(peer)) return user->name.empty() ? user->phone : user->name;
    // Last resort when the engine is absent or doesn't know the user: the remote id if there is
    // one, else the bare peer number.
    return conversation.mRemoteUUID.empty() ? std::to_string(peer) : conversation.mRemoteUUID;
}

void PlaceholderConversationScreen::refresh() {
    if (!isViewLoaded()) return;
    title_->setStringValue(dialog_ ? nameOf(*dialog_) : std::string());
    input_->setHidden(!dialog_);
}

// Text is ignored while no conversation is open. Asking for the view first makes sure loadView has
// run, since input_ is null before that.
void PlaceholderConversationScreen::setStringValueToTextField(const std::string& text) {
    if (!dialog_) return;
    (void)view();
    input_->setStringValue(text);
}

std::string PlaceholderConversationScreen::inputText() const {
    return input_ ? input_->stringValue() : std::string();
}

void PlaceholderConversationScreen::drop() {
    dialog_.reset();
    selected_.clear();
    hook_ = nullptr;
    if (input_) input_->setStringValue({});
    refresh();
}

void PlaceholderConversationScreen::sendInput() {
    if (!dialog_ || !dialog_->peer || input_->stringValue().empty()) return;
    ShellChat* chat = chatEngine();
    if (!chat) return;
    const int32_t peer = peer_id(*dialog_->peer);
    // A peer the engine doesn't know is still addressed, by a user holding only the id.
    const ChatUserRef user = chat->userWithId(peer).value_or(ChatUserRef{peer, {}, {}});
    // The line is cleared only when the engine took the text, so a refused one stays for another
    // try.
    if (chat->sendText(user, input_->stringValue())) input_->setStringValue({});
}

}  // namespace lumoro
