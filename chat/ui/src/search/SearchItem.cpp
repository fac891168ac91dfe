#include "chat/ui/search/SearchItem.h"

#include <functional>

#include "directory/model/lumDirectoryUser.h"

namespace lumoro {

uint64_t SearchItem::hash() {
    std::string key = std::to_string(type) + "_";
    if (lumUser) key += lumUser->lumUserId();
    if (dialog) key += "_" + std::to_string(dialog->last_message_date) + "_" + dialog->mRemoteUUID;
    const uint64_t value = std::hash<std::string>{}(key);
    return value == 0 ? 1 : value;
}

}  // namespace lumoro
