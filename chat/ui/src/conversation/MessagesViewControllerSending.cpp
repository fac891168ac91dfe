// Sending texts on the service path: the composer's text cleaned, the
// one-to-one limit and its local notice, one-to-one texts through the
// telephony service, group and conference texts posted to the group, and
// the failed item that is posted again on request.
//
// Every new own item shows at once as sending. A one-to-one item follows
// its stored row: the telephony service marks it sent (2) or failed (4) and
// says so on the default centre. A group item becomes sent, with its stored
// row, once the service answers "ok"; any other answer leaves it failed and
// unstored.
#include <optional>
#include <set>

#include "StoredMessageStates.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "MessagesScreenLink.h"
#include "chat/ui/conversation/OneToOneText.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/ui/dialogs/DialogsHistoryController.h"
#include "conference/lumConference.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/OrderedPosts.h"
#include "foundation/StringUtils.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Utf8.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "store/DirectoryUserRecord.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

// A group known from its messages keeps its id as the local one: what is
// written there goes to the group, not to whoever wrote last.
std::optional<std::string> groupAddressOf(const TL_conversation& dialog) {
    if (dialog.mLocalUUID.size() != kGroupIdLength) return std::nullopt;
    return dialog.mLocalUUID;
}

constexpr const char* kTooLongNotice = "message too long, please cut short.";

// The group service's acceptance: "ok" as the status of the reply or of
// its "response" object.
bool groupPostAccepted(const plat::Value& reply) {
    auto statusOk = [](const plat::Value& object) {
        return object.is_object() && object.contains("status") && object.at("status").is_string() &&
               object.at("status").get<std::string>() == "ok";
    };
    if (statusOk(reply)) return true;
    return reply.is_object() && reply.contains("response") && statusOk(reply.at("response"));
}

MessageTableItem::Delivery deliveryOfStoredState(int32_t state) {
    if (state == kStoredSent) return MessageTableItem::Delivery::Sent;
    if (state == kStoredFailed) return MessageTableItem::Delivery::Failed;
    return MessageTableItem::Delivery::Sending;
}

// The group posts of the process, one at a time per group.
OrderedPosts& groupPosts() {
    static OrderedPosts posts;
    return posts;
}

}  // namespace

std::optional<std::string> MessagesViewController::oneToOneAddressee() const {
    if (!dialog_) return std::nullopt;
    if (auto group = groupAddressOf(*dialog_)) return group;
    if (user_ && !user_->lumUserId().empty()) return user_->lumUserId();
    return std::nullopt;
}

std::string MessagesViewController::ownId() const {
    if (links_.ownId)
        if (auto own = links_.ownId()) return *own;
    return store().mCallId().value_or("");
}

void MessagesViewController::sendTyping() {
    if (!allowTyping_ || !dialog_) return;
    if (type(*dialog_) == dialog_type::kBroadcast) return;
    allowTyping_ = false;
    ++typingNoticesDue_;
    LUM_LOG_DEBUG("a typing notice is due in the open conversation; nothing carries it");
}

void MessagesViewController::sendMessage() {
    if (!bottomView_) return;
    const std::string text = trim(bottomView_->inputMessageString());
    if (text.empty()) return;
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    sendMessage(text, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->bottomView_->setInputMessageString("", false);
        self->allowTyping_ = false;
    });
}

void MessagesViewController::sendMessage(const std::string& text) { sendMessage(text, nullptr); }

void MessagesViewController::sendMessage(const std::string& text, std::function<void()> callback) {
    if (!dialog_) {
        LUM_LOG_INFO("no conversation is open: the text is not sent");
        return;
    }
    switch (dialog_->wType) {
    case 1:
        sendOneToOne(text, std::move(callback));
        break;
    case 2:
    case 3:
        sendToGroup(text, std::move(callback));
        break;
    default:
        LUM_LOG_INFO("a conversation of kind %d sends no service texts", dialog_->wType);
        break;
    }
}

// Step A: the message becomes the newest own item of the list, through the
// history loader; `callback` runs once it is there.
MessageTableItemPtr MessagesViewController::fileServiceItem(const lumMessage& message, std::function<void()> callback) {
    const HistoryItems items = messageTableItemsFromMessages1({message});
    if (items.empty() || !historyController_) return nullptr;
    auto item = std::dynamic_pointer_cast<MessageTableItem>(items.back());
    if (!item) return nullptr;
    const std::string own = ownId();
    if (links_.directory && !own.empty()) item->setLumUser(links_.directory->getUserInfo(own));
    item->setCreateTime(message.mCreateTime);
    historyController_->setDelegate(link_);
    historyController_->addItem(item, dialog_, std::move(callback), {});
    return item;
}

void MessagesViewController::sendOneToOne(const std::string& text, std::function<void()> callback) {
    const std::string own = ownId();
    LUM_LOG_INFO("message length: %ld", long(plat::utf8::utf16Length(text)));
    const size_t length = plat::utf8::utf16Length(text);
    if (length > kMaxOneToOneLength) {
        // The notice is the user's own local row; the typed text stays in the
        // composer to be cut short, so the clearing callback does not run.
        const std::string told = std::string(kTooLongNotice) + " (" + std::to_string(length) + " characters, at most " +
                                 std::to_string(kMaxOneToOneLength) + ")";
        fileServiceItem(lumMessage::initTextMessageWithContent(told), nullptr);
        return;
    }
    const std::optional<std::string> group = groupAddressOf(*dialog_);
    lumMessage message = OneToOneText::message(
        text, own, group ? *group : user_ && !user_->lumUserId().empty() ? user_->lumUserId() : dialog_->mRemoteUUID);
    const std::optional<std::string> json = message.encodeToString();
    if (!json) {
        LUM_LOG_ERROR("the text has no wire form and is not sent");
        return;
    }
    auto item = fileServiceItem(message, std::move(callback));
    if (!item) return;
    item->setSentJson(*json);
    item->setDelivery(MessageTableItem::Delivery::Sending);
    postOneToOne(item, message);
    Notification::performData(WHATSUP_UPDATE);
}

std::pair<std::string, std::string> MessagesViewController::storedIdsIn(const TL_conversation* dialog,
                                                                        const std::string& peer) {
    const std::string localUuid = dialog ? dialog->mLocalUUID : std::string();
    const std::optional<std::string> group = dialog ? groupAddressOf(*dialog) : std::nullopt;
    const std::string remoteUuid = group                                    ? *group
                                   : dialog && !dialog->mRemoteUUID.empty() ? dialog->mRemoteUUID
                                                                            : peer;
    return {localUuid, remoteUuid};
}

void MessagesViewController::postOneToOne(const MessageTableItemPtr& item, const lumMessage& message,
                                          int32_t messageType) {
    const std::string peer = message.mToUUID.value_or("");
    const auto [localUuid, remoteUuid] = storedIdsIn(dialog_.get(), peer);
    const OneToOneText sent =
        OneToOneText::send(links_.telephony, store(), ownId(), peer, localUuid, remoteUuid, item->sentJson(), message,
                           messageType);
    item->setStoredRowId(sent.rowId);
    setDelivery(item, deliveryOfStoredState(sent.state));
    if (item->delivery() == MessageTableItem::Delivery::Sending) sendingRows_[sent.rowId] = item;
}

void MessagesViewController::messageStatusNotification(const NotificationEvent& event) {
    if (!event.userInfo) return;
    const auto* status = event.userInfo->get<plat::Value>("status");
    const auto* id = event.userInfo->get<plat::Value>("id");
    if (!status || !id || !status->is_number_integer() || !id->is_number_integer()) return;
    const int32_t row = id->get<int32_t>();
    const int32_t state = status->get<int32_t>();
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    plat::runOnMainQueue([weak, row, state] {
        auto self = weak.lock();
        if (!self) return;
        MessageTableItemPtr item;
        if (auto found = self->sendingRows_.find(row); found != self->sendingRows_.end()) {
            item = found->second.lock();
            self->sendingRows_.erase(found);
        } else {
            // A row read from the store while it waited (sent by an earlier
            // run), or a failed one the telephony service posts again now
            // that the service is back.
            const bool postedAgain = deliveryOfStoredState(state) == MessageTableItem::Delivery::Sending;
            for (const auto& shown : self->messages_)
                if (shown->storedRowId() == row &&
                    (shown->delivery() == MessageTableItem::Delivery::Sending ||
                     (postedAgain && shown->delivery() == MessageTableItem::Delivery::Failed)))
                    item = shown;
        }
        if (!item) return;
        self->setDelivery(item, deliveryOfStoredState(state));
        if (item->delivery() == MessageTableItem::Delivery::Sending) self->sendingRows_[row] = item;
    });
}

void MessagesViewController::sendToGroup(const std::string& text, std::function<void()> callback) {
    const auto& conference = dialog_->conference;
    if (!conference || !conference->groupUuid || conference->groupUuid->empty()) {
        LUM_LOG_ERROR("the group conversation has no group: the text is not sent");
        return;
    }
    lumMessage message = lumMessage::initTextMessageWithContent(text);
    message.mIsGroupChat = dialog_->wType == 3 ? 1 : 0;
    message.mToGroupUUID = conference->groupUuid;
    message.mFromUserId = ownId();
    const std::optional<std::string> json = message.encodeToString();
    if (!json) {
        LUM_LOG_ERROR("the text has no wire form and is not sent");
        return;
    }
    auto item = fileServiceItem(message, std::move(callback));
    if (!item) return;
    item->setSentJson(*json);
    item->setDelivery(MessageTableItem::Delivery::Sending);
    postToGroup(item);
}

void MessagesViewController::postToGroup(const MessageTableItemPtr& item) {
    const auto& conference = dialog_ ? dialog_->conference : nullptr;
    if (!conference) return;
    std::string sender = links_.ownDirectoryId ? links_.ownDirectoryId() : std::string();
    if (sender.empty()) sender = ownId();
    lumRestfulAPI& api = links_.api ? *links_.api : lumRestfulAPI::shareRestfulAPI();
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    sqlBase* rows = &store();
    const std::string group = conference->groupUuid.value_or(""), password = conference->password.value_or("");
    // One at a time per group: posted side by side, texts sent one after
    // another (a forward of several) could reach the members in another order.
    lumRestfulAPI* poster = &api;
    groupPosts().post(group, [poster, sender, group, password, weak, item, rows](OrderedPosts::Done done) {
        poster->sendConfMessage(sender, group, item->sentJson(), password,
                            [weak, item, rows, done](const plat::Value& reply, const std::optional<RestError>& error) {
                                const bool accepted = !error && groupPostAccepted(reply);
                                LUM_LOG_INFO("send conf message...");
                                if (!accepted)
                                    LUM_LOG_WARN("the group did not take the text: %s",
                                                 error ? error->message.c_str() : plat::writeJson(reply).c_str());
                                plat::runOnMainQueue([weak, item, rows, accepted, done] {
                                    if (accepted) {
                                        item->setStoredRowId(rows->saveSendGroupMessage(item->sentJson()));
                                        Notification::performData(WHATSUP_UPDATE);
                                    }
                                    done();
                                    auto self = weak.lock();
                                    if (self)
                                        self->setDelivery(item, accepted ? MessageTableItem::Delivery::Sent
                                                                         : MessageTableItem::Delivery::Failed);
                                    else
                                        item->setDelivery(accepted ? MessageTableItem::Delivery::Sent
                                                                   : MessageTableItem::Delivery::Failed);
                                });
                            });
    });
}

void MessagesViewController::setDelivery(const MessageTableItemPtr& item, MessageTableItem::Delivery delivery) {
    item->setDelivery(delivery);
    const size_t index = indexOfObject(item.get());
    if (index != size_t(-1) && table_) table_->reloadRows({index});
}

void MessagesViewController::resendItem(const MessageTableItemPtr& item) {
    if (!item || indexOfObject(item.get()) == size_t(-1)) return;
    if (item->messageSender()) return resendSchemaItem(item);
    if (retryUpload(item)) return;
    if (item->delivery() != MessageTableItem::Delivery::Failed || item->sentJson().empty() || !item->message1()) {
        LUM_LOG_INFO("only a failed own service message is sent again");
        return;
    }
    if (!dialog_) return;
    const lumMessage& message = *item->message1();
    setDelivery(item, MessageTableItem::Delivery::Sending);
    if (message.mType == 3) {
        // A document goes to the peer by the post it failed on.
        postDocument(item, message, dialog_);
    } else if (dialog_->wType == 1) {
        // The failed row goes; the telephony service stores the message anew.
        if (item->storedRowId() > 0) store().deleteEntireMessage(item->storedRowId());
        item->setStoredRowId(0);
        postOneToOne(item, message);
        Notification::performData(WHATSUP_UPDATE);
    } else if (dialog_->wType == 2 || dialog_->wType == 3) {
        postToGroup(item);
    }
}

}  // namespace lumoro
