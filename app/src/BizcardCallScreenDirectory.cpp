/*
 * Turns directory cards into what the call screens need: a party for a number, and pictures for
 * parties and cards. Lookups go through the shared card helper, and a party keeps only the user id
 * and names, so its picture needs a second lookup by that id. Pictures may arrive later through
 * the callback.
 */
#include "app/BizcardCallScreenDirectory.h"

#include "directory/model/lumDirectoryUser.h"
#include "platform/core/Log.h"
#include "store/lumBizcardRecord.h"

namespace lumoro {

std::optional<CallParty> BizcardCallScreenDirectory::userWithNumber(const std::string& number) {
    if (number.empty()) return std::nullopt;
    std::shared_ptr<lumDirectoryUser> user = cards_.getUserInfo(number);
    // A record without a user id counts as no user, because fetchPicture needs that id to find the
    // card again.
    if (!user || user->lumUserId().empty()) {
        LUM_LOG_INFO("the directory has no user for a number of %zu characters: the number stands alone",
                     number.size());
        return std::nullopt;
    }
    return CallParty{user->lumUserId(), user->getName(), user->getUSName(), false};
}

void BizcardCallScreenDirectory::fetchPicture(const CallParty& party,
                                              std::function<void(plat::ImagePtr)> completion) {
    // A placeholder party is not looked up; its completion gets null at once.
    std::shared_ptr<lumDirectoryUser> user = party.placeholder ? nullptr : cards_.getUserInfo(party.userId);
    if (!user) {
        if (completion) completion(nullptr);
        return;
    }
    // The cached picture reaches the completion at once, a downloaded one
    // later; a failed download is logged by the helper and never reaches it.
    user->getHeadImage(std::move(completion));
}

plat::ImagePtr BizcardCallScreenDirectory::cardHeadImage(const lumBizcardRecord& card,
                                                         std::function<void(plat::ImagePtr)> landed) {
    // Without a picture path the result is null and landed is not called.
    if (!card.headImage || card.headImage->empty()) return nullptr;
    return cards_.getNSImageFromFileOrDownload(*card.headImage, card.lumUserId.value_or(""), businessCardUtils::kCardFiles,
                                               std::move(landed), businessCardUtils::kHeadImageCategory);
}

}  // namespace lumoro
