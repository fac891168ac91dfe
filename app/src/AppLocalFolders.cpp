/*
 * Gives the folder for a kind of file and ensures it exists first; an empty path is returned
 * untouched.
 */
#include "app/AppLocalFolders.h"

#include "platform/core/StandardFolders.h"
#include "store/CardFolders.h"

namespace lumoro {

std::filesystem::path AppLocalFolders::folderPathForFileType(int kind) const {
    std::filesystem::path folder = card_folders::getFolderPathForFileType(kind);
    if (!folder.empty()) plat::folders::ensure(folder);
    return folder;
}

}  // namespace lumoro
