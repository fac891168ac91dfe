#include "chat/engine/FullChatManager.h"

#include <algorithm>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatFullCategory.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/UsersManager.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"

namespace lumoro {
namespace {

constexpr char kOnlineKey[] = "online";
constexpr char kAllKey[] = "all";

size_t participantCount(const SVChatFull& chat) {
    return chat.participants ? chat.participants->participants.size() : 0;
}

template <class F>
void eachParticipant(const SVChatFull& chat, F&& visit) {
    if (!chat.participants) return;
    for (const auto& object : chat.participants->participants) {
        if (auto participant = std::dynamic_pointer_cast<SVChatParticipant>(object)) visit(*participant);
    }
}

}  // namespace

FullChatManager& FullChatManager::sharedManager() {
    static auto* instance = new FullChatManager();
    return *instance;
}

FullChatManager::FullChatManager() {
    Notification::addObserver(observerToken_, CHAT_UPDATE_PARTICIPANTS, [this](const NotificationEvent& event) {
        const int32_t* chatId = event.userInfo ? event.userInfo->get<int32_t>(KEY_CHAT_ID) : nullptr;
        if (!chatId) return;
        const int32_t id = *chatId;
        ASQueue::dispatchOnStageQueue([this, id] { updateParticipants(id); });
    });
}

FullChatManager::~FullChatManager() {
    Notification::removeObserver(observerToken_);
    settle();
    ASQueue::dispatchOnStageQueue([this] { membersChecker_.clear(); }, true);
}

void FullChatManager::loadStored() {
    auto store = ChatEngine::store();
    if (!store) return;
    store->fullChats([this](std::vector<std::shared_ptr<SVChatFull>> chats) {
        add(List(chats.begin(), chats.end()));
        isLoad_ = true;
        if (loadHandler_) loadHandler_();
        ASQueue::dispatchOnStageQueue([this] {
            for (const auto& object : ChatsManager::sharedManager().all()) {
                auto chat = std::dynamic_pointer_cast<TL_chat>(object);
                if (chat && !heldUnder(chat->n_id)) loadFullChatByChatId(chat->n_id);
            }
        });
    });
}

void FullChatManager::loadIfNeed(int32_t chatId) {
    if (!isLoad_) return;
    ASQueue::dispatchOnStageQueue([this, chatId] {
        auto held = heldUnder(chatId);
        if (!held || lastUpdateTime(held) + kReloadSeconds < ChatEngine::now()) loadFullChatByChatId(chatId);
    });
}

void FullChatManager::loadFullChatByChatId(int32_t chatId) {
    // The service's full-chat request is not part of this client.
    requestedReloads_.push_back(chatId);
}

std::vector<int32_t> FullChatManager::requestedReloads() const {
    std::vector<int32_t> copy;
    ASQueue::dispatchOnStageQueue([&] { copy = requestedReloads_; }, true);
    return copy;
}

void FullChatManager::add(const List& chats, KeyOf keyOf) {
    if (chats.empty()) return;
    ASQueue::dispatchOnStageQueue([this, chats, keyOf] {
        for (const auto& chat : chats) {
            if (chat) merge(chat, keyOf(*chat));
        }
    });
}

void FullChatManager::merge(const std::shared_ptr<SVChatFull>& chat, int64_t key) {
    auto held = heldUnder(key);
    if (held) {
        if (participantCount(*held) != participantCount(*chat)) {
            held->participants = chat->participants;
            Notification::performData(CHAT_UPDATE_PARTICIPANTS,
                                      std::make_shared<UserInfo>(UserInfo{{KEY_CHAT_ID, held->n_id},
                                                                          {KEY_PARTICIPANTS, held->participants}}));
        }
        held->chat_photo = chat->chat_photo;
        setLastUpdateTime(held, ChatEngine::now());
    } else {
        keys_[key] = chat;  // full chats live in the table only
        held = chat;
    }
    if (!held->participants) return;
    auto& participants = held->participants->participants;
    participants.erase(std::remove_if(participants.begin(), participants.end(),
                                      [](const std::shared_ptr<TLObject>& object) {
                                          auto participant = std::dynamic_pointer_cast<SVChatParticipant>(object);
                                          if (!participant) return true;
                                          auto user = UsersManager::sharedManager().find(participant->user_id);
                                          return !user || dynamic_cast<const TL_userEmpty*>(user.get());
                                      }),
                       participants.end());
}

void FullChatManager::removeParticipant(int32_t chatId, int32_t userId, std::function<void(bool removed)> done) {
    auto answer = [done](bool removed) {
        if (done) ASQueue::mainQueue().dispatchOnQueue([done, removed] { done(removed); });
    };
    ASQueue::dispatchOnStageQueue([this, chatId, userId, answer] {
        auto held = heldUnder(chatId);
        if (!held || !held->participants) {
            LUM_LOG_ERROR("chat %d has no member list here: user %d is not removed", chatId, userId);
            answer(false);
            return;
        }
        const SVChatParticipants& listed = *held->participants;
        TLObjectList staying;
        for (const auto& object : listed.participants) {
            auto participant = std::dynamic_pointer_cast<SVChatParticipant>(object);
            if (!participant || participant->user_id != userId) staying.push_back(object);
        }
        if (staying.size() == listed.participants.size()) {
            LUM_LOG_INFO("user %d is no member of chat %d: nothing to remove", userId, chatId);
            answer(true);
            return;
        }
        // A new list rather than an edit of the held one, which the main queue may be reading.
        held->participants =
            TL_chatParticipants::create(listed.chat_id, listed.admin_id, std::move(staying), listed.version + 1);
        auto store = ChatEngine::store();
        if (auto chat = ChatsManager::sharedManager().findChat(chatId)) {
            chat->participants_count = std::max(0, chat->participants_count - 1);
            if (store) store->insertChats({chat}, nullptr);
        }
        if (store) store->insertFullChat(held, nullptr);
        LUM_LOG_INFO("user %d removed from chat %d, %zu members stay", userId, chatId, participantCount(*held));
        Notification::performData(CHAT_UPDATE_PARTICIPANTS,
                                  std::make_shared<UserInfo>(UserInfo{{KEY_CHAT_ID, held->n_id},
                                                                      {KEY_PARTICIPANTS, held->participants}}));
        answer(true);
    });
}

int32_t FullChatManager::getOnlineCount(int32_t chatId) {
    int32_t count = -1;
    ASQueue::dispatchOnStageQueue(
        [&] {
            auto checker = membersChecker_.find(chatId);
            if (checker == membersChecker_.end()) {
                auto held = heldUnder(chatId);
                if (!held) return;
                checker = membersChecker_.emplace(chatId, FullChatMembersChecker::create(held)).first;
            }
            count = checker->second->onlineCount();
        },
        true);
    return count;
}

std::shared_ptr<FullChatMembersChecker> FullChatManager::fullChatMembersCheckerByChatId(int32_t chatId) const {
    std::shared_ptr<FullChatMembersChecker> found;
    ASQueue::dispatchOnStageQueue(
        [&] {
            if (auto at = membersChecker_.find(chatId); at != membersChecker_.end()) found = at->second;
        },
        true);
    return found;
}

void FullChatManager::updateParticipants(int32_t chatId) {
    if (auto at = membersChecker_.find(chatId); at != membersChecker_.end()) at->second->reloadParticipants();
}

void FullChatManager::dropped() {
    membersChecker_.clear();
    requestedReloads_.clear();
    isLoad_ = false;
}

std::shared_ptr<FullChatMembersChecker> FullChatMembersChecker::create(const std::shared_ptr<SVChatFull>& chat) {
    std::shared_ptr<FullChatMembersChecker> checker(new FullChatMembersChecker(chat));
    std::weak_ptr<FullChatMembersChecker> weak = checker;
    Notification::addObserver(checker, USER_STATUS, [weak](const NotificationEvent& event) {
        const int32_t* userId = event.userInfo ? event.userInfo->get<int32_t>(KEY_USER_ID) : nullptr;
        if (!userId) return;
        const int32_t id = *userId;
        ASQueue::dispatchOnStageQueue([weak, id] {
            if (auto alive = weak.lock()) alive->changeOnline(id);
        });
    });
    ASQueue::dispatchOnStageQueue([checker] { checker->reloadParticipants(); }, true);
    return checker;
}

FullChatMembersChecker::FullChatMembersChecker(const std::shared_ptr<SVChatFull>& chat)
    : chatId_(chat->n_id), chatFull_(chat) {}

FullChatMembersChecker::~FullChatMembersChecker() { Notification::removeObserver(static_cast<const void*>(this)); }

void FullChatMembersChecker::reloadParticipants() {
    uids_.clear();
    eachParticipant(*chatFull_, [&](const SVChatParticipant& participant) { uids_.push_back(participant.user_id); });
    calcOnline();
}

void FullChatMembersChecker::calcOnline() {
    const int32_t oldOnline = onlineCount_;
    const size_t oldAll = allCount_;
    allCount_ = participantCount(*chatFull_);
    std::vector<int32_t> ids;
    ids.reserve(allCount_);
    eachParticipant(*chatFull_, [&](const SVChatParticipant& participant) { ids.push_back(participant.user_id); });
    onlineCount_ = UsersManager::sharedManager().onlineCount(ids);
    if (onlineCount_ == oldOnline && allCount_ == oldAll) return;
    performNotification();
}

void FullChatMembersChecker::changeOnline(int32_t userId) {
    if (std::find(uids_.begin(), uids_.end(), userId) != uids_.end()) calcOnline();
}

void FullChatMembersChecker::performNotification() {
    if (!isFirstCall_) {
        isFirstCall_ = true;
        return;
    }
    Notification::performData(CHAT_STATUS, std::make_shared<UserInfo>(UserInfo{
                                               {KEY_CHAT_ID, chatId_}, {kOnlineKey, onlineCount_}, {kAllKey, allCount_}}));
}

}  // namespace lumoro
