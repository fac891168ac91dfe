#include "chat/ui/messagelist/MessageTableItemMedia.h"

#include "platform/core/Log.h"
#include "store/CardFolders.h"

namespace lumoro {

std::optional<std::filesystem::path> MessageTableItemMedia::messageFile(int folderKind,
                                                                        const std::optional<std::string>& name) {
    if (!name || name->empty()) return std::nullopt;
    const std::string bare = card_folders::bareFileName(*name);
    if (bare.empty() || bare != *name) {
        LUM_LOG_WARN("a message names the file \"%s\", which is not a bare file name: it has no file", name->c_str());
        return std::nullopt;
    }
    return card_folders::getFolderPathForFileType(folderKind) / bare;
}

std::string MessageTableItemMedia::identifier() const {
    switch (kind_) {
    case Kind::Photo: return "photo";
    case Kind::Audio: return "audio";
    case Kind::Document: return "file";
    }
    return "file";
}

}  // namespace lumoro
