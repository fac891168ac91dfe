/*
 * Gives the file senders two helpers, one that cuts the extension from a name and one that places
 * a file at its target path.
 */
#include "SenderFiles.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"

namespace lumoro::senderfiles {

std::string extensionOf(const std::string& name) {
    const std::string extension = std::filesystem::path(name).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

bool copyTo(const std::string& from, const std::string& to) {
    if (from == to) return true;
    std::error_code error;
    // copy_file does not create folders, so the parent has to exist first.
    plat::folders::ensure(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        LUM_LOG_ERROR("the file to send could not be copied for sending: %s", error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace lumoro::senderfiles
