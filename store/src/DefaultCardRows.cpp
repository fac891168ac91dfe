// The account's default business card: kept in the account row and the
// session's account record, and reported to the card service.

#include <fstream>
#include <iterator>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "store/CardFolders.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// An empty file gives an empty blob; nullopt means it could not be opened.
std::optional<Blob> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return Blob(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void sqlBase::setCardServiceLink(std::shared_ptr<CardServiceLink> service) {
    std::lock_guard guard(cardServiceMutex_);
    cardService_ = std::move(service);
}

// Hands out a shared pointer of the caller's own, so the service outlives a replacement by
// setCardServiceLink() and is called without the mutex held.
std::shared_ptr<CardServiceLink> sqlBase::cardService() {
    std::lock_guard guard(cardServiceMutex_);
    return cardService_;
}

// The session's record answers first; without a positive ID there, the account row is asked.
int32_t sqlBase::getDefaultBizcardID() {
    if (std::optional<lumUserInfo> info = mUserInfo(); info && info->defaultBizcardID > 0)
        return info->defaultBizcardID;
    int32_t owner = userid();
    return static_cast<int32_t>(
        connection_.queryInteger("SELECT Default_Bizcard FROM UserInfoTab WHERE ID = ?", {int64_t{owner}}));
}

// The result tells only whether the account row was updated. The service's answer arrives through
// the callback and is just logged.
bool sqlBase::saveDefaultBizcard(int32_t bizcardId) {
    // `info` is a local copy, so the change counts only once it is set back.
    if (std::optional<lumUserInfo> info = mUserInfo()) {
        info->defaultBizcardID = bizcardId;
        setMUserInfo(info);
    }
    std::optional<lumBizcardRecord> card = getBizcardRecordById(bizcardId);
    // A card that is not found is not reported to the service, yet its ID is still kept in the
    // session and the row.
    if (auto service = cardService(); service && card) {
        service->setMyboxDefault(card->uuid.value_or(std::string()),
                                 [](const plat::Value& reply, const std::optional<std::string>& error) {
                                     if (error) {
                                         LUM_LOG_ERROR("call setMyboxDefault error %s", error->c_str());
                                     } else if (reply.is_object() && reply.value("status", plat::Value()) == "ok") {
                                         LUM_LOG_RAW(::plat::log::Level::Info, "call setMyboxDefault successful");
                                     } else {
                                         LUM_LOG_ERROR("call setMyboxDefault failed");
                                     }
                                 });
    }
    return execSql("UPDATE UserInfoTab SET Default_Bizcard = ? WHERE ID = ?", {int64_t{bizcardId}, int64_t{userid()}});
}

// May write: without a default, the first of the user's own cards is saved as one, so later calls
// find it. A default ID whose lookup finds nothing gives nullopt, not another card.
std::optional<lumBizcardRecord> sqlBase::getMyDefaultBizcard() {
    int32_t defaultId = getDefaultBizcardID();
    if (defaultId >= 1) return getBizcardRecordById(defaultId);
    std::vector<lumBizcardRecord> mine = getMyBizcard();
    if (mine.empty()) return std::nullopt;
    saveDefaultBizcard(mine.front().ID);
    return mine.front();
}

std::optional<Blob> sqlBase::getImageFromMyDefaultBusinessCard(bool /*flag*/) {
    std::optional<lumBizcardRecord> card = getMyDefaultBizcard();
    // The placeholder stands in only for a card that is missing or names no image; a named image
    // that cannot be read gives nullopt.
    if (card && card->headImage && !card->headImage->empty()) {
        std::string bare = card_folders::bareFileName(*card->headImage);
        if (bare.empty()) return std::nullopt;
        return readBytes(cardFolder() / bare);
    }
    std::filesystem::path placeholder = plat::bundle::resourcePath("icon_chat_list_default_photo", "png");
    if (placeholder.empty()) return std::nullopt;
    return readBytes(placeholder);
}

}  // namespace lumoro
