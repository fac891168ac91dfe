#pragma once
// The numbered local folders as the REST client and the control interface
// reach them, made on first use.

#include "service/LocalFolderSet.h"

namespace lumoro {

class AppLocalFolders : public LocalFolderSet {
public:
    std::filesystem::path folderPathForFileType(int kind) const override;
};

}  // namespace lumoro
