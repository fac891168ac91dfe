/*
 * Runs the right pane as one navigation stack, onto which screens built once in loadView are
 * pushed and reused with a new subject. The show methods load the view first, since the stack and
 * the screens do not exist before that, then hide the modal panel and push. Conversations come in
 * by two roads: showByDialog compares by peer id, showByDialog1 compares service conversations by
 * wType and mRemoteUUID, and both end in openConversation. Logout and unread events arrive as
 * notifications registered under busToken_, which also tells late callbacks whether the pane still
 * lives.
 */
#include "app/RightViewController.h"

#include "app/SorvantaFirstController.h"
#include "app/Sorvanta.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/UserDialog.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "schema/Schema.h"
#include "store/sqlBase.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

// loadView fills one slot of screens_by_kind_ per entry. A kind left out here would keep a null
// pointer, which showScreen dereferences without a check.
constexpr RightScreen kCreationOrder[] = {
    RightScreen::UserInfo,      RightScreen::ChatInfo,          RightScreen::Collection,
    RightScreen::NotSelected,   RightScreen::BroadcastInfo,     RightScreen::ComposePicker,
    RightScreen::ComposeChatCreate, RightScreen::ComposeConferenceCreate, RightScreen::ComposeBroadcastList,
    RightScreen::EncryptedKey,
};
// Pushed once without animation in loadView, then cleared off the stack. NotSelected,
// BroadcastInfo and EncryptedKey are created but take no part in this round.
constexpr RightScreen kFirstPushes[] = {RightScreen::UserInfo,      RightScreen::ChatInfo,
                                        RightScreen::Collection,    RightScreen::ComposePicker,
                                        RightScreen::ComposeBroadcastList, RightScreen::ComposeChatCreate,
                                        RightScreen::ComposeConferenceCreate};

// Gives 0 for a conversation without a peer, so two such conversations look equal by this id. That
// is why showByDialog1 tells service conversations apart by wType and mRemoteUUID.
int32_t peerIdOf(const TL_conversation& conversation) {
    return conversation.peer ? peer_id(*conversation.peer) : 0;
}

// Conversations chosen in the dialog list, search or the contacts come in
// without the slide.
bool comesFromAList(const std::any& sender) {
    const OVViewController* screen = nullptr;
    // any_cast matches the exact stored type, so a sender has to be wrapped as one of these two
    // pointer types to the base class. A pointer to a derived screen matches neither, and the
    // conversation then slides in.
    if (auto* shared = std::any_cast<std::shared_ptr<OVViewController>>(&sender)) screen = shared->get();
    if (auto* raw = std::any_cast<OVViewController*>(&sender)) screen = *raw;
    if (!screen) return false;
    if (dynamic_cast<const SearchScreen*>(screen)) return true;
    const OVScreenKind kind = screen->screenKind();
    return kind == OVScreenKind::DialogList || kind == OVScreenKind::Contacts;
}

}  // namespace

RightViewController::RightViewController(plat::Rect frame, PaneScreenSource& screens, sqlBase* store)
    : OVViewController(frame), screens_(screens), store_(store) {}

// The observers were added under busToken_, so its address is enough to remove them. Blocks still
// queued hold a weak_ptr to it and do nothing once it has expired.
RightViewController::~RightViewController() { Notification::removeObserver(busToken_.get()); }

int RightViewController::typeOf(const TL_conversation& conversation) {
    // modalViewSendAction relies on this: a service conversation without a peer counts as one to
    // one and so passes the refusals for secret chats and broadcasts.
    if (!conversation.peer) return kOneToOne;
    if (isSecret(*conversation.peer)) return kSecretChat;
    if (isBroadcast(*conversation.peer)) return kBroadcast;
    if (isChat(*conversation.peer)) return kGroupChat;
    return kOneToOne;
}

void RightViewController::loadView() {
    OVViewController::loadView();
    const std::shared_ptr<OVView>& view = OVViewController::view();
    const plat::Rect box = view->bounds();
    navigation_ = OVViewController::make<OVNavigationController>(box);
    view->addSubview(navigation_->view());
    view->setBackgroundColor(plat::Color::white(1));
    view->setAutoresizesSubviews(true);
    view->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    navigation_->view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    registerForDrops();

    // The handlers capture a bare this, so they must find the token alive before touching the
    // pane. The unread handler looks inside the queued block, because the pane can go away between
    // the post and the run.
    std::weak_ptr<int> alive = busToken_;
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), LOGOUT_EVENT,
                              [this, alive](const NotificationEvent&) {
                                  if (alive.lock()) logout();
                              });
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), kOnUnreadChanged,
                              [this, alive](const NotificationEvent&) {
                                  // readArrivalsInFront may itself reset a counter, which posts
                                  // this event again. Queueing it keeps that reset out of the
                                  // delivery of the event that caused it.
                                  plat::dispatchMain([this, alive] {
                                      if (alive.lock()) readArrivalsInFront();
                                  });
                              });

    messages_ = screens_.makeConversation(box);
    // The vector is indexed by the enum's value, so EncryptedKey has to stay the last enumerator.
    // A kind placed after it would index past the end.
    screens_by_kind_.resize(size_t(RightScreen::EncryptedKey) + 1);
    for (RightScreen which : kCreationOrder) screens_by_kind_[size_t(which)] = screens_.makeScreen(which, box);

    navigation_->pushViewController(messages_, false);
    for (RightScreen which : kFirstPushes) navigation_->pushViewController(screen(which), false);
    // Drops what the first pushes left, so that the pane starts with NotSelected as the one screen
    // on the stack.
    navigation_->clear();
    navigation_->pushViewController(screen(RightScreen::NotSelected), false);
    if (plat::Window* window = view->window()) window->makeFirstResponder(nullptr);
}

// The view has to be loaded before this is called: until loadView has sized the vector, the index
// is out of range.
const std::shared_ptr<RightPaneScreen>& RightViewController::screen(RightScreen which) const {
    return screens_by_kind_[size_t(which)];
}

bool RightViewController::isInFront(RightScreen which) const {
    // Testing navigation_ first skips the lookup in the still empty vector, so a pane whose view
    // is not loaded answers false.
    return navigation_ && navigation_->currentController() == screen(which);
}

bool RightViewController::isActiveDialog() const {
    return navigation_ && messages_ && navigation_->currentController() == messages_;
}

// ---- conversations ----

bool RightViewController::showByDialog(const ConversationPtr& conversation, std::any sender) {
    return showByDialog(conversation, 0, kBaseHistoryFilter, std::move(sender));
}

bool RightViewController::showByDialog1(const ConversationPtr& conversation, std::any sender) {
    return showByDialog1(conversation, 0, kBaseHistoryFilter, std::move(sender));
}

// Returns true if the conversation was brought in, and false if it is null or already in front.
// openTarget depends on the false: it then runs the waiting forward or card itself, as no table
// update will follow.
bool RightViewController::showByDialog(const ConversationPtr& conversation, int32_t jump, const std::string& filter,
                                       std::any sender) {
    if (!conversation) return false;
    (void)view();
    const ConversationPtr& held = messages_->dialog();
    // Compared by peer id and not by pointer, so another object for the same peer counts as the
    // one in front. With peer 7 in front, a call for peer 7 with jump 120 returns false and the
    // jump is not made.
    if (isActiveDialog() && held && peerIdOf(*held) == peerIdOf(*conversation)) return false;
    return openConversation(conversation, jump, filter, sender, false);
}

// Any wType other than kServiceOneToOne goes to the conference counter, so callers check for the
// service types first.
bool RightViewController::resetServiceUnread(const TL_conversation& conversation) {
    if (!store_) return false;
    if (conversation.wType == kServiceOneToOne)
        return store_->resetSummaryHasRead(conversation.mLocalUUID, conversation.mRemoteUUID);
    return store_->resetConfMessageSummaryHasRead(conversation.mLocalUUID, conversation.mRemoteUUID);
}

// Has to read the same counters that resetServiceUnread clears. Otherwise readArrivalsInFront
// would find a count above zero after its own reset and go round again on the event this posts.
int32_t RightViewController::serviceUnread(const TL_conversation& conversation) {
    if (!store_) return 0;
    if (conversation.wType == kServiceOneToOne) {
        auto summary = store_->getSummaryMessageWithLocalAndRemoteUUid(conversation.mLocalUUID, conversation.mRemoteUUID);
        // Despite its name, hasRead is used as the number of unread messages; a conversation
        // without a summary has none.
        return summary ? summary->hasRead : 0;
    }
    return store_->getConfSummery(conversation.mLocalUUID, conversation.mRemoteUUID);
}

// Marks messages as read while the user is looking at them: the conversation is in front, no modal
// panel covers it and the window is key. If one of these fails, the count is left as it is.
void RightViewController::readArrivalsInFront() {
    if (!isActiveDialog() || isModalViewActive()) return;
    // Held by value, so that the dialog stays alive even if an observer of the notifications below
    // changes what the screen holds.
    const ConversationPtr conversation = messages_->dialog();
    if (!conversation) return;
    const int wType = conversation->wType;
    if (wType != kServiceOneToOne && wType != kServiceConference && wType != kServiceGroup) return;
    plat::Window* window = isViewLoaded() ? view()->window() : nullptr;
    if (!window || !window->isKeyWindow()) return;
    // Only a count above zero is reset: the reset's own unread event finds none.
    if (serviceUnread(*conversation) <= 0) return;
    // The dialog's field and the store are both zeroed before the badge notification, so an
    // observer that counts again does not pick up the old number.
    conversation->unread_count = 0;
    resetServiceUnread(*conversation);
    Notification::performObject(DIALOG_BADGE_UNREADCOUNT_CHANGED);
    // The list's row holds a dialog of its own, made from the store: its rows are made again.
    Notification::performObject(WHATSUP_UPDATE);
    LUM_LOG_INFO("the arrivals in the conversation in front are read");
}

// For service conversations the unread count is cleared even when the conversation is already in
// front and the answer is false. Other conversations skip that whole block, including the check
// for being in front, and go straight to openConversation.
bool RightViewController::showByDialog1(const ConversationPtr& conversation, int32_t jump, const std::string& filter,
                                        std::any sender) {
    if (!conversation) return false;
    (void)view();
    const int wType = conversation->wType;
    if (wType == kServiceOneToOne || wType == kServiceConference || wType == kServiceGroup) {
        conversation->unread_count = 0;
        Notification::performObject(DIALOG_BADGE_UNREADCOUNT_CHANGED);
        // The store posts ONUNREADCHANGED once the counter is zero.
        resetServiceUnread(*conversation);
        // The other user's UUID, or the group's, names a service conversation.
        const ConversationPtr& held = messages_->dialog();
        if (isActiveDialog() && held && held->wType == wType && held->mRemoteUUID == conversation->mRemoteUUID)
            return false;
    }
    return openConversation(conversation, jump, filter, sender, true);
}

bool RightViewController::openConversation(const ConversationPtr& conversation, int32_t jump,
                                           const std::string& filter, const std::any& sender, bool service) {
    hideModalView(true, false);
    // Taken before resetStackTo removes it from the stack, and held by value so that it can be
    // pushed back on top.
    const OVViewControllerPtr front = navigation_->currentController();
    // Compared by pointer, which is stricter than the id checks of the callers: the screen can be
    // shown without loading just for the very object it holds. A new object for the same peer
    // takes the loading path below. On this path jump and filter are not applied.
    if (messages_->dialog() == conversation && front != messages_) {
        // Slide back to what the conversation screen still holds.
        // The empty screen goes beneath unseen: shown, it would tell the
        // conversation screen that nothing is selected.
        navigation_->resetStackTo(screen(RightScreen::NotSelected));
        navigation_->pushViewController(messages_, false);
        // The stack is now NotSelected, messages_, front. Going back takes front off, so the slide
        // runs from the page the user was on to the conversation.
        navigation_->pushViewController(front, false);
        navigation_->goBackWithAnimation(true);
        return true;
    }
    if (service)
        messages_->setCurrentConversation1(conversation, jump, filter);
    else
        messages_->setCurrentConversation(conversation, jump, filter);
    navigation_->resetStackTo(screen(RightScreen::NotSelected));
    navigation_->pushViewController(messages_, !comesFromAList(sender));
    return true;
}

void RightViewController::showConversation(const ChatUserRef& user, std::any sender) {
    (void)view();
    const ConversationPtr& held = messages_->dialog();
    // A copy, because held refers to the screen's own pointer, which changes once another
    // conversation is opened.
    ConversationPtr conversation = held;
    // The kept dialog, so that the page's mute and clear act on it.
    if (!held || peerIdOf(*held) != user.id) conversation = dialogForUser(user.id);
    // Stored whether or not showByDialog opens anything, so that currentConversation can return
    // the full user instead of a bare id.
    openedUser_ = user;
    showByDialog(conversation, std::move(sender));
}

std::optional<ChatUserRef> RightViewController::currentConversation() const {
    // The user page in front stands for its user's conversation.
    if (isInFront(RightScreen::UserInfo) && openedUser_) return openedUser_;
    if (!messages_ || !messages_->dialog()) return std::nullopt;
    const int32_t peer = peerIdOf(*messages_->dialog());
    if (openedUser_ && openedUser_->id == peer) return openedUser_;
    // The opened user is not the one on screen, so the id is all that is known. With openedUser_ 5
    // and a dialog for peer 9, the answer is 9 with its other fields empty.
    return ChatUserRef{peer, {}, {}};
}

void RightViewController::setStringValueToTextField(const std::string& text) {
    if (messages_ && messages_->dialog()) messages_->setStringValueToTextField(text);
}

std::string RightViewController::inputText() const { return messages_ ? messages_->inputText() : std::string(); }

void RightViewController::drop() {
    if (messages_) messages_->drop();
    // Without this, currentConversation would still report the former user while the user page is
    // in front.
    openedUser_.reset();
}

void RightViewController::logout() { drop(); }

bool RightViewController::becomeFirstResponder() {
    // Asking isViewLoaded first avoids building the conversation view merely to give it the focus.
    // The answer is true even when there is nothing to focus.
    if (!messages_ || !messages_->isViewLoaded()) return true;
    if (plat::Window* window = messages_->view()->window()) window->makeFirstResponder(messages_.get());
    return true;
}

// ---- information and compose screens ----

void RightViewController::showScreen(RightScreen which, const PaneSubject& subject) {
    (void)view();
    hideModalView(true, false);
    // Set before the push, so the screen slides in with its new subject. The show methods later
    // compare against this subject to avoid pushing the same page twice.
    screen(which)->setSubject(subject);
    navigation_->pushViewController(screen(which), true);
}

void RightViewController::showUserInfoPage(const ChatUserRef& user) {
    showUserInfoPage(user, ConversationPtr());
}

void RightViewController::showUserInfoPage(const ChatUserRef& user, const ConversationPtr& conversation) {
    (void)view();
    if (user.id == 0) return;
    if (isInFront(RightScreen::UserInfo) && screen(RightScreen::UserInfo)->subject().id == user.id) return;
    // Recorded before the page comes to the front, since currentConversation answers with
    // openedUser_ while that page is there.
    openedUser_ = user;
    showScreen(RightScreen::UserInfo, {user.id, conversation});
}

void RightViewController::showCollectionPage(const ConversationPtr& conversation) {
    (void)view();
    if (!conversation) return;
    const int32_t peer = peerIdOf(*conversation);
    if (isInFront(RightScreen::Collection) && screen(RightScreen::Collection)->subject().id == peer) return;
    showScreen(RightScreen::Collection, {peer, conversation});
}

void RightViewController::showChatInfoPage(int32_t chatId, int chatType) {
    (void)view();
    // Chat type 0 is the one that has a page here; other types are ignored without a log line.
    if (chatType != 0) return;
    if (isInFront(RightScreen::ChatInfo) && screen(RightScreen::ChatInfo)->subject().id == chatId) return;
    showScreen(RightScreen::ChatInfo, {chatId, nullptr});
}

// Passes an empty subject and pushes without asking whether the page is already in front, unlike
// showChatInfoPage.
void RightViewController::showGroupChatInfoPage() { showScreen(RightScreen::ChatInfo, {}); }

void RightViewController::showBroadcastInfoPage(int32_t broadcastId) {
    (void)view();
    if (isInFront(RightScreen::BroadcastInfo) && screen(RightScreen::BroadcastInfo)->subject().id == broadcastId)
        return;
    showScreen(RightScreen::BroadcastInfo, {broadcastId, nullptr});
}

void RightViewController::showComposeWithAction(const std::shared_ptr<ComposeAction>& action) {
    (void)view();
    // The picker holding this very flow, in front or not, is left as it is.
    if (screen(RightScreen::ComposePicker)->subject().object == action) return;
    showScreen(RightScreen::ComposePicker, {0, action});
}

void RightViewController::showComposeCreateChat(const std::shared_ptr<ComposeAction>& action) {
    (void)view();
    // Flows are compared by pointer: a second ComposeAction with the same content is a new flow
    // and is pushed again.
    if (isInFront(RightScreen::ComposeChatCreate) && screen(RightScreen::ComposeChatCreate)->subject().object == action)
        return;
    showScreen(RightScreen::ComposeChatCreate, {0, action});
}

void RightViewController::showComposeCreateConference(const std::shared_ptr<ComposeAction>& action) {
    (void)view();
    if (isInFront(RightScreen::ComposeConferenceCreate) &&
        screen(RightScreen::ComposeConferenceCreate)->subject().object == action)
        return;
    showScreen(RightScreen::ComposeConferenceCreate, {0, action});
}

void RightViewController::showComposeBroadcastList(const std::shared_ptr<ComposeAction>& action) {
    (void)view();
    if (isInFront(RightScreen::ComposeBroadcastList) &&
        screen(RightScreen::ComposeBroadcastList)->subject().object == action)
        return;
    showScreen(RightScreen::ComposeBroadcastList, {0, action});
}

void RightViewController::showEncryptedKeyWindow(int32_t secretChatId) {
    (void)view();
    if (isInFront(RightScreen::EncryptedKey)) return;
    showScreen(RightScreen::EncryptedKey, {secretChatId, nullptr});
}

void RightViewController::showNotSelectedDialog() {
    (void)view();
    hideModalView(true, false);
    navigation_->pushViewController(screen(RightScreen::NotSelected), true);
}

void RightViewController::navigationGoBack() {
    // A recording under way blocks going back altogether, before panels or popovers are touched.
    // An unset isRecording_ counts as not recording.
    if (isRecording_ && isRecording_()) return;
    (void)view();
    hideModalView(true, false);
    if (Sorvanta* sorvanta = SorvantaInstance()) sorvanta->firstController().closeAllPopovers();
    navigation_->goBackWithAnimation(true);
}

}  // namespace lumoro
