// Forwarding picked messages and sharing a contact.
//
// The chat model's messages go as one forward: a `ForwardSenterItem`
// stores a copy of each, and the copies show at once, oldest first. The
// service's own messages have no forward of their own: each goes again by
// the road its kind is sent on, so the far end receives it as any other
// message. A contact goes into a chat-model conversation through a
// `ShareContactSenterItem`; the service's conversations get its card as a
// text of the name and number.
#include <algorithm>
#include <filesystem>

#include "MessagesScreenLink.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/ForwardSenterItem.h"
#include "chat/engine/ShareContactSenterItem.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/store/HistoryFilter.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagelist/MessageTableItemAudio.h"
#include "chat/ui/messagelist/MessageTableItemDocument.h"
#include "chat/ui/messagelist/MessageTableItemPhoto.h"
#include "foundation/FileUtils.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/UnsetLinks.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

namespace {

// The mType values that forwardServiceMessages sends again. A message with any other value is
// counted as unsupported there and left out.
constexpr int32_t kServiceText = 0, kServiceVoice = 1, kServicePicture = 2, kServiceDocument = 3;

// The file a picked service message shows, when it is still there.
std::optional<std::filesystem::path> fileOf(const lumMessage& message) {
    // The path is asked of the table item built from the message, because each media kind keeps
    // its file under its own accessor. An item of another kind, or no item at all, leaves the path
    // empty.
    const MessageTableItemPtr item = MessageTableItem::messageItemFromObject1(message);
    std::optional<std::filesystem::path> path;
    if (auto photo = std::dynamic_pointer_cast<MessageTableItemPhoto>(item)) path = photo->mediaPath();
    else if (auto document = std::dynamic_pointer_cast<MessageTableItemDocument>(item)) path = document->localFile();
    else if (auto voice = std::dynamic_pointer_cast<MessageTableItemAudio>(item)) path = voice->mediaPath();
    std::error_code error;
    // The overload with an error code keeps a failing lookup from throwing: an unreadable path, a
    // missing file and a directory all end as "no file".
    if (!path || !std::filesystem::is_regular_file(*path, error)) return std::nullopt;
    return path;
}

// wType 0 marks a conversation of the chat model; every other value belongs to the service.
bool isServiceConversation(const TL_conversation& conversation) { return conversation.wType != 0; }

}  // namespace

// Sends nothing itself: the panel receives the open conversation and the number of picked
// messages, not the messages.
void MessagesViewController::forwardSelected() {
    const size_t count = selectedMessages_.size();
    if (!dialog_ || count == 0) return;
    if (!links_.showForwardPanel) {
        logUnsetLink("ConversationLinks.showForwardPanel", "forwarding the picked messages");
        return;
    }
    LUM_LOG_INFO("the forward panel is asked for %zu picked messages", count);
    links_.showForwardPanel(dialog_, count);
}

// Returns copies, so the changes to ID and time below leave the messages on screen as they are.
// Picked items without a service message behind them are skipped.
std::vector<lumMessage> MessagesViewController::selectedServiceMessages() const {
    std::vector<lumMessage> picked;
    for (const auto& item : selectedMessages_) {
        if (!item || !item->message1()) continue;
        lumMessage message = *item->message1();
        // A row id of 0 means the item has none, and the message then keeps its own ID. The ID
        // matters here because it breaks ties in the sort below.
        if (item->storedRowId() != 0) message.ID = item->storedRowId();
        message.mCreateTime = item->createTime();
        picked.push_back(std::move(message));
    }
    // Orders by time, then by ID, whatever order the messages were picked in. Picks with (time,
    // ID) of (5, 9), (3, 4) and (5, 2) come out as (3, 4), (5, 2), (5, 9).
    std::stable_sort(picked.begin(), picked.end(), [](const lumMessage& a, const lumMessage& b) {
        return a.mCreateTime != b.mCreateTime ? a.mCreateTime < b.mCreateTime : a.ID < b.ID;
    });
    return picked;
}

// Works in two hops: the sender is built on the stage queue, then the list is changed and the send
// started on the main queue. The target is the conversation passed in, which is checked for taking
// messages before any work is queued.
void MessagesViewController::forwardMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages,
                                             const std::shared_ptr<TL_conversation>& conversation,
                                             std::function<void()> callback) {
    if (!conversation || messages.empty()) return;
    if (!canSendMessage(*conversation)) {
        LUM_LOG_WARN("%zu messages not forwarded: the conversation takes no messages", messages.size());
        return;
    }
    // A missing history loader counts as one that is not done, which also keeps prevState from
    // being called on null.
    setHistoryFilter(HistoryFilter::filterClass(),
                     !historyController_ || historyController_->prevState() != ChatHistoryController::kDone);
    // The queued work holds the controller only weakly, so it does not keep a closed screen alive.
    // If the controller or its loader is gone when the main queue runs, the block returns before
    // the send and the callback is not run.
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    ASQueue::dispatchOnStageQueue([weak, messages, conversation, callback = std::move(callback)] {
        auto sender = ForwardSenterItem::initWithMessages(messages, conversation);
        plat::runOnMainQueue([weak, sender, conversation, callback] {
            auto self = weak.lock();
            if (!self || !self->historyController_) return;
            const auto fakes = sender->fakes();
            // The copies come newest first: the oldest goes into the list first.
            std::vector<std::shared_ptr<TL_localMessage>> copies(fakes.rbegin(), fakes.rend());
            HistoryItems items = self->messageTableItemsFromMessages(copies);
            self->historyController_->setDelegate(self->link_);
            // The callback goes along with the last item added only, so that a forward of several
            // messages does not report several times. With three items the calls get nullptr,
            // nullptr and the callback.
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                // All copies share the one sender, since they travel as a single forward.
                if (auto item = std::dynamic_pointer_cast<MessageTableItem>(*it)) item->setMessageSender(sender);
                const bool last = std::next(it) == items.rend();
                self->historyController_->addItem(*it, conversation, last ? callback : nullptr, {});
            }
            // Started only after every copy is in the list and tied to the sender.
            sender->send();
            LUM_LOG_INFO("%zu messages forwarded as one", copies.size());
        });
    });
}

// Sends into the open conversation, in the order of the list given, so callers wanting oldest
// first pass a sorted list such as selectedServiceMessages returns.
void MessagesViewController::forwardServiceMessages(const std::vector<lumMessage>& messages) {
    if (!dialog_ || messages.empty()) return;
    if (!isServiceConversation(*dialog_)) {
        LUM_LOG_WARN("%zu service messages not forwarded: the conversation is not one of the service's",
                     messages.size());
        return;
    }
    // Holds the names missed by the latest call only; a call refused by the checks above leaves
    // the earlier names in place.
    lastForwardMissing_.clear();
    size_t sent = 0, unsupported = 0;
    for (const lumMessage& message : messages) {
        if (message.mType == kServiceText) {
            // The text is captured by value because the action may outlive this loop's message.
            // Each action calls done after its send, as the sign that its turn is over.
            sendInTurn([text = message.mContent.value_or("")](MessagesViewController& self, std::function<void()> done) {
                self.sendMessage(text);
                done();
            });
            ++sent;
            continue;
        }
        if (message.mType != kServicePicture && message.mType != kServiceDocument && message.mType != kServiceVoice) {
            ++unsupported;
            continue;
        }
        // The file is looked up now, before the message gets its turn. One that is gone is noted
        // by name and the loop goes on, so a single lost file does not hold back the others.
        const auto file = fileOf(message);
        if (!file) {
            lastForwardMissing_.push_back(message.mFilename.value_or(""));
            continue;
        }
        if (message.mType == kServiceVoice)
            sendInTurn([path = file->string()](MessagesViewController& self, std::function<void()> done) {
                self.sendAudio(path);
                done();
            });
        else
            sendFileInTurn(file->string(), message.mType == kServiceDocument);
        // Counts messages handed over for sending, not messages delivered.
        ++sent;
    }
    LUM_LOG_INFO("%zu picked service messages forwarded", sent);
    if (!lastForwardMissing_.empty()) {
        LUM_LOG_WARN("%zu forwarded messages were left out: their files are gone", lastForwardMissing_.size());
        // The rest went: the user is told which did not.
        std::string names;
        // The separator is put before every name except the first: "a.pdf" and "b.png" give
        // "a.pdf, b.png".
        for (const std::string& name : lastForwardMissing_) names += (names.empty() ? "" : ", ") + name;
        alert(LocalizedStringTable::lookup("Forward.FilesGone"), LocalizedStringTable::lookup("Forward.FilesGoneText") + " " + names);
    }
    // Unlike missing files, unsupported kinds are only logged and do not appear in the alert.
    if (unsupported != 0) LUM_LOG_WARN("%zu forwarded messages were left out: their kind is not sent again", unsupported);
}

// A user known only by number is named once, by the number.
std::string MessagesViewController::contactCardText(const std::shared_ptr<SVUser>& user) {
    if (!user) return {};
    const std::string name = fullName(user);
    // Name "Ann" with phone "555" gives two lines, "Ann" and "555"; an empty name, or the name
    // "555", gives the single line "555".
    return name.empty() || name == user->phone ? user->phone : name + "\n" + user->phone;
}

void MessagesViewController::shareContact(const std::shared_ptr<SVUser>& user,
                                          const std::shared_ptr<TL_conversation>& conversation,
                                          std::function<void()> callback) {
    if (!user || !conversation) {
        LUM_LOG_WARN("a contact is shared with no user or into no conversation");
        return;
    }
    // The directory lookup decides only whether this line is logged. The card is shared either
    // way.
    if (links_.directory && !user->phone.empty() && !links_.directory->getUserInfo(user->phone))
        LUM_LOG_INFO("the shared contact %d is not in the company directory: its card holds its own name and number",
                     user->n_id);
    if (isServiceConversation(*conversation)) {
        // sendMessage is given no conversation, so a card meant for another one would land in the
        // open one. The two are matched by kind and remote id, which also accepts a different
        // object for the same conversation.
        if (!dialog_ || dialog_->wType != conversation->wType || dialog_->mRemoteUUID != conversation->mRemoteUUID) {
            LUM_LOG_WARN("a contact card goes only into the service conversation on screen");
            return;
        }
        sendMessage(contactCardText(user), std::move(callback));
        LUM_LOG_INFO("the contact card of user %d is sent", user->n_id);
        return;
    }
    if (!canSendMessage(*conversation)) {
        LUM_LOG_WARN("the contact card of user %d is not shared: the conversation takes no messages", user->n_id);
        return;
    }
    setHistoryFilter(HistoryFilter::filterClass(),
                     !historyController_ || historyController_->prevState() != ChatHistoryController::kDone);
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    // The captured pointer keeps the user alive until the stage queue reads it.
    ASQueue::dispatchOnStageQueue([weak, user, conversation, callback = std::move(callback)] {
        auto sender = ShareContactSenterItem::initWithContact(*user, conversation);
        plat::runOnMainQueue([weak, sender, conversation, callback] {
            auto self = weak.lock();
            // Without a message from the sender there is nothing to show, so nothing is sent
            // either.
            if (!self || !self->historyController_ || !sender->message()) return;
            HistoryItems items = self->messageTableItemsFromMessages({sender->message()});
            if (items.empty()) return;
            // Only the last item made for the message is tied to the sender and added to the list.
            if (auto item = std::dynamic_pointer_cast<MessageTableItem>(items.back())) item->setMessageSender(sender);
            self->historyController_->setDelegate(self->link_);
            self->historyController_->addItem(items.back(), conversation, callback, {});
            sender->send();
            LUM_LOG_INFO("the contact card is shared into the conversation");
        });
    });
}

}  // namespace lumoro
