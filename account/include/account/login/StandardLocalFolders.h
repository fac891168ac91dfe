#pragma once
// The numbered local folders inside a data folder ("mobrik" for kind 1,
// "domaincontroller" for kind 11, ...), made on demand and readable by the
// user alone. The shared set lies in the standard data folder's
// "Lumoro Phone" folder; the application hands it to the REST client too
// (lumRestfulAPI::setLocalFolders), so both read the same domain files.

#include <filesystem>

#include "service/LocalFolderSet.h"

namespace lumoro {

class StandardLocalFolders : public LocalFolderSet {
public:
    static const StandardLocalFolders& shared();

    // The folders inside `appFolder`.
    explicit StandardLocalFolders(std::filesystem::path appFolder);
    std::filesystem::path folderPathForFileType(int kind) const override;

private:
    std::filesystem::path appFolder_;
};

}  // namespace lumoro
