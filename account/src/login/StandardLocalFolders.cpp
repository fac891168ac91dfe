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
        fs::create_directories(folder, error);
        if (!error) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error) LUM_LOG_ERROR("cannot make the folder %s: %s", folder.c_str(), error.message().c_str());
    }
    return folder;
}

}  // namespace lumoro
