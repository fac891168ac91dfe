/*
 * Builds the dialog list out of three store sources: message summaries, group chats and
 * conferences, merged newest first. read fetches the rows and dialogsFrom turns them into dialogs,
 * so the fetch can run on a queue while the building stays with the caller. nextNewestFirst
 * delivers a short list at once and, when there may be more, has readWholeLater deliver the
 * complete one on the main queue. A request counter shared through Pending makes an older whole
 * read give up once a newer request or drop has come.
 */
#include "chat/ui/dialogs/DialogsHistoryController.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/dialogs/SummaryContent.h"
#include "conference/lumConference.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

// Summaries keep milliseconds, group records seconds: the list orders
// and shows seconds.
int64_t inSeconds(int64_t time) { return time > 999999999999LL ? time / 1000 : time; }

std::shared_ptr<TL_conversation> emptyDialog(int32_t kind) {
    auto dialog = std::make_shared<TL_conversation>();
    dialog->wType = kind;
    return dialog;
}

// `unread`: the group's unread count, read here when not given.
std::shared_ptr<TL_conversation> groupDialog(int32_t kind, const ConferenceRow& row, const std::string& ownId,
                                             sqlBase& store, std::optional<int32_t> unread = std::nullopt) {
    auto conference = lumConference::initWithRow(row);
    auto dialog = emptyDialog(kind);
    dialog->setLast_message_date(conference->createTime);
    dialog->content = LocalizedStringTable::lookup(kind == kDialogGroupChat ? "[Group Chat]" : "[Conference]");
    dialog->mLocalUUID = ownId;
    dialog->mRemoteUUID = conference->groupUuid.value_or("");
    // A given count of 0 is taken as it stands; the store is asked only when no count was passed.
    // A caller with many groups can so fetch the counts in one query and spare one read per row.
    conference->hasRead = unread ? *unread : store.getConfSummery(std::nullopt, dialog->mRemoteUUID);
    dialog->setUnread_count(conference->hasRead);
    dialog->conference = std::move(conference);
    return dialog;
}

// The whole-list reads of every source, one after another.
const plat::DispatchQueuePtr& readQueue() {
    // One queue for the whole process, made on first use; being serial, it keeps two whole-list
    // reads from running side by side.
    static const plat::DispatchQueuePtr queue = plat::DispatchQueue::serial("dialog list store reads");
    return queue;
}

}  // namespace

// What a whole-list read on the queue needs of its source. The lock is held
// through a read, so the source's end waits for one under way; a newer
// request only counts up, without waiting.
struct DialogsHistoryController::Pending {
    std::mutex mutex;
    // Guarded by mutex; null once the controller is gone.
    const DialogsHistoryController* source = nullptr;
    // Atomic because drop and nextNewestFirst raise it without taking the mutex, possibly while a
    // read on the queue compares it.
    std::atomic<uint64_t> request = 0;

    // Call with mutex held, since source is a plain pointer that the destructor clears under it.
    bool isCurrent(uint64_t asked) const { return source && request == asked; }
};

// Pending is shared with the queued blocks, so it outlives the controller for as long as one of
// them still has to look at it.
DialogsHistoryController::DialogsHistoryController() : pending_(std::make_shared<Pending>()) {
    pending_->source = this;
}

DialogsHistoryController::~DialogsHistoryController() {
    std::lock_guard lock(pending_->mutex);
    pending_->source = nullptr;
}

// Raising the counter makes a whole read already on its way end without calling back, so rows read
// before the drop don't reach the list.
void DialogsHistoryController::drop() {
    state_ = 0;
    ++pending_->request;
}

DialogsHistoryController& DialogsHistoryController::sharedController() {
    static DialogsHistoryController shared;
    return shared;
}

sqlBase& DialogsHistoryController::store() const { return store_ ? *store_ : sqlBase::shareMyDdataBase(); }

void DialogsHistoryController::next(int32_t offset, int32_t limit, const Callback& callback,
                                    const std::function<void()>& usersCallback) {
    (void)usersCallback;
    isLoading_ = true;
    if (state_ == 0) loadlocal(offset, limit, callback);
    else loadremote(offset, limit, callback);
}

void DialogsHistoryController::loadlocal(int32_t offset, int32_t limit, const Callback& callback) {
    (void)offset;
    (void)limit;
    const Dialogs dialogs = buildDialogs();
    if (callback) callback(dialogs);
}

void DialogsHistoryController::loadremote(int32_t offset, int32_t limit, const Callback& callback) {
    (void)limit;
    (void)callback;
    LUM_LOG_INFO("%s [Line %d] load remote!!! offset %d", "loadremote", 113, offset);
}

// The limit applies to summaries alone; group chats and conferences are read whole in both cases.
// Each part stays empty-valued if its read gives nothing, and dialogsFrom then skips that part.
DialogsHistoryController::StoreReads DialogsHistoryController::read(sqlBase& store, std::optional<int32_t> newest) {
    StoreReads reads;
    reads.summaries = newest ? store.getNewestSummaryMessages(*newest) : store.getSummaryMessages();
    reads.groupChats = store.getGroupChatInfos();
    reads.conferences = store.getConferenceInfos();
    return reads;
}

DialogsHistoryController::Dialogs DialogsHistoryController::buildDialogs() const {
    return dialogsFrom(read(store(), std::nullopt));
}

// newest is called before this returns. whole comes later on the main queue, and not at all when
// the first read was complete, or when another request or a drop overtakes it.
void DialogsHistoryController::nextNewestFirst(const Callback& newest, const Callback& whole) {
    isLoading_ = true;
    const uint64_t request = ++pending_->request;
    const StoreReads reads = read(store(), kNewestAtOnce);
    // Fewer summaries than asked for means the store had no more. Exactly as many can't be told
    // from a longer list, so the whole read follows; it also follows when the summaries gave no
    // value.
    const bool allRead = reads.summaries && reads.summaries->size() < size_t(kNewestAtOnce);
    if (newest) newest(dialogsFrom(reads));
    if (!allRead && whole) readWholeLater(request, whole);
}

// The whole read starts once the main queue has shown the newest rows, so
// it does not hold the store while they are read and drawn.
void DialogsHistoryController::readWholeLater(uint64_t request, const Callback& whole) {
    plat::dispatchMain([pending = pending_, request, whole] {
        // A cheap check without the lock: a request already overtaken doesn't reach the read
        // queue.
        if (pending->request != request) return;
        readQueue()->async([pending, request, whole] {
            // Shared, so the rows pass to the main queue block without being copied along with it.
            auto reads = std::make_shared<StoreReads>();
            {
                std::lock_guard lock(pending->mutex);
                // Checked again under the lock, since time has passed in the queue. While the lock
                // is held the destructor waits, which keeps the source valid through the read.
                if (!pending->isCurrent(request)) return;
                *reads = read(pending->source->store(), std::nullopt);
            }
            plat::dispatchMain([pending, request, whole, reads] {
                const DialogsHistoryController* source = nullptr;
                {
                    std::lock_guard lock(pending->mutex);
                    if (!pending->isCurrent(request)) return;
                    source = pending->source;
                }
                whole(source->dialogsFrom(*reads));
            });
        });
    });
}

// Rows for just the given groups, newest first. A group without a stored record yields no dialog,
// so the result can be shorter than the list of ids.
DialogsHistoryController::Dialogs DialogsHistoryController::groupChatDialogs(
    const std::vector<std::string>& groupUuids) const {
    sqlBase& local = store();
    const std::string ownId = local.mCallId().value_or("");
    const std::map<std::string, int32_t> unread = local.getConfSummeries(groupUuids);
    Dialogs dialogs;
    for (const auto& row : local.getGroupChatInfos(groupUuids)) {
        const auto count = unread.find(row.groupUuid);
        // A group missing from the counts has nothing unread: with counts {A: 3}, group A shows 3
        // and group B shows 0, neither with a read of its own.
        dialogs.push_back(groupDialog(kDialogGroupChat, row, ownId, local, count == unread.end() ? 0 : count->second));
    }
    std::stable_sort(dialogs.begin(), dialogs.end(),
                     [](const auto& a, const auto& b) { return a->last_message_date > b->last_message_date; });
    return dialogs;
}

DialogsHistoryController::Dialogs DialogsHistoryController::dialogsFrom(const StoreReads& reads) const {
    sqlBase& local = store();
    const std::string ownId = local.mCallId().value_or("");
    DirectoryHolder* directory = directory_ ? directory_ : DirectoryHolder::installed();
    // Ordered by milliseconds, so two texts of one second keep their order.
    std::vector<std::pair<int64_t, std::shared_ptr<TL_conversation>>> ordered;
    const auto& summaries = reads.summaries;
    const auto& groupChats = reads.groupChats;
    const auto& conferences = reads.conferences;
    if (summaries) {
        ordered.reserve(summaries->size());
        for (const auto& summary : *summaries) {
            // A summary without either id names no conversation.
            if (summary.localUuid.empty() && summary.remoteUuid.empty()) continue;
            const bool groupLocal = summary.localUuid.size() == kGroupIdLength;
            // A summary whose remote side is this account gets no row, unless its local id has the
            // length of a group id, where the local side names the conversation.
            if (summary.remoteUuid == ownId && !groupLocal) continue;
            auto dialog = emptyDialog(kDialogOneToOne);
            dialog->setLast_message_date(inSeconds(summary.createTime));
            attachSummaryContent(dialog, summary.content);
            dialog->mLocalUUID = summary.localUuid;
            dialog->mRemoteUUID = summary.remoteUuid;
            dialog->setUnread_count(summary.hasRead);
            if (!groupLocal && directory) {
                // The store keeps the other party's number beside the ids.
                auto user = directory->getUserInfo(summary.remoteUuid);
                // Second try by the contact number, skipped when it is empty or would repeat the
                // lookup that just failed.
                if (!user && !summary.contact.empty() && summary.contact != summary.remoteUuid)
                    user = directory->getUserInfo(summary.contact);
                attachLumUser(dialog, std::move(user));
            }
            // The sort key is in milliseconds whichever unit the summary has: 1700000000 becomes
            // 1700000000000, while 1700000000123 stays as it is.
            const int64_t key = summary.createTime > 999999999999LL ? summary.createTime : summary.createTime * 1000;
            ordered.emplace_back(key, std::move(dialog));
        }
    }
    auto addGroups = [&](const auto& rows, int32_t kind) {
        if (!rows) return;
        for (const auto& row : *rows) {
            auto dialog = groupDialog(kind, row, ownId, local);
            // std::move is only a cast here, so the date is read before the pointer is taken, in
            // whichever order the arguments are evaluated. A group of second 1700000000 gets the
            // key 1700000000000 and so sorts below a text of 1700000000123.
            ordered.emplace_back(dialog->last_message_date * 1000, std::move(dialog));
        }
    };
    addGroups(groupChats, kDialogGroupChat);
    addGroups(conferences, kDialogConference);
    // Stable, so equal keys keep the order of insertion: summaries, then group chats, then
    // conferences.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Dialogs dialogs;
    dialogs.reserve(ordered.size());
    for (auto& entry : ordered) dialogs.push_back(std::move(entry.second));
    return dialogs;
}

}  // namespace lumoro
