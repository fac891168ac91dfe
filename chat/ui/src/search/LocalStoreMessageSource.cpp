#include "chat/ui/search/LocalStoreMessageSource.h"

#include "chat/engine/ASQueue.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Utf8.h"
#include "platform/ui/AttributedString.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "uikit/text/TextSearch.h"

namespace lumoro {

namespace {

// The text kinds the conversation shows as text.
constexpr const char* kTextRows =
    "WHERE UserId = ? AND Message_Type IN (0, 17) ORDER BY Create_Time DESC, ID DESC";

struct Hit {
    SearchMessage message;
    std::string localUuid, remoteUuid;
};

int64_t inSeconds(int64_t time) { return time > 999999999999LL ? time / 1000 : time; }

// Stage queue: the page of hits from `offset`, reading the rows through the
// store's guarded connection; rows that do not read are skipped.
std::vector<Hit> findPage(sqlBase& store, const std::string& text, int32_t offset) {
    std::vector<Hit> hits;
    const std::u16string needle = foldCase(plat::AttributedString::fromUtf8(text));
    if (needle.empty()) return hits;
    const std::string own = store.mCallId().value_or("");
    const auto rows = store.searchMessagesTab(SqlQuery{
        std::string("SELECT ID, UserId, Local_UUID, Remote_UUID, Message_Id, Message_Type, Has_Read, Message_State, "
                    "Create_Time, Partner_Contact, Current_Call_ID, Message_Content, Attachment_Name, Sip_Result_Code, "
                    "Sip_Result_Text FROM MessagesTab ") + kTextRows,
        {int64_t{store.userid()}}});
    if (!rows) return hits;
    int32_t skipped = 0;
    for (const auto& row : *rows) {
        if (row.localUuid.size() == 32 || row.remoteUuid.empty()) continue;
        const auto message = lumMessage::parseMessage(row.content);
        if (!message || !message->mContent || message->mContent->empty()) continue;
        const std::u16string body = foldCase(plat::AttributedString::fromUtf8(plat::utf8::valid(*message->mContent)));
        if (body.find(needle) == std::u16string::npos) continue;
        if (skipped++ < offset) continue;
        Hit hit;
        hit.message.id = row.ID;
        hit.message.text = plat::utf8::valid(*message->mContent);
        hit.message.date = inSeconds(row.createTime);
        const std::string from = message->mFromUUID && !message->mFromUUID->empty() ? *message->mFromUUID
                                                                                    : message->mFromUserId.value_or("");
        hit.message.fromSelf = !own.empty() && from == own;
        hit.localUuid = row.localUuid;
        hit.remoteUuid = row.remoteUuid;
        hits.push_back(std::move(hit));
        if (hits.size() == size_t(SearchMessageSource::kPageSize)) break;
    }
    return hits;
}

}  // namespace

void LocalStoreMessageSource::searchMessages(const std::string& text, int32_t offset, Answer answer) {
    sqlBase* store = store_ ? store_ : &sqlBase::shareMyDdataBase();
    DirectoryHolder* directory = directory_;
    ASQueue::dispatchOnStageQueue([store, directory, text, offset, answer = std::move(answer)] {
        std::vector<Hit> hits = findPage(*store, text, offset);
        plat::dispatchMain([directory, hits = std::move(hits), answer] {
            DirectoryHolder* names = directory ? directory : DirectoryHolder::installed();
            std::vector<SearchMessage> page;
            page.reserve(hits.size());
            for (const Hit& hit : hits) {
                SearchMessage message = hit.message;
                auto dialog = std::make_shared<TL_conversation>();
                dialog->wType = 1;
                dialog->mLocalUUID = hit.localUuid;
                dialog->mRemoteUUID = hit.remoteUuid;
                auto user = names ? names->getUserInfo(hit.remoteUuid) : nullptr;
                message.title = user ? user->getName() : hit.remoteUuid;
                message.lumUser = user;
                attachLumUser(dialog, user);
                message.dialog = std::move(dialog);
                page.push_back(std::move(message));
            }
            const auto count = int32_t(page.size());
            if (answer) answer(count, std::move(page));
        });
    });
}

}  // namespace lumoro
