// Opening a conversation: both entries re-target the one screen, replace
// the history loader and start the first page; unsent input is kept per
// conversation key.
#include <cassert>

#include "MessagesScreenLink.h"

#include "chat/engine/DialogExtensions.h"
#include "chat/store/HistoryFilter.h"
#include "chat/store/Storage.h"
#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagecells/MessageTableCellAudioView.h"
#include "conference/detail/ConferenceMainUIViewController.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {
// A null filter from the caller stands for the plain history filter.
const HistoryFilterClass& orPlain(const HistoryFilterClass* filter) {
    return filter ? *filter : HistoryFilter::filterClass();
}
}  // namespace

// The old loader is dropped before the new one takes its place. A jump of 0 leaves the new loader
// as created; otherwise its id bounds all start at the target, so a jump to 120 sets the three of
// them to 120, with both dates at 0 and no items held.
void MessagesViewController::replaceHistoryController(std::shared_ptr<ChatHistoryController> controller, int32_t jump) {
    if (historyController_) historyController_->drop(false);
    historyController_ = std::move(controller);
    if (jump != 0) {
        historyController_->setMin_id(jump);
        historyController_->setStart_min(jump);
        historyController_->setMax_id(jump);
        historyController_->setNeed_save_to_db(false);
        historyController_->setMaxDate(0);
        historyController_->setMinDate(0);
        historyController_->removeAllItems();
    }
}

// Shared by both entries, which call it after dialog_ is set and before the loader is replaced.
// The serial grows with every opening, so a number taken earlier no longer matches.
void MessagesViewController::resetForOpening() {
    ++openingSerial_;
    searchHighlighted_.reset();
    isMarkIsset_ = false;
    if (auto scroll = scrollView()) scroll->dropScrollData();
    jumpToBottomButton_->setHidden(true);
    hideSearchBox(false);
    // Every opening tells "connected" on the banner, which then hides
    // itself; while the phone is offline it tells that instead, and the
    // conversation of a call under way its call's bar.
    if (banner()) showBannerForOpening();
    openTopBars();
}

void MessagesViewController::setCurrentConversation(const std::shared_ptr<TL_conversation>& conversation, int32_t jump,
                                                    const HistoryFilterClass* filter) {
    // The voice message that plays stops with every opening.
    MessageTableCellAudioView::stop();
    // With no conversation the voice message has stopped, but the screen keeps the conversation it
    // had.
    if (!conversation) return;
    view();
    // Has to run before dialog_ changes, because the text is stored under the key of the
    // conversation being left.
    saveInputText();
    dialog_ = conversation;
    // Stored texts are read only while the cache is empty; after that the cache is what counts.
    // Entries that are not strings are passed over.
    if (cacheTextForPeer_.empty()) {
        Storage& storage = links_.chatStorage ? *links_.chatStorage : Storage::manager();
        const plat::Value saved = storage.inputTextForPeers();
        if (saved.is_object())
            for (const auto& [key, text] : saved.items())
                if (text.is_string()) cacheTextForPeer_[key] = text.get<std::string>();
    }
    const auto kept = cacheTextForPeer_.find(cacheKey(*conversation));
    bottomView_->becomeFirstResponder();
    // Typing is switched off around the restore, so that text put in by the program is not taken
    // for the user's typing.
    allowTyping_ = false;
    bottomView_->setInputMessageString(kept == cacheTextForPeer_.end() ? std::string() : kept->second, true);
    allowTyping_ = true;
    noMessagesView()->setConversation(conversation);
    titleView_->setDialog(conversation);
    resetForOpening();
    typingView_->setDialog(conversation);
    if (confViewController_) confViewController_->view()->removeFromSuperview();
    normalNavigationLeftView_->setHidden(true);

    replaceHistoryController(ChatHistoryController::create(conversation, historyLinks(), orPlain(filter)), jump);
    if (conversation->top_message != conversation->last_marked_message) historyController_->removeAllItems();
    historyController_->setDelegate(link_);
    bottomView_->setDialog(conversation);
    setState(kStateNormal);
    allowTyping_ = true;

    // The scroll event is off while the old rows are flushed and the first page is asked for, and
    // comes back afterwards.
    removeScrollEvent();
    flushMessages();
    loadhistory(jump, true, jump != 0, true);
    addScrollEvent();
}

void MessagesViewController::setCurrentConversation1(const std::shared_ptr<TL_conversation>& conversation, int32_t jump,
                                                     const HistoryFilterClass* filter) {
    // The voice message that plays stops with every opening.
    MessageTableCellAudioView::stop();
    if (!conversation) return;
    view();
    // Still keeps the text of a chat-model conversation being left, although the service's own
    // texts are not kept.
    saveInputText();
    // A conversation with wType 2 puts the conference view over the screen and leaves message
    // mode; for other kinds a conference view left from before is taken off.
    if (conversation->wType == 2) {
        createNewConfViewController();
        confViewController_->setDialog(conversation);
        normalNavigationLeftView_->setHidden(false);
        view()->addSubview(confViewController_->view());
        isMessageMode_ = false;
        updateViewElements();
    } else {
        normalNavigationLeftView_->setHidden(true);
        if (confViewController_) confViewController_->view()->removeFromSuperview();
    }
    user_ = lumUserOf(*conversation);
    dialog_ = conversation;
    mConference_ = conversation->conference;
    bottomView_->becomeFirstResponder();
    allowTyping_ = false;
    // Cleared rather than restored, since saveInputText stores nothing for service conversations.
    // Otherwise the text of the conversation just left would stay in the field.
    bottomView_->setInputMessageString("", true);
    allowTyping_ = true;
    // The views that work with chat-model conversations get null here, so they do not go on
    // holding the previous one.
    noMessagesView()->setConversation(nullptr);
    titleView_->setDialog(conversation);
    resetForOpening();
    typingView_->setDialog(nullptr);

    // A service jump names a stored row of the local store, which the
    // loader does not hold: the stored batches are read up to it.
    serviceJump_ = jump;
    // The loader gets 0 instead of the jump, which keeps the id bounds in replaceHistoryController
    // untouched.
    replaceHistoryController(ChatHistoryController::create1(conversation, user_, historyLinks(), orPlain(filter)), 0);
    historyController_->setDelegate(link_);
    bottomView_->setDialog(nullptr);
    setState(kStateNormal);
    allowTyping_ = true;

    removeScrollEvent();
    flushMessages();
    loadhistory(0, true, false, true);
    addScrollEvent();

    // The batch state goes back to the start before the first batch is read; a cursor or a "full"
    // mark from the previous conversation must not carry over.
    chatHistoryIsFull_ = false;
    mCurrentBatch_ = 0;
    cursor_.reset();
    getNextBatchRecords();
}

// Does nothing before the first opening or for a service conversation, so only texts with wType 0
// are kept.
void MessagesViewController::saveInputText() {
    if (!bottomView_ || !dialog_ || dialog_->wType != 0) return;
    const std::string key = cacheKey(*dialog_);
    const std::string text = bottomView_->inputMessageString();
    // An emptied field removes the entry, so that a text already sent or deleted does not return
    // at the next opening.
    if (text.empty()) cacheTextForPeer_.erase(key);
    else cacheTextForPeer_[key] = text;
    // The whole map is written each time, not just the changed entry: with "hi" kept for one
    // conversation and "ok" typed in another, both are saved.
    plat::Value texts = plat::Value::object();
    for (const auto& [peer, kept] : cacheTextForPeer_) texts[peer] = kept;
    Storage& storage = links_.chatStorage ? *links_.chatStorage : Storage::manager();
    storage.saveInputTextForPeers(texts);
}

}  // namespace lumoro
