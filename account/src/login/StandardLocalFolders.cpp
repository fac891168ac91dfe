#include "account/login/StandardLocalFolders.h"

#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "store/CardFolders.h"

namespace fs = std::filesystem;

namespace lumoro {

const StandardLocalFolders& StandardLocalFolders::shared() {
    static const StandardLocalFolders folders(plat::folders::applicationSupport() / plat::folders::kAppFolderName);
    return folders;
}

StandardLocalFolders::StandardLocalFolders(fs::path appFolder) : appFolder_(std::move(appFolder)) {}

fs::path StandardLocalFolders::folderPathForFileType(int kind) const {
    fs::path folder = card_folders::folderForKind(appFolder_, kind);
    if (folder.empty()) return {};
    std::error_code error;
    if (!fs::exists(folder, error)) {
        // Each level made is the user's alone; a failure is logged there.
        plat::folders::ensure(folder);
    }
    return folder;
}

}  // namespace lumoro
