// Cards whose pictures are not on this machine get them fetched again, as a
// received card's pictures are.

#include <filesystem>

#include "bizcard/businessCardUtils.h"
#include "StoredNames.h"
#include "platform/core/Log.h"

namespace lumoro {

// The pictures are looked for where a received card's pictures are kept, the
// card folder: looking anywhere else would fetch them again every time.
void businessCardUtils::checkBizcardForMissingFiles(const std::vector<lumBizcardRecord>& cards) {
    auto missing = [this](const std::optional<std::string>& name) {
        if (!storednames::namesFile(name)) return false;
        const std::optional<std::filesystem::path> file = fileInKind(*name, kCardFiles);
        std::error_code error;
        return file && !std::filesystem::exists(*file, error);
    };
    for (const lumBizcardRecord& card : cards) {
        lumMessage message;
        message.mContent = card.lumUserId.value_or("");
        if (missing(card.bizcardFile)) LUM_LOG_WARN("Missing bizcard file. That is not suppose to happen.");
        const bool picture = missing(card.image), head = missing(card.headImage);
        if (picture) message.mImage = card.image;
        if (head) message.mHeadImage = card.headImage;
        if (picture || head) receiveBizcard(message, nullptr);
    }
}

}  // namespace lumoro
