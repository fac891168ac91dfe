/*
 * Fits the messages view controller into the application's conversation pane by wrapping it and
 * passing calls through. The wrapped screen_ does the work; this class converts filter names and
 * message types, and keeps its own navigation bar views equal to those of screen_. Methods that
 * need the built view call view() first, while others check isViewLoaded so that they don't build
 * it as a side effect. Forwarding has two paths, chosen by the target's wType: chat-model
 * messages, or texts of the service.
 */
#include "app/MessagesConversationScreen.h"

#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"
#include "chat/ui/messagelist/MessagesBottomView.h"
#include "chat/ui/messagelist/MesssageInputGrowingTextView.h"
#include "chat/ui/messagelist/SelectTextManager.h"
#include "uikit/controls/OVImageButton.h"

#include "chat/store/HistoryFilter.h"
#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "foundation/StringUtils.h"
#include "chat/store/HistoryFilters.h"
#include "chat/engine/UsersManager.h"
#include "platform/core/Log.h"
#include "store/lumMessage.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

namespace {
// The filter kind of a class name; the plain history for any other name.
const HistoryFilterClass* filterNamed(const std::string& name) {
    for (const HistoryFilterClass* kind : HistoryFilterClass::filingList())
        if (name == kind->name()) return kind;
    return &HistoryFilter::filterClass();
}
}  // namespace

// The links are moved into the wrapped controller, so nothing here may use them afterwards.
MessagesConversationScreen::MessagesConversationScreen(plat::Rect frame, ConversationLinks links)
    : ConversationScreen(frame), screen_(OVViewController::make<MessagesViewController>(frame, std::move(links))) {
    // The self-destruct timer menu and the panels' deletions act on this one.
    MessagesViewController::setPaneScreen(screen_);
}

// The wrapped controller's view becomes this screen's own view. Its bar views are taken after
// view() has had the chance to build them.
void MessagesConversationScreen::loadView() {
    setView(screen_->view());
    takeNavigationViews();
}

// Has to follow every step that may make screen_ swap its bar views, such as a new conversation or
// the end of a selection. The comparison avoids setting a view that is already in place.
void MessagesConversationScreen::takeNavigationViews() {
    if (leftNavigationBarView() != screen_->leftNavigationBarView())
        setLeftNavigationBarView(screen_->leftNavigationBarView());
    if (centerNavigationBarView() != screen_->centerNavigationBarView())
        setCenterNavigationBarView(screen_->centerNavigationBarView());
    if (rightNavigationBarView() != screen_->rightNavigationBarView())
        setRightNavigationBarView(screen_->rightNavigationBarView());
}

void MessagesConversationScreen::setCurrentConversation(const ConversationPtr& conversation, int32_t jump,
                                                        const std::string& filter) {
    // Asking for the view loads it if needed, so that the conversation is set on a screen that is
    // built.
    view();
    screen_->setCurrentConversation(conversation, jump, filterNamed(filter));
    takeNavigationViews();
}

void MessagesConversationScreen::setCurrentConversation1(const ConversationPtr& conversation, int32_t jump,
                                                         const std::string& filter) {
    view();
    screen_->setCurrentConversation1(conversation, jump, filterNamed(filter));
    takeNavigationViews();
}

MessageList MessagesConversationScreen::selectedMessages() const {
    MessageList picked;
    // Selected items whose message isn't a TL_localMessage are left out, so the result can be
    // shorter than the selection.
    for (const auto& item : screen_->selectedMessages())
        if (auto message = std::dynamic_pointer_cast<TL_localMessage>(item->message())) picked.push_back(message);
    return picked;
}

void MessagesConversationScreen::cancelSelectionAndScrollToBottom() {
    screen_->cancelSelectionAndScrollToBottom();
    takeNavigationViews();
}

void MessagesConversationScreen::setDidUpdatedTable(Hook hook) { screen_->setDidUpdatedTable(std::move(hook)); }

// Into a conversation of the service's own, chat-model texts go as its texts.
void MessagesConversationScreen::forwardMessages(const MessageList& messages, const ConversationPtr& target,
                                                 Completion done) {
    // With no target or nothing to forward, done hears false at once.
    if (!target || messages.empty()) {
        if (done) done(false);
        return;
    }
    if (target->wType != 0) {
        ServiceMessageList texts;
        // Messages without text are left out: of two texts and a photo without a caption, two
        // texts go on.
        for (const auto& message : messages)
            if (message && !message->message.empty()) texts.push_back(lumMessage::initTextMessageWithContent(message->message));
        forwardServiceMessages(texts, target);
        if (done) done(!texts.empty());
        return;
    }
    screen_->forwardMessages(messages, target, [done] {
        if (done) done(true);
    });
}

ServiceMessageList MessagesConversationScreen::selectedServiceMessages() const {
    return screen_->selectedServiceMessages();
}

// Sends into the conversation on screen and nowhere else, since the wrapped screen's call takes no
// target.
void MessagesConversationScreen::forwardServiceMessages(const ServiceMessageList& messages,
                                                        const ConversationPtr& target) {
    if (messages.empty()) return;
    const auto& shown = screen_->dialog();
    // The target may be another object for the same conversation, so type, remote id and local id
    // are compared when the pointers differ. All three must match.
    const bool same = shown && target &&
                      (shown == target || (shown->wType == target->wType && shown->mRemoteUUID == target->mRemoteUUID &&
                                           shown->mLocalUUID == target->mLocalUUID));
    if (!same) {
        LUM_LOG_WARN("%zu service messages not forwarded: the target is not on screen", messages.size());
        return;
    }
    screen_->forwardServiceMessages(messages);
}

// The pane's user is looked up in the chat model; one it lacks goes by the
// name and number the pane has.
void MessagesConversationScreen::shareContact(const ChatUserRef& user, const ConversationPtr& target, Completion done) {
    std::shared_ptr<SVUser> record = UsersManager::sharedManager().find(user.id);
    if (!record) {
        LUM_LOG_INFO("the shared contact %d is not among the chat's users: its card holds the name and number given",
                     user.id);
        // This record is made for the card alone and isn't added to the users manager here. The
        // whole name goes in as the first name, with an empty last name.
        auto made = TL_userContact::create(user.id, user.name, "", 0, user.phone, nullptr, nullptr);
        record = made;
    }
    screen_->shareContact(record, target, [done] {
        if (done) done(true);
    });
}

// False means that no conversation is open. True means that the file was handed over to be sent in
// turn, not that it has been sent.
bool MessagesConversationScreen::sendFile(const std::string& path, bool asDocument) {
    if (!screen_->dialog()) return false;
    screen_->sendFileInTurn(path, asDocument);
    return true;
}

// Falls back step by step: the user's trimmed name, then the user's id, and the conversation's
// remote id when no user is found.
std::string MessagesConversationScreen::nameOf(const TL_conversation& conversation) const {
    if (auto user = lumUserOf(conversation)) {
        // A user known only by number has no last name: no trailing blank.
        const std::string name = trim(user->getName());
        return name.empty() ? user->lumUserId() : name;
    }
    return conversation.mRemoteUUID;
}

void MessagesConversationScreen::setStringValueToTextField(const std::string& text) {
    // Loads the view first, because the text goes straight into the bottom bar.
    view();
    screen_->bottomView()->setInputMessageString(text, true);
}

// Reading the draft must not build the screen, so an unloaded one answers with an empty text.
std::string MessagesConversationScreen::inputText() const {
    return screen_->isViewLoaded() ? screen_->bottomView()->inputMessageString() : std::string();
}

void MessagesConversationScreen::drop() {
    if (screen_->isViewLoaded()) screen_->drop();
}

// A state that arrives before the banner exists is logged and not kept for later.
void MessagesConversationScreen::setConnectionBannerState(int state) {
    if (screen_->isViewLoaded() && screen_->banner()) screen_->setBannerState(state);
    else LUM_LOG_INFO("connection banner state %d: the conversation screen is not built yet", state);
}

// The wrapped controller's view is used here without its controller being shown in its own right,
// so the appearance calls are passed on by hand. Its bar views may change while it appears and are
// taken again afterwards.
void MessagesConversationScreen::viewWillAppear(bool animated) {
    ConversationScreen::viewWillAppear(animated);
    screen_->viewWillAppear(animated);
    takeNavigationViews();
}

void MessagesConversationScreen::viewDidAppear(bool animated) {
    ConversationScreen::viewDidAppear(animated);
    screen_->viewDidAppear(animated);
}

void MessagesConversationScreen::viewWillDisappear(bool animated) {
    ConversationScreen::viewWillDisappear(animated);
    screen_->viewWillDisappear(animated);
}

// While messages are being selected, going back ends the selection and keeps the conversation
// open; otherwise the base class handles it.
void MessagesConversationScreen::backOrClose() {
    if (screen_->state() == MessagesViewController::kStateSelection) {
        screen_->unSelectAll();
        takeNavigationViews();
        return;
    }
    ConversationScreen::backOrClose();
}

// Lists the places the keyboard can stop at, in order: message list, attach button, composer,
// emoji button, voice button. The stops hold bare pointers to the views, so they are valid just as
// long as those views live. An unloaded screen gives no stops, and one without an input field
// gives at most the list.
std::vector<KeyStop> MessagesConversationScreen::keyStops() {
    std::vector<KeyStop> stops;
    if (!screen_->isViewLoaded()) return stops;
    if (auto list = screen_->scrollView()) stops.push_back({&SelectTextManager::instance(), list.get(), "the message list"});
    const auto& bar = screen_->bottomView();
    if (!bar || !bar->input()) return stops;
    // The composer's buttons left to right around its field, each pressed by Return or Space.
    const auto button = [&stops](const std::shared_ptr<OVImageButton>& shown, const char* name) {
        // A button that is off the window, hidden itself or through a parent, or unwilling to take
        // the keyboard is skipped, so the focus can't land on something unseen.
        if (shown && shown->window() && !shown->isHiddenOrHasHiddenAncestor() && shown->acceptsFirstResponder())
            stops.push_back({shown.get(), shown.get(), name, true});
    };
    button(bar->attachButton(), "the attach button");
    stops.push_back({bar->input().get(), bar->input()->containerView().get(), "the composer"});
    button(bar->smileButton(), "the emoji button");
    button(bar->recordButton(), "the voice button");
    return stops;
}

}  // namespace lumoro
