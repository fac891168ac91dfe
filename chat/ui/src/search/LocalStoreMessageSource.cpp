#include "chat/ui/search/LocalStoreMessageSource.h"

#include <optional>

#include "chat/engine/ASQueue.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Utf8.h"
#include "platform/ui/AttributedString.h"
#include "store/NewestMessagesWalk.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "uikit/text/TextSearch.h"

namespace lumoro {

namespace {

// The text kinds the conversation shows as text.
constexpr const char* kTextRows = "WHERE UserId = ? AND Message_Type IN (0, 17)";
// Rows read at a time: a page whose hits come early reads one batch.
constexpr int32_t kRowsABatch = 200;

struct Hit {
    SearchMessage message;
    std::string localUuid, remoteUuid;
    std::string group;   // a messaging group's id when the text was written there
    std::string sender;  // who wrote it, by number
};

constexpr size_t kMessagingGroupIdChars = 32;

int64_t inSeconds(int64_t time) { return time > 999999999999LL ? time / 1000 : time; }

// The row as a hit when its text holds the folded needle. The text alone,
// read with one parse, decides; the rest of the message is read for a hit.
std::optional<Hit> hitOf(const lumMessageRecord& row, const std::u16string& needle, const std::string& own) {
    if (row.remoteUuid.empty()) return std::nullopt;
    const auto content = lumMessage::contentOf(row.content);
    if (!content || content->empty()) return std::nullopt;
    std::string text = plat::utf8::valid(*content);
    if (foldCase(plat::AttributedString::fromUtf8(text)).find(needle) == std::u16string::npos) return std::nullopt;
    const auto message = lumMessage::parseMessage(row.content);
    if (!message) return std::nullopt;
    Hit hit;
    hit.message.id = row.ID;
    hit.message.text = std::move(text);
    hit.message.date = inSeconds(row.createTime);
    const std::string from = message->mFromUUID && !message->mFromUUID->empty() ? *message->mFromUUID
                                                                                : message->mFromUserId.value_or("");
    hit.message.fromSelf = !own.empty() && from == own;
    hit.localUuid = row.localUuid;
    hit.remoteUuid = row.remoteUuid;
    if (row.localUuid.size() == kMessagingGroupIdChars) hit.group = row.localUuid;
    else if (row.remoteUuid.size() == kMessagingGroupIdChars) hit.group = row.remoteUuid;
    hit.sender = from;
    return hit;
}

// Stage queue: the page of hits from `offset`, reading the rows newest
// first through the store's guarded connection until the page is full;
// rows that do not read are skipped. Counts the rows it reads.
std::vector<Hit> findPage(sqlBase& store, const std::string& text, int32_t offset, std::atomic<int64_t>& rowsRead) {
    std::vector<Hit> hits;
    const std::u16string needle = foldCase(plat::AttributedString::fromUtf8(text));
    if (needle.empty()) return hits;
    const std::string own = store.mCallId().value_or("");
    int32_t skipped = 0;
    walkMessagesNewestFirst(store, SqlQuery{kTextRows, {int64_t{store.userid()}}}, kRowsABatch,
                            [&](const lumMessageRecord& row) {
                                ++rowsRead;
                                auto hit = hitOf(row, needle, own);
                                if (hit && skipped++ >= offset) hits.push_back(std::move(*hit));
                                return hits.size() < size_t(SearchMessageSource::kPageSize);
                            });
    return hits;
}

}  // namespace

void LocalStoreMessageSource::searchMessages(const std::string& text, int32_t offset, Answer answer) {
    sqlBase* store = store_ ? store_ : &sqlBase::shareMyDdataBase();
    DirectoryHolder* directory = directory_;
    ASQueue::dispatchOnStageQueue([store, directory, text, offset, rowsRead = rowsRead_, answer = std::move(answer)] {
        std::vector<Hit> hits = findPage(*store, text, offset, *rowsRead);
        plat::dispatchMain([directory, hits = std::move(hits), answer] {
            DirectoryHolder* names = directory ? directory : DirectoryHolder::installed();
            std::vector<SearchMessage> page;
            page.reserve(hits.size());
            for (const Hit& hit : hits) {
                SearchMessage message = hit.message;
                auto dialog = std::make_shared<TL_conversation>();
                dialog->wType = 1;
                dialog->mLocalUUID = hit.group.empty() ? hit.localUuid : hit.group;
                dialog->mRemoteUUID = hit.group.empty() ? hit.remoteUuid : hit.group;
                // A group's text opens the group, under the name of who wrote it.
                const std::string party = hit.group.empty() ? hit.remoteUuid : hit.sender;
                auto user = names && !party.empty() ? names->getUserInfo(party) : nullptr;
                message.title = user ? user->getName() : party;
                if (hit.group.empty()) {
                    message.lumUser = user;
                    attachLumUser(dialog, user);
                }
                message.dialog = std::move(dialog);
                page.push_back(std::move(message));
            }
            const auto count = int32_t(page.size());
            if (answer) answer(count, std::move(page));
        });
    });
}

}  // namespace lumoro
