// The user's own cards on the card service: saving one, and checking that
// the service knows one.

#include "bizcard/businessCardUtils.h"
#include "media/filestore/qorbUtils.h"
#include "StoredNames.h"
#include "platform/core/Log.h"
#include "service/bizcardRestfullAPI.h"

namespace lumoro {

namespace {

bool isOk(const plat::Value& reply) {
    return reply.is_object() && reply.contains("status") && reply["status"] == "ok";
}

std::string responseText(const plat::Value& reply) {
    if (!reply.is_object() || !reply.contains("response")) return "(none)";
    return plat::writeJson(reply["response"]);
}


}  // namespace

void businessCardUtils::saveBizcardToCloudDB(const std::string& cardFile) {
    if (!parts_.cards) {
        LUM_LOG_ERROR("Save bizcard error no card service to save %s on", cardFile.c_str());
        return;
    }
    std::weak_ptr<int> alive = alive_;
    parts_.cards->saveBizcard2(cardFile, [alive, cardFile](const plat::Value& reply, const std::optional<RestError>& error) {
        if (alive.expired()) return;
        if (error) LUM_LOG_ERROR("Save bizcard error %s", error->message.c_str());
        else if (isOk(reply)) LUM_LOG_INFO("Save bizcard %s successful", cardFile.c_str());
        else LUM_LOG_ERROR("Save bizcard %s error. Response: %s", cardFile.c_str(), responseText(reply).c_str());
    });
}

void businessCardUtils::checkMyBizcardIntegraty(const lumBizcardRecord& card) {
    if (!storednames::namesFile(card.bizcardFile)) {
        LUM_LOG_ERROR("Check bizcard on server error the card names no card file");
        return;
    }
    const std::string key = card.lumUserId.value_or("");
    const std::pair<const std::optional<std::string>*, const char*> files[] = {
        {&card.bizcardFile, "text/json"}, {&card.image, "image/jpeg"}, {&card.headImage, "image/jpeg"}};
    for (const auto& [name, type] : files)
        if (storednames::namesFile(*name)) getBaseS3().checkAmazonS3FileExistingOrUpload(**name, type, kCardFiles, key, nullptr);
    if (!parts_.cards) return;
    std::weak_ptr<int> alive = alive_;
    const std::string cardFile = *card.bizcardFile;
    const std::string firstName = card.firstname.value_or("");
    parts_.cards->isBizcardExisting(cardFile, [this, alive, cardFile, firstName](const plat::Value& reply,
                                                                               const std::optional<RestError>& error) {
        if (alive.expired()) return;
        if (error) LUM_LOG_ERROR("Check bizcard on server error %s", error->message.c_str());
        else if (isOk(reply)) LUM_LOG_INFO("Check bizcard %s successful", firstName.c_str());
        else saveBizcardToCloudDB(cardFile);
    });
}

}  // namespace lumoro
